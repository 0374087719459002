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
