' Scripting.Dictionary.
Dim d : Set d = CreateObject("Scripting.Dictionary")
Expect "TypeName", TypeName(d), "String:Dictionary"
d.Add "a", 1
d.Add 2, "two"
Expect "Count", d.Count, "Long:2"
Expect "Item", d("a"), "Integer:1"
Expect "Exists", d.Exists("a"), "Boolean:True"
Expect "Exists binary", d.Exists("A"), "Boolean:False"
d("b") = "bee"
Expect "assign adds", d.Count, "Long:3"
d("a") = 10
Expect "assign replaces", d.Item("a"), "Integer:10"
d.Key("b") = "c"
Expect "Keys", d.Keys, "Variant():[a|2|c]"
Expect "Items", d.Items, "Variant():[10|two|bee]"
Dim k, seen : seen = ""
For Each k In d
    seen = seen & k & ";"
Next
Expect "For Each keys", seen, "String:a;2;c;"
d.Remove "a"
Expect "Remove", d.Count, "Long:2"
d.RemoveAll
Expect "RemoveAll", d.Count, "Long:0"
d.CompareMode = vbTextCompare
d.Add "Key", 1
Expect "text mode", d.Exists("KEY"), "Boolean:True"
Dim inner : Set inner = CreateObject("Scripting.Dictionary")
Set d("obj") = inner
Expect "object item", TypeName(d("obj")), "String:Dictionary"

On Error Resume Next
d.Add "key", 2 : AssertErr 457, "duplicate key"
d.Remove "missing" : AssertErr 32811, "Remove missing"
d.CompareMode = vbBinaryCompare : AssertErr 5, "CompareMode when not empty"
Dim x
Set x = CreateObject("No.Such.Thing") : AssertErr 429, "unknown component"
