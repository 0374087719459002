' Array functions.
Dim a : a = Array("apple", "Banana", "cherry")
Expect "Array", a, "Variant():[apple|Banana|cherry]"
Expect "LBound", LBound(a), "Long:0"
Expect "UBound", UBound(a), "Long:2"
Expect "Join", Join(a, ","), "String:apple,Banana,cherry"
Expect "Join default", Join(a), "String:apple Banana cherry"
Expect "Split", Split("a,b,,c", ","), "Variant():[a|b||c]"
Expect "Split limit", Split("a,b,c", ",", 2), "Variant():[a|b,c]"
Expect "Split text compare", Split("aXbxc", "x", -1, vbTextCompare), "Variant():[a|b|c]"
Expect "Split empty", UBound(Split("")), "Long:-1"
Expect "Filter", Filter(a, "an"), "Variant():[Banana]"
Expect "Filter exclude", Filter(a, "an", False), "Variant():[apple|cherry]"
Expect "Filter text", Filter(a, "AN", True, vbTextCompare), "Variant():[Banana]"
Dim m(2, 4)
Expect "UBound second dimension", UBound(m, 2), "Long:4"
Dim b : b = a
b(0) = "changed"
Expect "arrays copy on assignment", a(0), "String:apple"
Expect "IsArray", IsArray(a), "Boolean:True"

On Error Resume Next
Dim x
x = UBound(a, 2) : AssertErr 9, "UBound dimension"
x = UBound("text") : AssertErr 13, "UBound of text"
x = Join("text") : AssertErr 13, "Join of text"
