' The assertion routines every VBScript test file calls; the driver
' (ScriptFileTest.cpp) adds this file first and reads AssertLog and
' AssertCount after the test ran.
Dim AssertLog, AssertCount
AssertLog = ""
AssertCount = 0
Function AssertDescribe(v)
    If IsArray(v) Then
        AssertDescribe = TypeName(v) & "(" & UBound(v) & ")"
    ElseIf IsObject(v) Then
        AssertDescribe = "object " & TypeName(v)
    ElseIf IsNull(v) Then
        AssertDescribe = "Null"
    Else
        AssertDescribe = TypeName(v) & " " & CStr(v)
    End If
End Function
Sub AssertFail(message, detail)
    AssertLog = AssertLog & message & ": " & detail & vbLf
End Sub
Sub AssertEqual(actual, expected, message)
    Dim same, i
    AssertCount = AssertCount + 1
    If IsObject(actual) Or IsObject(expected) Then
        same = False
        If IsObject(actual) And IsObject(expected) Then same = actual Is expected
    ElseIf IsNull(actual) Or IsNull(expected) Then
        same = IsNull(actual) And IsNull(expected)
    ElseIf IsArray(actual) Or IsArray(expected) Then
        same = IsArray(actual) And IsArray(expected)
        If same Then same = UBound(actual) = UBound(expected) And LBound(actual) = LBound(expected)
        If same Then
            For i = LBound(actual) To UBound(actual)
                If TypeName(actual(i)) <> TypeName(expected(i)) Then
                    same = False
                ElseIf actual(i) <> expected(i) Then
                    same = False
                End If
            Next
        End If
    Else
        same = TypeName(actual) = TypeName(expected)
        If same Then same = (actual = expected)
    End If
    If Not same Then AssertFail message, "expected " & AssertDescribe(expected) & ", got " & AssertDescribe(actual)
End Sub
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
Sub AssertTrue(condition, message)
    AssertCount = AssertCount + 1
    If Not condition Then AssertFail message, "not true"
End Sub
Sub AssertErr(number, message)
    AssertCount = AssertCount + 1
    If Err.Number <> number Then AssertFail message, "expected error " & number & ", got " & Err.Number & " " & Err.Description
    Err.Clear
End Sub
