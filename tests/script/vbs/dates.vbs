' Each check compares a value's subtype and text ("Long:3", "Null") with the
' expected description, so a right value of the wrong subtype fails too.
Function Describe(v)
    If IsArray(v) Then
        Describe = TypeName(v) & ":[" & Join(v, "|") & "]"
    ElseIf IsObject(v) Then
        Describe = "object " & TypeName(v)
    ElseIf IsNull(v) Then
        Describe = "Null"
    ElseIf IsEmpty(v) Then
        Describe = "Empty"
    Else
        Describe = TypeName(v) & ":" & CStr(v)
    End If
End Function

Sub Expect(label, actual, expected)
    AssertEqual Describe(actual), expected, label
End Sub

' Date functions. The clock is only checked for shape, never for a value.
Dim d : d = #12/15/2026 1:05:09 PM#
Expect "Year", Year(d), "Integer:2026"
Expect "Month", Month(d), "Integer:12"
Expect "Day", Day(d), "Integer:15"
Expect "Hour", Hour(d), "Integer:13"
Expect "Minute", Minute(d), "Integer:5"
Expect "Second", Second(d), "Integer:9"
Expect "Weekday", Weekday(d), "Integer:3"
Expect "Weekday Monday first", Weekday(d, vbMonday), "Integer:2"
Expect "WeekdayName", WeekdayName(Weekday(d)), "String:Tuesday"
Expect "MonthName", MonthName(12, True), "String:Dec"
Expect "DateSerial", DateSerial(2026, 14, 1), "Date:2/1/2027"
Expect "DateSerial day zero", DateSerial(2026, 3, 0), "Date:2/28/2026"
Expect "TimeSerial", TimeSerial(13, 5, 0), "Date:1:05:00 PM"
Expect "DateValue", DateValue("12/15/2026 1:05 PM"), "Date:12/15/2026"
Expect "TimeValue", TimeValue("1:05 PM"), "Date:1:05:00 PM"
Expect "DateAdd month end", DateAdd("m", 1, #1/31/2026#), "Date:2/28/2026"
Expect "DateAdd hours", DateAdd("h", 12, d), "Date:12/16/2026 1:05:09 AM"
Expect "DateDiff days", DateDiff("d", #12/1/2026#, d), "Long:14"
Expect "DateDiff years", DateDiff("yyyy", #12/31/2026#, #1/1/2027#), "Long:1"
Expect "DateDiff minutes", DateDiff("n", #12/15/2026#, #12/14/2026#), "Long:-1440"
Expect "DatePart quarter", DatePart("q", d), "Integer:4"
Expect "DatePart week", DatePart("ww", #1/4/2026#), "Integer:2"
Expect "Date arithmetic", d + 1, "Date:12/16/2026 1:05:09 PM"
Expect "Date difference", #12/16/2026# - #12/15/2026#, "Double:1"
Expect "Now is a Date", TypeName(Now), "String:Date"
Expect "Date has no time", Date = Int(Date), "Boolean:True"
Expect "Time has no day", Time < 1, "Boolean:True"
Expect "Timer", TypeName(Timer), "String:Single"

On Error Resume Next
Dim x
x = DateAdd("x", 1, d) : AssertErr 5, "DateAdd interval"
x = MonthName(13) : AssertErr 5, "MonthName range"
x = Day("soon") : AssertErr 13, "Day of text"
