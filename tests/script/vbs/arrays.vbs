' Arrays: Dim, ReDim [Preserve], Erase, copies, bounds, types.
Dim a(3), i
For i = 0 To 3 : a(i) = i * i : Next
AssertEqual a(3), 9, "fixed array"
AssertEqual UBound(a), CLng(3), "UBound"
AssertEqual VarType(a), 8204, "VarType of a Variant array"
AssertEqual TypeName(a), "Variant()", "TypeName of an array"
Dim b : b = a
b(0) = 100
AssertEqual a(0), 0, "assignment copies an array"
Dim d()
ReDim d(2)
d(2) = "x"
ReDim Preserve d(5)
AssertEqual d(2), "x", "ReDim Preserve keeps elements"
AssertEqual UBound(d), CLng(5), "ReDim Preserve grows"
ReDim d(1)
AssertEqual IsEmpty(d(0)), True, "ReDim without Preserve clears"
Dim m(2, 3)
m(1, 2) = "m"
AssertEqual m(1, 2), "m", "two dimensions"
AssertEqual UBound(m, 2), CLng(3), "UBound of a dimension"
Dim g() : ReDim g(1, 1) : g(1, 0) = 7 : g(0, 1) = 8
ReDim Preserve g(1, 3)
AssertEqual g(1, 0), 7, "Preserve on the last dimension keeps (1,0)"
AssertEqual g(0, 1), 8, "Preserve on the last dimension keeps (0,1)"
Erase a
AssertEqual IsEmpty(a(1)), True, "Erase clears a fixed array"
AssertEqual UBound(a), CLng(3), "Erase keeps a fixed array's size"
Erase d
On Error Resume Next
i = UBound(d)
AssertErr 9, "Erase frees a dynamic array"
On Error GoTo 0
Dim nested : nested = Array(Array(1, 2), Array(3, 4))
AssertEqual nested(1)(0), 3, "array of arrays"
Dim s : s = Split("a,b,c", ",")
AssertEqual Join(s, "-"), "a-b-c", "Split and Join"
Function MakeArray()
    Dim r(1) : r(0) = "f" : MakeArray = r
End Function
AssertEqual MakeArray()(0), "f", "indexing a function's array result"
Sub Fill(arr)
    arr(0) = "filled"
End Sub
Dim f(1)
Fill f
AssertEqual f(0), "filled", "arrays are passed ByRef"
Dim grid : grid = Array(Array(1, 2), Array(3, 4))
grid(0)(1) = 5
AssertEqual grid(0)(1), 5, "an element of an element is written in place"
AssertEqual grid(1)(0), 3, "the other elements stay"
Dim deeper : deeper = Array(Array(Array(0)))
deeper(0)(0)(0) = "deep"
AssertEqual deeper(0)(0)(0), "deep", "three levels of elements"
Dim holder : holder = Array(Empty)
Set holder(0) = New Box
Dim boxes : boxes = Array(Array(Nothing))
Set boxes(0)(0) = holder(0)
AssertTrue boxes(0)(0) Is holder(0), "Set through an element of an element"
Dim dicts : dicts = Array(CreateObject("Scripting.Dictionary"))
dicts(0)("k") = "v"
AssertEqual dicts(0)("k"), "v", "an object in an array takes the last index as its default member's"
Dim fixedOne(2), copied
copied = fixedOne
copied = "text"
AssertEqual copied, "text", "a copy of a fixed array is an ordinary value"
Dim copiedArr : copiedArr = fixedOne
ReDim Preserve copiedArr(5)
AssertEqual UBound(copiedArr), CLng(5), "a copy of a fixed array can be resized"
On Error Resume Next
grid(0)(9) = 1
AssertErr 9, "an element of an element out of range"
fixedOne = Array(1)
AssertErr 10, "a fixed array itself still cannot be replaced"
On Error GoTo 0

' a(i) read and written: plain Integer and Long indexes, indexes that
' convert, bounds, and arrays held in globals, locals and fields.
Dim idx(4), got
For i = 0 To 4 : idx(i) = "e" & i : Next
AssertEqual idx(CLng(3)), "e3", "a Long index"
AssertEqual idx(1.5), "e2", "a Double index rounds half to even, up"
AssertEqual idx(2.5), "e2", "a Double index rounds half to even, down"
AssertEqual idx("1"), "e1", "a String index converts"
Dim halfIdx : halfIdx = 3.5
idx(halfIdx) = "h"
AssertEqual idx(4), "h", "a Double index variable in a store"
On Error Resume Next
got = idx(5) : AssertErr 9, "reading past the upper bound"
got = idx(-1) : AssertErr 9, "reading below the lower bound"
idx(5) = 1 : AssertErr 9, "writing past the upper bound"
idx(True) = 1 : AssertErr 9, "True as an index is -1"
got = i(0) : AssertErr 13, "indexing a number"
On Error GoTo 0
Function LocalSquares(n)
    Dim sq(), k
    ReDim sq(n)
    For k = 0 To n : sq(k) = k * k : Next
    LocalSquares = sq(n) + sq(n - 1)
End Function
AssertEqual LocalSquares(4), 25, "a local array filled and read in a loop"
Sub FillGlobal()
    Dim k
    For k = 0 To 4 : idx(k) = k + idx(k) : Next
End Sub
For i = 0 To 4 : idx(i) = 10 : Next
FillGlobal
AssertEqual idx(4), 14, "a global array written from a procedure"
Dim sh : Set sh = New Shelf
sh.PutAt 1, 5
sh.PutAt 2, 6
AssertEqual sh.Total(), 11, "an array field of Me written and read"
Dim defaults(0)
defaults(0) = New Defaulted
AssertEqual defaults(0), 7, "an object stored without Set gives its default value"
Dim shrink() : ReDim shrink(100) : shrink(100) = 5
Dim growShrink : Set growShrink = New Resizer
AssertEqual growShrink + shrink(100), 6, "a default member that resizes the other operand's array"
Class Box
    Public Value
End Class
Class Shelf
    Private items(2)
    Public Sub PutAt(k, v)
        items(k) = v
    End Sub
    Public Function Total()
        Dim k
        For k = 0 To 2 : Total = Total + items(k) : Next
    End Function
End Class
Class Defaulted
    Public Default Property Get Value()
        Value = 7
    End Property
End Class
Class Resizer
    Public Default Property Get Value()
        ReDim shrink(0)
        Value = 1
    End Property
End Class
