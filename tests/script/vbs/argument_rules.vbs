' Built-ins given Null or a value of the wrong type raise the language's error.
Dim r
On Error Resume Next
r = Join(Null) : AssertErr 94, "Join of Null"
r = GetRef(7) : AssertErr 13, "GetRef of a number"
r = GetRef(Null) : AssertErr 13, "GetRef of Null"
r = Weekday(Null, Null) : AssertErr 94, "Weekday with a Null first day"
On Error GoTo 0
Expect "Weekday of a Null date", Weekday(Null), "Null"
Expect "Weekday of a Null date with a first day", Weekday(Null, 2), "Null"

' The argument rules of the built-ins as one table: each row an expression
' and what it gives, a value as Describe writes it or "error n". Null passes
' through the functions whose reference says "if ... contains Null, Null is
' returned"; a conversion, a character code or a count of Null is error 94;
' a value of the wrong type is error 13; a value out of range is error 5.
Dim ArgumentRules, RuleRow, RuleGot
ArgumentRules = Array( _
    "Len(Null)", "Null", _
    "Left(Null, 1)", "Null", _
    "Right(Null, 1)", "Null", _
    "Mid(Null, 1)", "Null", _
    "LCase(Null)", "Null", _
    "UCase(Null)", "Null", _
    "Trim(Null)", "Null", _
    "LTrim(Null)", "Null", _
    "RTrim(Null)", "Null", _
    "InStr(Null, ""a"")", "Null", _
    "InStr(""a"", Null)", "Null", _
    "InStrRev(Null, ""a"")", "Null", _
    "StrComp(Null, ""a"")", "Null", _
    "Abs(Null)", "Null", _
    "Int(Null)", "Null", _
    "Fix(Null)", "Null", _
    "Hex(Null)", "Null", _
    "Oct(Null)", "Null", _
    "Year(Null)", "Null", _
    "Month(Null)", "Null", _
    "Day(Null)", "Null", _
    "Hour(Null)", "Null", _
    "Minute(Null)", "Null", _
    "Second(Null)", "Null", _
    "Weekday(Null)", "Null", _
    "DateAdd(""d"", 1, Null)", "Null", _
    "DatePart(""d"", Null)", "Null", _
    "CStr(Null)", "error 94", _
    "CInt(Null)", "error 94", _
    "CLng(Null)", "error 94", _
    "CDbl(Null)", "error 94", _
    "CBool(Null)", "error 94", _
    "CDate(Null)", "error 94", _
    "Asc(Null)", "error 94", _
    "Chr(Null)", "error 94", _
    "ChrW(Null)", "error 94", _
    "Space(Null)", "error 94", _
    "Left(""abc"", Null)", "error 94", _
    "Mid(""abc"", Null)", "error 94", _
    "Join(Null)", "error 94", _
    "Weekday(Null, Null)", "error 94", _
    "MonthName(Null)", "error 94", _
    "WeekdayName(Null)", "error 94", _
    "DateSerial(Null, 1, 1)", "error 94", _
    "TimeSerial(Null, 1, 1)", "error 94", _
    "UBound(Null)", "error 13", _
    "UBound(""abc"")", "error 13", _
    "Join(""abc"")", "error 13", _
    "GetRef(7)", "error 13", _
    "GetRef(Null)", "error 13", _
    "Left(""abc"", ""x"")", "error 13", _
    "Space(""x"")", "error 13", _
    "Hex(""x"")", "error 13", _
    "DateSerial(""x"", 1, 1)", "error 13", _
    "Left(""abc"", -1)", "error 5", _
    "Mid(""abc"", 0)", "error 5", _
    "String(-1, ""a"")", "error 5", _
    "Chr(-1)", "error 5", _
    "Asc("""")", "error 5", _
    "Sqr(-1)", "error 5", _
    "Log(0)", "error 5", _
    "MonthName(13)", "error 5", _
    "WeekdayName(8)", "error 5", _
    "Weekday(Now, 8)", "error 5", _
    "InStr(0, ""abc"", ""b"")", "error 5", _
    "StrComp(""a"", ""b"", 5)", "error 5", _
    "Round(1.5, -1)", "error 5", _
    "DateAdd(""x"", 1, Now)", "error 5", _
    "LBound(Array(), 3)", "error 9")
On Error Resume Next
For RuleRow = 0 To UBound(ArgumentRules) Step 2
    Err.Clear
    RuleGot = Describe(Eval(ArgumentRules(RuleRow)))
    If Err.Number <> 0 Then RuleGot = "error " & Err.Number
    Err.Clear
    AssertEqual RuleGot, ArgumentRules(RuleRow + 1), ArgumentRules(RuleRow)
Next
On Error GoTo 0
