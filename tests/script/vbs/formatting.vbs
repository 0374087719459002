' FormatNumber, FormatCurrency, FormatPercent, FormatDateTime in US forms.
Expect "FormatNumber", FormatNumber(1234.5), "String:1,234.50"
Expect "FormatNumber digits", FormatNumber(1234567.891, 1), "String:1,234,567.9"
Expect "FormatNumber rounds half up", FormatNumber(0.125, 2), "String:0.13"
Expect "FormatNumber no leading digit", FormatNumber(-0.5, 2, vbFalse), "String:-.50"
Expect "FormatNumber parens", FormatNumber(-1, 0, , vbTrue), "String:(1)"
Expect "FormatNumber no groups", FormatNumber(1234.5, 2, , , vbFalse), "String:1234.50"
Expect "FormatCurrency", FormatCurrency(1234.5), "String:$1,234.50"
Expect "FormatCurrency negative", FormatCurrency(-1234.5), "String:($1,234.50)"
Expect "FormatPercent", FormatPercent(0.256), "String:25.60%"
Dim d : d = #12/15/2026 1:05:00 PM#
Expect "FormatDateTime general", FormatDateTime(d), "String:12/15/2026 1:05:00 PM"
Expect "FormatDateTime long date", FormatDateTime(d, vbLongDate), "String:Tuesday, December 15, 2026"
Expect "FormatDateTime short date", FormatDateTime(d, vbShortDate), "String:12/15/2026"
Expect "FormatDateTime long time", FormatDateTime(d, vbLongTime), "String:1:05:00 PM"
Expect "FormatDateTime short time", FormatDateTime(d, vbShortTime), "String:13:05"

On Error Resume Next
Dim x
x = FormatNumber("abc") : AssertErr 13, "FormatNumber text"
x = FormatDateTime(d, 9) : AssertErr 5, "FormatDateTime kind"
x = FormatNumber(Null) : AssertErr 13, "FormatNumber of Null"
x = FormatPercent(Null) : AssertErr 13, "FormatPercent of Null"
