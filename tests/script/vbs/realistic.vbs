' Patterns of everyday administration scripts.
Option Explicit
Dim dict, key, total, parts, line, report, i
Set dict = CreateObject("Scripting.Dictionary")
dict.CompareMode = vbTextCompare
dict.Add "alpha", 1
dict.Add "Beta", 2
dict("gamma") = 3
AssertEqual dict.Exists("ALPHA"), True, "text compare keys"
total = 0
For Each key In dict.Keys
    total = total + dict(key)
Next
AssertEqual total, 6, "For Each over dictionary keys"
For Each key In dict
    report = report & key & ";"
Next
AssertEqual report, "alpha;Beta;gamma;", "For Each over the dictionary itself"

parts = Split("host1, host2 ,host3", ",")
For i = 0 To UBound(parts)
    parts(i) = Trim(parts(i))
Next
AssertEqual Join(parts, "|"), "host1|host2|host3", "trim in place"

Function Pad(text, width)
    If Len(text) >= width Then
        Pad = text
    Else
        Pad = text & Space(width - Len(text))
    End If
End Function
line = Pad("name", 8) & "|"
AssertEqual line, "name    |", "padding helper"

Class Logger
    Private lines_
    Private Sub Class_Initialize()
        Set lines_ = CreateObject("Scripting.Dictionary")
    End Sub
    Public Sub Log(text)
        lines_.Add lines_.Count + 1, text
    End Sub
    Public Property Get Count()
        Count = lines_.Count
    End Property
    Public Function Text()
        Dim k, s
        For Each k In lines_.Keys
            s = s & lines_(k) & vbCrLf
        Next
        Text = s
    End Function
End Class
Dim log : Set log = New Logger
log.Log "started"
log.Log "done"
AssertEqual log.Count, CLng(2), "class wrapping a dictionary"
AssertEqual log.Text(), "started" & vbCrLf & "done" & vbCrLf, "joined lines"

Function SafeDivide(a, b)
    On Error Resume Next
    SafeDivide = a / b
    If Err.Number <> 0 Then SafeDivide = Null
    On Error GoTo 0
End Function
AssertEqual SafeDivide(6, 3), CDbl(2), "division"
AssertEqual IsNull(SafeDivide(1, 0)), True, "error turned into Null"

Dim re, matches
Set re = New RegExp
re.Pattern = "(\d+)\.(\d+)"
re.Global = True
Set matches = re.Execute("v1.2 and v10.20")
AssertEqual matches.Count, CLng(2), "regexp matches"
AssertEqual matches(1).SubMatches(0), "10", "submatch"
AssertEqual UCase(Left("hello", 1)) & Mid("hello", 2), "Hello", "string functions"
AssertEqual FormatNumber(1234.5, 2), "1,234.50", "FormatNumber"
