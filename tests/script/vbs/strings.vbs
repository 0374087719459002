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

' String functions.
Expect "Len", Len("abc"), "Long:3"
Expect "Len Null", Len(Null), "Null"
Expect "Left", Left("abc", 2), "String:ab"
Expect "Right", Right("abc", 2), "String:bc"
Expect "Mid", Mid("abcdef", 2, 3), "String:bcd"
Expect "Mid to end", Mid("abcdef", 4), "String:def"
Expect "UCase", UCase("aBc"), "String:ABC"
Expect "LCase", LCase("AbC"), "String:abc"
Expect "Trim", "[" & Trim("  a  ") & "]", "String:[a]"
Expect "LTrim", "[" & LTrim("  a  ") & "]", "String:[a  ]"
Expect "RTrim", "[" & RTrim("  a  ") & "]", "String:[  a]"
Expect "InStr", InStr("abcabc", "c"), "Long:3"
Expect "InStr start", InStr(4, "abcabc", "c"), "Long:6"
Expect "InStr text compare", InStr(1, "ABC", "b", vbTextCompare), "Long:2"
Expect "InStrRev", InStrRev("a/b/c", "/"), "Long:4"
Expect "Replace", Replace("a.b.c", ".", "-"), "String:a-b-c"
Expect "Replace count", Replace("aaa", "a", "b", 1, 2), "String:bba"
Expect "Replace text compare", Replace("aXbx", "x", "-", 1, -1, vbTextCompare), "String:a-b-"
Expect "Replace from start", Replace("abcabc", "b", "", 3), "String:cac"
Expect "StrComp", StrComp("a", "B"), "Integer:1"
Expect "StrComp text", StrComp("a", "B", vbTextCompare), "Integer:-1"
Expect "StrReverse", StrReverse("abc"), "String:cba"
Expect "Space", "[" & Space(2) & "]", "String:[  ]"
Expect "String", String(3, "x"), "String:xxx"
Expect "Asc", Asc("A"), "Integer:65"
Expect "Chr", Chr(65) & ChrW(66), "String:AB"
Expect "AscW", AscW(ChrW(8364)), "Integer:8364"
Expect "vbCrLf", Len(vbCrLf), "Long:2"
Expect "Escape", Escape("a b&c"), "String:a%20b%26c"
Expect "Unescape", Unescape("a%20b%u0041"), "String:a bA"
Expect "LenB", LenB("ab"), "Long:4"
Dim built, k
built = ""
For k = 1 To 100
    built = built & "x"
Next
Expect "string building", Len(built), "Long:100"

On Error Resume Next
Dim x
x = Left("abc", -1) : AssertErr 5, "Left negative"
x = Mid("abc", 0) : AssertErr 5, "Mid zero start"
x = Asc("") : AssertErr 5, "Asc empty"
x = Chr(300) : AssertErr 5, "Chr range"
