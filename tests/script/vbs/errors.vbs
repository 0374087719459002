' On Error, the Err object and the error numbers.
On Error Resume Next
Dim r
r = CInt("x")
AssertErr 13, "type mismatch"
AssertEqual Err.Number, CLng(0), "AssertErr clears"
r = 1 / 0
AssertEqual Err.Description, "Division by zero", "description"
AssertEqual Err.Source, "Microsoft VBScript runtime error", "source"
Err.Clear
AssertEqual Err.Number, CLng(0), "Clear"
Err.Raise 1000, "mine", "custom"
AssertEqual Err.Number, CLng(1000), "Raise number"
AssertEqual Err.Description, "custom", "Raise description"
AssertEqual Err.Source, "mine", "Raise source"
Err.Raise 9
AssertEqual Err.Description, "Subscript out of range", "Raise with a known number"
Err.Raise vbObjectError + 1
AssertEqual Err.Number, vbObjectError + 1, "vbObjectError"
Err.Clear

Function Fails()
    Fails = 1
    r = 1 / 0
    Fails = 2
End Function
r = Fails()
AssertErr 11, "error in a called function reaches the caller"

Function Handles()
    On Error Resume Next
    Dim x : x = 1 / 0
    Handles = Err.Number
End Function
AssertEqual Handles(), CLng(11), "a procedure's own handler"

On Error GoTo 0
On Error Resume Next
Dim a(1)
ReDim a(3)
AssertErr 10, "ReDim of a fixed array"
Dim d() : ReDim d(2, 2)
ReDim Preserve d(3, 2)
AssertErr 9, "ReDim Preserve changing a non-last dimension"
r = d(5, 5)
AssertErr 9, "subscript out of range"
For Each r In 5
Next
AssertErr 451, "For Each over a non-collection"
r = Nothing
AssertErr 91, "object value assigned without Set"
Const K = 1
K = 2
AssertErr 501, "assignment to a constant"
With Nothing
End With
Dim obj : Set obj = CreateObject("No.Such.Component")
AssertErr 429, "unknown component"
r = .Foo
AssertErr 505, "member outside With"
Execute "If Then"
AssertEqual Err.Number > 1000 And Err.Number < 1100, True, "syntax error inside Execute: " & Err.Number
Err.Clear
r = Eval("1 +")
AssertEqual Err.Number > 1000 And Err.Number < 1100, True, "syntax error inside Eval"
Err.Clear
ExecuteGlobal "Sub ("
AssertEqual Err.Number > 1000 And Err.Number < 1100, True, "syntax error inside ExecuteGlobal"
Err.Clear

' A failed test under Resume Next goes on with the next statement: the body.
r = ""
If 1 / 0 Then r = "then" Else r = "else"
AssertEqual r, "then", "error in an If test runs the Then branch"
AssertErr 11, "If test error recorded"
If False Then
    r = "first"
ElseIf CInt("x") Then
    r = "elseif"
Else
    r = "else"
End If
AssertEqual r, "elseif", "error in an ElseIf test runs its branch"
AssertErr 13, "ElseIf test error recorded"
r = 0
Do While 1 / 0
    r = r + 1
    Exit Do
Loop
AssertEqual r, 1, "error in a Do While test enters the body"
Err.Clear
r = 0
Do Until CInt("x")
    r = r + 1
    If r = 2 Then Exit Do
Loop
AssertEqual r, 2, "error in a Do Until test enters the body"
Err.Clear
r = 0
While 1 / (1 - r) > 0
    r = r + 1
Wend
AssertEqual r, 2, "error in a While test enters the body"
Err.Clear
r = 0
Do
    r = r + 1
Loop While 1 / 0
AssertEqual r, 1, "error in a Loop While test leaves the loop"
AssertErr 11, "Loop While test error recorded"
On Error Resume Next
Err.Raise 1000, "src", "desc", "help.chm", 42
AssertEqual Err.HelpFile, "help.chm", "Raise keeps the help file"
AssertEqual Err.HelpContext, CLng(42), "Raise keeps the help context"
Err.Raise 2001
AssertEqual Err.Source, "src", "a bare Raise keeps the source of an uncleared error"
AssertEqual Err.Description, "desc", "a bare Raise of an unknown number keeps the description"
AssertEqual Err.HelpFile, "help.chm", "a bare Raise keeps the help file"
Err.Raise 6
AssertEqual Err.Description, "Overflow", "a bare Raise of a known number describes it"
Err.Clear
Err.Raise 2000
AssertEqual Err.Source, "Microsoft VBScript runtime error", "a Raise after Clear has the default source"
AssertEqual Err.HelpFile, "", "a Raise after Clear has no help file"
Err.Clear
Err.Raise &h8007000E&
AssertErr 7, "an out-of-memory HRESULT is error 7"
Err.Raise &h80070057&
AssertErr 5, "an invalid-argument HRESULT is error 5"
Err.Raise &h800A0009&
AssertErr 9, "a script-facility HRESULT is its low word"
Err.Raise &h20000&
AssertErr 5, "a positive number past 65535 is refused"
Err.Raise &h80004005&
AssertErr &h80004005&, "an unmapped HRESULT stays as it is"
Dim zeroDiv : zeroDiv = 1 / 0
AssertEqual Err.HelpFile, "", "a run-time error has no help file"
Err.Clear
On Error GoTo 0
