Option Explicit
' Declarations are required; ReDim declares.
Dim a
a = 1
ReDim b(2)
b(1) = 5
AssertEqual b(1), 5, "ReDim declares under Option Explicit"
Sub UsesUndeclared()
    c = 1
End Sub
On Error Resume Next
undeclaredName = 5
AssertErr 500, "assignment to an undeclared variable"
a = undeclaredName
AssertErr 500, "reading an undeclared variable"
UsesUndeclared
AssertErr 500, "undeclared variable in a procedure"
ExecuteGlobal "Dim lateName"
lateName = 3
AssertEqual lateName, 3, "a global declared later by ExecuteGlobal"
ExecuteGlobal "madeByExecuteGlobal = 4"
AssertErr 0, "ExecuteGlobal's text is not under the caller's Option Explicit"
AssertEqual madeByExecuteGlobal, 4, "a name ExecuteGlobal assigns becomes a global"
