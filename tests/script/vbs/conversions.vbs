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

' Conversion functions and the texts values print as.
Expect "CInt half to even", CInt(2.5), "Integer:2"
Expect "CInt half to even odd", CInt(3.5), "Integer:4"
Expect "CInt negative", CInt(-2.5), "Integer:-2"
Expect "CLng hex text", CLng("&H10"), "Long:16"
Expect "CInt blanks", CInt(" 12 "), "Integer:12"
Expect "CDbl exponent", CDbl("1e3"), "Double:1000"
Expect "CByte", CByte(200.4), "Byte:200"
Expect "CCur", CCur("1.23456"), "Currency:1.2346"
Expect "CSng prints at its precision", CSng(1 / 3), "Single:0.3333333"
Expect "CBool text", CBool("true"), "Boolean:True"
Expect "CBool number", CBool(0.1), "Boolean:True"
Expect "CStr big", CStr(1E+20), "String:1E+20"
Expect "CStr small", CStr(-0.000015), "String:-1.5E-05"
Expect "CStr tenth", CStr(0.1), "String:0.1"
Expect "CStr Boolean", CStr(True), "String:True"
Expect "CDate text", CDate("12/15/2026 1:05 PM"), "Date:12/15/2026 1:05:00 PM"
Expect "CDate long text", CDate("December 15, 2026"), "Date:12/15/2026"
Expect "CDate time only", CDate("13:05"), "Date:1:05:00 PM"
Expect "date literal", #12/15/2026 1:05:00 PM#, "Date:12/15/2026 1:05:00 PM"
Expect "IsNumeric", IsNumeric(" 12 "), "Boolean:True"
Expect "IsNumeric text", IsNumeric("12a"), "Boolean:False"
Expect "IsDate", IsDate("12/15/2026"), "Boolean:True"
Expect "IsDate text", IsDate("soon"), "Boolean:False"
Expect "TypeName Empty", TypeName(Empty), "String:Empty"
Expect "TypeName Nothing", TypeName(Nothing), "String:Nothing"
Expect "VarType array", VarType(Array(1)), "Integer:8204"
Expect "TypeName array", TypeName(Array(1)), "String:Variant()"
Expect "VarType Currency", VarType(CCur(1)), "Integer:6"
Expect "Hex", Hex(255), "String:FF"
Expect "Hex negative Integer", Hex(-1), "String:FFFF"
Expect "Oct", Oct(8), "String:10"

On Error Resume Next
Dim x
x = CInt("abc") : AssertErr 13, "CInt text"
x = CInt(32767.5) : AssertErr 6, "CInt overflow"
x = CInt(Null) : AssertErr 94, "CInt Null"
x = CByte(-1) : AssertErr 6, "CByte negative"
x = CDate("soon") : AssertErr 13, "CDate text"
x = CStr(Null) : AssertErr 94, "CStr Null"
