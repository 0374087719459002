' Each check compares a value's subtype and text ("Long:3", "Null") with the
' expected description, so a right value of the wrong subtype fails too.
Function Describe(v)
    If IsArray(v) Then
        Describe = TypeName(v) & ":[" & Join(v, "|") & "]"
    ElseIf IsObject(v) Then
        Describe = "object " & TypeName(v)
    ElseIf IsNull(v) Then
        Describe = "Null"
    ElseIf IsEmpty(v) Then
        Describe = "Empty"
    Else
        Describe = TypeName(v) & ":" & CStr(v)
    End If
End Function

Sub Expect(label, actual, expected)
    AssertEqual Describe(actual), expected, label
End Sub

' Operators: result subtypes, overflow, Null and Empty, comparisons.
Dim i, l, s, n, e
i = 32767 : l = 2147483647 : s = "10" : n = Null
Expect "literal typing", 32767, "Integer:32767"
Expect "literal grows to Long", 32768, "Long:32768"
Expect "literal grows to Double", 2147483648, "Double:2147483648"
Expect "hex Integer", &hFFFF, "Integer:-1"
Expect "hex Long", &hFFFF&, "Long:65535"
Expect "Integer overflow", i + 1, "Long:32768"
Expect "Long overflow", l + 1, "Double:2147483648"
Expect "string plus number", "1" + 2, "Double:3"
Expect "string plus string", "1" + "2", "String:12"
Expect "concat", 1 & 2.5, "String:12.5"
Expect "Empty plus", e + 1, "Integer:1"
Expect "Empty concat", e & "x", "String:x"
Expect "Null plus", n + 1, "Null"
Expect "Null concat", n & "x", "String:x"
Expect "unary minus binds tighter", -3 ^ 2, "Double:9"
Expect "power left assoc", 2 ^ 3 ^ 2, "Double:64"
Expect "int div rounds operands", 2.5 \ 1, "Long:2"
Expect "mod rounds operands", 5.5 Mod 4, "Long:2"
Expect "mod sign", -7 Mod 3, "Integer:-1"
Expect "division", 7 / 2, "Double:3.5"
Expect "bitwise And", 12 And 10, "Integer:8"
Expect "Not number", Not 0, "Integer:-1"
Expect "False And Null", False And n, "Boolean:False"
Expect "True Or Null", True Or n, "Boolean:True"
Expect "False Imp Null", False Imp n, "Boolean:True"
Expect "True And Null", True And n, "Null"
Expect "Not Null", Not n, "Null"
Expect "text vs numeric literal", s > 9, "Boolean:True"
Expect "texts compare as text", s < "9", "Boolean:True"
Dim nine : nine = 9
Expect "number variable sorts before text", nine < s, "Boolean:True"
Expect "bool vs text", True = "True", "Boolean:True"
Expect "Null compare", n = n, "Null"
Expect "Empty equals zero", e = 0, "Boolean:True"
Expect "Empty equals empty text", e = "", "Boolean:True"
Expect "Not binds below comparison", Not 1 = 2, "Boolean:True"
Expect "Is Nothing", Nothing Is Nothing, "Boolean:True"

On Error Resume Next
Dim x
x = 1 / 0 : AssertErr 11, "division by zero"
x = 1 / e : AssertErr 11, "division by Empty"
x = 1 \ 0 : AssertErr 11, "integer division by zero"
x = "abc" + 1 : AssertErr 13, "text plus number"
x = "abc" = 1 : AssertErr 13, "text vs numeric literal"
x = 1E308 * 10 : AssertErr 6, "Double overflow"
x = CLng(2147483648) : AssertErr 6, "CLng overflow"
