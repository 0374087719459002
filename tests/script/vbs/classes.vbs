' Classes: fields, properties, methods, Default, Me, Initialize/Terminate.
Dim events : events = ""
Class Counter
    Private count_
    Public Name
    Public Items(2)
    Private Sub Class_Initialize()
        count_ = 10
        events = events & "init;"
    End Sub
    Private Sub Class_Terminate()
        events = events & "term;"
    End Sub
    Public Property Get Count()
        Count = count_
    End Property
    Public Property Let Count(v)
        count_ = v
    End Property
    Public Default Function Bump(by)
        count_ = count_ + by
        Bump = Me.Count
    End Function
    Public Function Self()
        Set Self = Me
    End Function
    Private Function Secret()
        Secret = 1
    End Function
    Public Function UsesSecret()
        UsesSecret = Secret() + Secret
    End Function
End Class

Class Node
    Public Value
    Private next_
    Public Property Set NextNode(n)
        Set next_ = n
    End Property
    Public Property Get NextNode()
        Set NextNode = next_
    End Property
End Class

Dim c : Set c = New Counter
AssertEqual events, "init;", "Class_Initialize runs on New"
AssertEqual c.Count, 10, "Property Get"
c.Count = 3
AssertEqual c.Count, 3, "Property Let"
AssertEqual c.Bump(2), 5, "method"
AssertEqual c(1), 6, "default member"
c.Name = "n"
AssertEqual c.Name, "n", "public field"
c.Items(1) = "i"
AssertEqual c.Items(1), "i", "array field element"
AssertEqual c.Self() Is c, True, "Me"
AssertEqual c.UsesSecret, 2, "private member inside the class"
AssertEqual TypeName(c), "Counter", "TypeName of an instance"
AssertEqual IsObject(c), True, "IsObject"
Dim c2 : Set c2 = c
Set c = Nothing
AssertEqual events, "init;", "still referenced"
Set c2 = Nothing
AssertEqual events, "init;term;", "Class_Terminate runs on the last release"

Dim a, b
Set a = New Node : a.Value = 1
Set b = New Node : b.Value = 2
Set a.NextNode = b
AssertEqual a.NextNode.Value, 2, "Property Set and chained access"

Sub Scope()
    Dim local : Set local = New Counter
End Sub
events = ""
Scope
AssertEqual events, "init;term;", "a local object is released when the procedure ends"

On Error Resume Next
Dim x : Set x = New Counter
x.Missing = 1
AssertErr 438, "unknown member"
x.Secret
AssertErr 438, "private member from outside"
Set x = New NoSuchClass
AssertErr 506, "New on an unknown class"
Set x = Nothing
x.Count = 1
AssertErr 91, "member of Nothing"
x = 5
Set x = 5
AssertErr 424, "Set needs an object"
Class WithConst
    Private Const Factor = 3
    Public Function Times(v)
        Times = v * Factor
    End Function
End Class
Dim wc : Set wc = New WithConst
AssertEqual wc.Times(2), 6, "class constant"
Dim r424 : r424 = x.Count
AssertErr 424, "reading a member of Nothing needs an object"
x.Touch
AssertErr 424, "calling a member of Nothing needs an object"
Erase neverDeclaredAnywhere
AssertErr 501, "Erase of an undeclared name"
Class LetTarget
    Public Got, Name
    Public Property Let Item(v)
        If IsObject(v) Then Got = "object " & TypeName(v) Else Got = "value " & v
    End Property
    Public Default Function Value()
        Value = 42
    End Function
End Class
Class ValueSource
    Public Default Property Get Value()
        Value = "inner"
    End Property
End Class
Dim lt : Set lt = New LetTarget
lt.Item = New ValueSource
AssertEqual lt.Got, "object ValueSource", "a Property Let given an object receives the object"
lt.Item = 7
AssertEqual lt.Got, "value 7", "a Property Let given a value"
lt.Name = New ValueSource
AssertEqual lt.Name, "inner", "a field given an object stores its default value"
Set lt.Item = New ValueSource
AssertErr 438, "Set on a property with only Let"
AssertEqual lt(), 42, "x() calls the default member"
lt.Name = "abc"
Dim scalarIndexed : scalarIndexed = lt.Name(0)
AssertErr 438, "indexing a scalar field"
