' Sub and Function, ByRef and ByVal, calls with and without parentheses.
Function Add(a, b)
    Add = a + b
End Function
Sub Inc(x)
    x = x + 1
End Sub
Sub IncByVal(ByVal x)
    x = x + 1
End Sub
Function Fact(n)
    If n <= 1 Then
        Fact = 1
    Else
        Fact = n * Fact(n - 1)
    End If
End Function
Function Early(v)
    Early = "before"
    If v Then Exit Function
    Early = "after"
End Function

AssertEqual Add(2, 3), 5, "function result"
AssertEqual Fact(10), 3628800, "recursion"
Dim v : v = 1
Inc v
AssertEqual v, 2, "ByRef is the default"
Call Inc(v)
AssertEqual v, 3, "Call passes ByRef"
Inc (v)
AssertEqual v, 3, "parentheses make a copy"
IncByVal v
AssertEqual v, 3, "ByVal"
AssertEqual Early(True), "before", "Exit Function"
AssertEqual Early(False), "after", "no Exit"

Dim a(2) : a(0) = 5
Inc a(0)
AssertEqual a(0), 6, "array elements are passed by reference"

Dim g : g = 0
Sub SetGlobal() : g = 42 : End Sub
SetGlobal
AssertEqual g, 42, "procedures see globals"
Sub MakeLocal() : Dim g : g = 7 : End Sub
MakeLocal
AssertEqual g, 42, "a local hides the global"
Sub Implicit() : undeclared = 9 : End Sub
Implicit
AssertEqual Eval("IsEmpty(undeclared)"), True, "undeclared names in a procedure are local"

Function NoArgs()
    NoArgs = "n"
End Function
AssertEqual NoArgs, "n", "function without parentheses"
AssertEqual NoArgs(), "n", "function with empty parentheses"

On Error Resume Next
v = Add(1)
AssertErr 450, "too few arguments"
v = Add(1, 2, 3)
AssertErr 450, "too many arguments"
NoSuchProc
AssertErr 13, "calling an unknown name"
Add = 5
AssertErr 501, "assignment to a function name"
Function Deep(n)
    Deep = Deep(n + 1)
End Function
v = Deep(1)
AssertErr 28, "deep recursion"
Sub Bump(ByRef v)
    v = v + 1
End Sub
Dim elems : elems = Array(1, 2)
Bump elems(1)
AssertEqual elems(1), 3, "an element passed ByRef is written back"
Dim grid2 : grid2 = Array(Array(10))
Bump grid2(0)(0)
AssertEqual grid2(0)(0), 11, "an element of an element passed ByRef is written back"
Sub Shrink(ByRef v)
    ReDim elems(0)
    v = "gone"
End Sub
Shrink elems(1)
AssertEqual UBound(elems), CLng(0), "a callee that resizes the array leaves no stale element"
