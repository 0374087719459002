' If, Select Case, loops and Exit.
Dim i, s, n
If 1 = 1 Then s = "yes" Else s = "no"
AssertEqual s, "yes", "single-line If"
If 1 = 2 Then s = "a" : s = s & "b" Else s = "c" : s = s & "d"
AssertEqual s, "cd", "single-line If with several statements"
n = 5
If n < 3 Then
    s = "small"
ElseIf n < 10 Then
    s = "medium"
Else
    s = "large"
End If
AssertEqual s, "medium", "ElseIf"
If Null Then s = "null true" Else s = "null false"
AssertEqual s, "null false", "Null condition is false"

Function Classify(v)
    Select Case v
        Case 1, 2, 3
            Classify = "small"
        Case 4 To 9
            Classify = "range"
        Case Is >= 10
            Classify = "big"
        Case Else
            Classify = "other"
    End Select
End Function
AssertEqual Classify(2), "small", "Case list"
AssertEqual Classify(5), "range", "Case To"
AssertEqual Classify(50), "big", "Case Is"
AssertEqual Classify(-1), "other", "Case Else"

s = 0
For i = 1 To 10 : s = s + i : Next
AssertEqual s, 55, "For"
AssertEqual i, 11, "counter after the loop"
s = ""
For i = 10 To 1 Step -3 : s = s & i & "," : Next
AssertEqual s, "10,7,4,1,", "For with negative Step"
s = 0
For i = 0 To 1 Step 0.25 : s = s + 1 : Next
AssertEqual s, 5, "fractional Step"
For i = 1 To 0 : s = -1 : Next
AssertEqual s, 5, "empty For range"
s = 0
For i = 1 To 100
    If i = 5 Then Exit For
    s = s + 1
Next
AssertEqual s, 4, "Exit For"

n = 0
Do While n < 5 : n = n + 1 : Loop
AssertEqual n, 5, "Do While"
Do Until n = 0 : n = n - 1 : Loop
AssertEqual n, 0, "Do Until"
Do : n = n + 1 : Loop While n < 3
AssertEqual n, 3, "Loop While"
Do : n = n + 1 : Loop Until n >= 10
AssertEqual n, 10, "Loop Until"
Do
    n = n + 1
    If n = 15 Then Exit Do
Loop
AssertEqual n, 15, "Exit Do"
While n > 0 : n = n - 2 : Wend
AssertEqual n, -1, "While Wend"
s = 0
For i = 1 To 3
    n = 0
    Do
        n = n + 1
        If n = 2 Then Exit Do
    Loop
    s = s + n
Next
AssertEqual s, 6, "nested loops with Exit Do"

Dim arr, item, total
arr = Array(1, 2, 3)
For Each item In arr : total = total + item : Next
AssertEqual total, 6, "For Each over an array"
Dim j
s = 0
For i = 1 To 3
    For j = 1 To 2
        s = s + 1
Next j, i
AssertEqual s, 6, "Next closing two loops"
s = ""
For i = 1 To 3
    s = s & i
    If i = 2 Then i = 2.5
Next
AssertEqual s, "12", "counter changed to a Double inside the loop"
AssertEqual i, 3.5, "the Double counter keeps stepping"
Function LocalCounterToDouble()
    Dim k, s
    For k = 1 To 3
        s = s & k
        If k = 2 Then k = 2.5
    Next
    LocalCounterToDouble = s & "/" & k
End Function
AssertEqual LocalCounterToDouble(), "12/3.5", "a local counter changed to a Double keeps stepping"
Sub CountTo(ByRef c, n)
    For c = 1 To n : Next
End Sub
Dim counted : CountTo counted, 3
AssertEqual counted, 4, "a ByRef parameter as a For counter steps the caller's variable"
Dim elem, eachCount
For Each elem In Array(1, 2)
Next
Expect "For Each leaves its variable Empty", elem, "Empty"
For Each elem In Array(1, 2)
    If elem = 1 Then Exit For
Next
Expect "Exit For keeps the element", elem, "Integer:1"
On Error Resume Next
Dim hdr, hdrRuns : hdr = "kept" : hdrRuns = 0
For hdr = 1 To "abc"
    hdrRuns = hdrRuns + 1
Next
AssertErr 92, "a For whose bound fails ends as not initialised"
AssertEqual hdrRuns, 1, "a For whose bound fails runs its body once"
AssertEqual hdr, "kept", "a For whose bound fails leaves the counter"
hdrRuns = 0
For Each elem In 5
    hdrRuns = hdrRuns + 1
Next
AssertErr 451, "For Each over a number"
AssertEqual hdrRuns, 1, "For Each over a number runs its body once"
hdrRuns = 0
Select Case 1 / 0
Case 5
    hdrRuns = hdrRuns + 1
Case Else
    hdrRuns = hdrRuns + 10
End Select
AssertErr 11, "a failing Select Case subject"
AssertEqual hdrRuns, 1, "a failing Select Case subject goes on in the first case"
hdrRuns = 0
With 12
    hdrRuns = hdrRuns + 1
End With
AssertErr 424, "With needs an object"
AssertEqual hdrRuns, 1, "a failing With header runs its body"
On Error GoTo 0

' The rarer parts of statements: a Select without a Case still evaluates
' its subject, an If without Else does nothing when false, a For with and
' without Step, Dim/ReDim/Erase of several arrays.
Dim calls
calls = 0
Function CountCall()
    calls = calls + 1
    CountCall = calls
End Function
Select Case CountCall()
End Select
AssertEqual calls, 1, "a Select without a Case evaluates its subject"
s = "kept"
If calls = 2 Then s = "changed"
AssertEqual s, "kept", "an If without Else, false"
n = 0
For i = 10 To 1 Step -3
    n = n + i
Next
AssertEqual n, 22, "For with a negative Step"
Dim first(2), second(1, 1)
ReDim third(3), fourth(4)
AssertEqual CInt(UBound(first) + UBound(second, 2) + UBound(third) + UBound(fourth)), 10, "several arrays"
Erase third, fourth
AssertErr 0, "Erase of several arrays"
