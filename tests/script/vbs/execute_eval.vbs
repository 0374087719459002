' Execute, ExecuteGlobal, Eval and GetRef.
Dim x : x = 1
AssertEqual Eval("x + 1"), 2, "Eval sees globals"
AssertEqual Eval("x = 1"), True, "= in Eval compares"
Execute "x = 5"
AssertEqual x, 5, "Execute assigns"
ExecuteGlobal "Function Twice(v) : Twice = v * 2 : End Function"
AssertEqual Twice(4), 8, "ExecuteGlobal defines a function"
Function LocalScope()
    Dim y : y = 3
    Execute "y = y + 1"
    LocalScope = Eval("y * 10")
End Function
AssertEqual LocalScope(), 40, "Execute and Eval in a procedure's scope"
Function Greet(n)
    Greet = "hi " & n
End Function
Dim f : Set f = GetRef("Greet")
AssertEqual f("bob"), "hi bob", "GetRef"
ExecuteGlobal "Class Dyn : Public V : End Class"
Dim o : Set o = New Dyn
o.V = 2
AssertEqual o.V, 2, "class from ExecuteGlobal"
Expect "Eval of Null", Eval(Null), "Null"
Expect "Eval of a number gives it back", Eval(42), "Integer:42"
Class CodeText
    Public Default Property Get Text() : Text = "x = 11" : End Property
End Class
Execute New CodeText
AssertEqual x, 11, "Execute runs the text of an object's default value"
On Error Resume Next
Execute 7
AssertErr 13, "Execute takes only text"
ExecuteGlobal 7
AssertErr 13, "ExecuteGlobal takes only text"
Dim ev : ev = Eval(Array(1))
AssertErr 13, "Eval takes no array"
Execute "x = ("
AssertEqual Err.Source, "Microsoft VBScript compilation error", "code that does not compile: source"
AssertErr 1002, "code that does not compile: Syntax error"
ExecuteGlobal "Option Explicit : Dim declaredOnce : declaredOnce = 1"
ExecuteGlobal "notDeclaredHere = 2"
AssertErr 0, "Option Explicit of one ExecuteGlobal text stays in it"
On Error GoTo 0
