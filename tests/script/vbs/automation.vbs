' Through the automation interface: a component's errors in Err, the integer
' subtypes components return, and class instances driven by a component.
' Cronsage.Test's Raise fails with the error it is given, Make returns an
' integer of a given VarType, Invoke calls a member of an object from outside
' (kinds: 1 method, 2 property get, 4 put, 8 put by reference).
Dim t
Set t = CreateObject("Cronsage.Test")

' ---- A component's error in Err ----
On Error Resume Next
t.Raise vbObjectError + 7, "it broke", "Maker.Thing", "maker.chm", 42
AssertEqual Err.Number, vbObjectError + 7, "component error: number"
AssertEqual Err.Description, "it broke", "component error: description"
AssertEqual Err.Source, "Maker.Thing", "component error: source"
AssertEqual Err.HelpFile, "maker.chm", "component error: help file"
AssertEqual Err.HelpContext, CLng(42), "component error: help context"
Err.Clear
AssertEqual Err.HelpFile, "", "Clear empties the help file"
AssertEqual Err.HelpContext, CLng(0), "Clear zeroes the help context"

t.Raise &H8007000E
AssertEqual Err.Number, CLng(7), "E_OUTOFMEMORY is 7"
AssertEqual Err.Description, "Out of memory", "a mapped number without a description has the language's text"
AssertEqual Err.Source, "Microsoft VBScript runtime error", "a component error without a source is the run-time's"
AssertEqual Err.HelpFile, "", "no help file given"
Err.Clear
t.Raise &H800A0035, "gone"
AssertEqual Err.Number, CLng(53), "the run-time facility's HRESULT is its low word"
AssertEqual Err.Description, "gone", "the component's description stays"
Err.Clear
t.Raise &H80070005
AssertErr 70, "E_ACCESSDENIED is 70"
t.Raise &H80020005
AssertErr 13, "DISP_E_TYPEMISMATCH is 13"
t.Raise &H80004001
AssertErr 445, "E_NOTIMPL is 445"
t.Raise 1234, "plain"
AssertErr 1234, "a plain number stays"
t.Raise &H80070050
AssertEqual Err.Description, "File already exists", "a system error's text is the language's"
AssertErr 58, "ERROR_FILE_EXISTS is 58"
t.Raise &H80030020
AssertEqual Err.Description, "Permission denied", "a storage sharing violation"
AssertErr 70, "STG_E_SHAREVIOLATION is 70"
t.Raise &H8007001D
AssertEqual Err.Description, "Device I/O error", "a write fault"
AssertErr 57, "a write fault is 57"
t.Raise &H800401F8
AssertErr 48, "a missing library is 48"
t.Raise &H80070020
AssertErr 70, "a sharing violation is 70"
t.Raise &H80070070
AssertErr 61, "a full disk is 61"

' A component error inside a procedure reaches the caller's handler whole.
Sub CallsRaise()
    t.Raise vbObjectError + 9, "deep", "Deep.Source", "deep.hlp", 7
End Sub
CallsRaise
AssertEqual Err.HelpFile, "deep.hlp", "help file through a procedure"
AssertEqual Err.HelpContext, CLng(7), "help context through a procedure"
Err.Clear

' The next error replaces the help of the last one.
t.Raise vbObjectError + 1, "one", "s", "one.hlp", 1
Dim z : z = 1 / 0
AssertEqual Err.Number, CLng(11), "a later run-time error"
AssertEqual Err.HelpFile, "", "a later run-time error has no help file"
AssertEqual Err.HelpContext, CLng(0), "a later run-time error has no help context"
Err.Clear

' Err.Raise keeps its help too.
Err.Raise 1001, "me", "mine", "mine.hlp", 5
AssertEqual Err.HelpFile, "mine.hlp", "Raise help file"
AssertEqual Err.HelpContext, CLng(5), "Raise help context"
Err.Clear
On Error GoTo 0

' ---- Integer subtypes a component returns ----
Dim sb, ui, ul, ll, ull
sb = t.Make(16, "-100")
ui = t.Make(18, "65535")
ul = t.Make(19, "4294967295")
ll = t.Make(20, "-9007199254740993")
ull = t.Make(21, "18446744073709551615")
AssertEqual VarType(sb), 16, "VarType of a signed byte"
AssertEqual VarType(ui), 18, "VarType of an unsigned 16-bit"
AssertEqual VarType(ul), 19, "VarType of an unsigned 32-bit"
AssertEqual VarType(ll), 20, "VarType of a 64-bit"
AssertEqual VarType(ull), 21, "VarType of an unsigned 64-bit"
Expect "TypeName and text of a signed byte", sb, "SByte:-100"
Expect "TypeName and text of an unsigned 16-bit", ui, "UInteger:65535"
Expect "TypeName and text of an unsigned 32-bit", ul, "ULong:4294967295"
Expect "a 64-bit value keeps every digit", ll, "LongLong:-9007199254740993"
Expect "an unsigned 64-bit value keeps every digit", ull, "ULongLong:18446744073709551615"
AssertEqual "n=" & ull, "n=18446744073709551615", "concatenation has every digit"
AssertTrue IsNumeric(ul), "IsNumeric"

' Arithmetic takes them as the language's subtype that holds them.
Expect "signed byte + 1 is an Integer", sb + 1, "Integer:-99"
Expect "signed byte * signed byte", sb * sb, "Integer:10000"
Expect "unsigned 16-bit + 1 is a Long", ui + 1, "Long:65536"
Expect "unsigned 32-bit + 1 is a Double", ul + 1, "Double:4294967296"
Expect "64-bit - 1 is a Double", t.Make(20, "5") - 1, "Double:4"
Expect "negated signed byte", -sb, "Integer:100"
Expect "negated unsigned 16-bit", -ui, "Long:-65535"
Expect "integer division", ui \ 2, "Long:32767"
Expect "Mod", ui Mod 10, "Long:5"
Expect "And on a signed byte", sb And 255, "Integer:156"
Expect "Or on an unsigned 16-bit", ui Or 0, "Long:65535"
Expect "Abs keeps the language's subtype", Abs(sb), "Integer:100"
Expect "Int of an unsigned 32-bit", Int(ul), "Double:4294967295"

' Comparison.
AssertTrue ui = 65535, "compares with a literal"
AssertTrue ul > 2147483647, "an unsigned 32-bit past Long"
AssertTrue ll < t.Make(20, "-9007199254740992"), "64-bit values compare exactly past 2^53"
AssertTrue ull > t.Make(20, "9223372036854775807"), "unsigned 64-bit past the signed range is larger"
AssertTrue t.Make(21, "5") = 5, "an unsigned 64-bit equals a small literal"
AssertTrue sb = t.Make(20, "-100"), "signed byte equals a 64-bit of the same value"
Dim cmpSub
On Error Resume Next
cmpSub = (ui = "65535") : AssertErr 458, "an unsigned 16-bit compared with a string"
cmpSub = ("1" < ull) : AssertErr 458, "an unsigned 64-bit compared with a string"
cmpSub = (sb <> "x") : AssertErr 458, "a signed byte compared with a string"
On Error GoTo 0

' Conversions.
Expect "CStr", CStr(ll), "String:-9007199254740993"
Expect "CLng of an unsigned 16-bit", CLng(ui), "Long:65535"
Expect "CInt of a signed byte", CInt(sb), "Integer:-100"
Expect "CDbl of an unsigned 32-bit", CDbl(ul), "Double:4294967295"
Expect "CLng of a 64-bit in range", CLng(t.Make(20, "-2147483648")), "Long:-2147483648"
Expect "CCur of a 64-bit", CCur(t.Make(20, "123456789012")), "Currency:123456789012"
Expect "CByte of an unsigned 16-bit", CByte(t.Make(18, "255")), "Byte:255"
Expect "CBool", CBool(t.Make(19, "0")), "Boolean:False"
On Error Resume Next
Dim r
r = CLng(ul)
AssertErr 6, "CLng of an unsigned 32-bit past Long overflows"
r = CInt(ui)
AssertErr 6, "CInt of an unsigned 16-bit past Integer overflows"
r = CByte(sb)
AssertErr 6, "CByte of a negative signed byte overflows"
r = CLng(t.Make(20, "2147483648"))
AssertErr 6, "CLng of a 64-bit past Long overflows"
r = CLng(ull)
AssertErr 6, "CLng of an unsigned 64-bit overflows"
r = CCur(ull)
AssertErr 6, "CCur of an unsigned 64-bit past Currency overflows"
On Error GoTo 0

' In statements and the other built-ins.
Dim i, turns
turns = 0
For i = 1 To t.Make(19, "3")
    turns = turns + 1
Next
AssertEqual turns, 3, "a For bound"
turns = 0
For i = t.Make(20, "1") To 3
    turns = turns + 1
Next
AssertEqual turns, 3, "a For start"
Select Case ul
    Case 4294967295
        AssertTrue True, "Select Case"
    Case Else
        AssertFail "Select Case", "no case matched"
End Select
If t.Make(21, "1") Then AssertTrue True, "a condition" Else AssertFail "a condition", "not taken"
Expect "Hex of an unsigned 16-bit", Hex(ui), "String:FFFF"
Expect "Round of a signed byte", Round(sb), "Integer:-100"
Expect "Fix of an unsigned 16-bit", Fix(ui), "Long:65535"
Expect "Sgn of a 64-bit", Sgn(ll), "Integer:-1"
Expect "Len of an unsigned 64-bit", Len(ull), "Long:20"
Expect "Join", Join(Array(sb, ull), ","), "String:-100,18446744073709551615"
Dim held(1)
held(0) = ull
Expect "held in an array", held(0), "ULongLong:18446744073709551615"
On Error Resume Next
r = Hex(ul)
AssertErr 6, "Hex of an unsigned 32-bit past Long overflows"
On Error GoTo 0

' They pass back into a component as they are.
AssertEqual VarType(t.Echo(ull)), 21, "passed to a component unchanged"

' ---- A class instance driven by a component ----
Class Counter
    Public Count
    Public Holder
    Private mLabel
    Public Default Property Get Label()
        Label = mLabel
    End Property
    Public Property Let Label(v)
        mLabel = v
    End Property
    Public Function Bump(by)
        Count = Count + by
        Bump = Count
    End Function
End Class

Class Plain
    Public Field
End Class

Dim c
Set c = New Counter
c.Label = "seven"
c.Count = 1
AssertEqual t.Invoke(c, "", 2), "seven", "the empty name is the default member"
t.Invoke c, "", 4, "eight"
AssertEqual c.Label, "eight", "a put of the default member runs its Property Let"
AssertEqual t.Invoke(c, "Bump", 1, 2), 3, "a method called from outside"
AssertEqual t.Add(c, "!"), "eight!", "a component reading the value of an instance reads its default"

' A value put of an object stores the object's default value.
Dim other
Set other = CreateObject("Cronsage.Test")
other.Name = "default of other"
t.Invoke c, "Count", 4, other
Expect "a value put of an object stores its default", c.Count, "String:default of other"
t.Invoke c, "Holder", 8, other
AssertTrue c.Holder Is other, "a put by reference stores the object"
t.Invoke c, "Holder", 8, Nothing
AssertTrue c.Holder Is Nothing, "Nothing is an object for a put by reference"

On Error Resume Next
t.Invoke c, "Count", 8, 5
AssertErr 424, "a put by reference of a value needs an object"
t.Invoke c, "Count", 4, New Plain
AssertErr 438, "a value put of an object without a default member"
t.Invoke New Plain, "", 2
AssertErr 438, "a class without a default member has no empty name"
On Error GoTo 0
