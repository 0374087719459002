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
