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
