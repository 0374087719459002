' The RegExp object.
Dim re : Set re = New RegExp
Expect "TypeName", TypeName(re), "String:IRegExp2"
re.Pattern = "^b.d$"
Expect "Test", re.Test("bad"), "Boolean:True"
Expect "Test case", re.Test("BAD"), "Boolean:False"
re.IgnoreCase = True
Expect "Test IgnoreCase", re.Test("BAD"), "Boolean:True"
re.Pattern = "(\w+)@(\w+)\.com"
re.Global = True
Dim ms : Set ms = re.Execute("ann@site.com, bob@host.com")
Expect "Matches.Count", ms.Count, "Long:2"
Expect "Match.Value", ms(1).Value, "String:bob@host.com"
Expect "Match default", "" & ms.Item(0), "String:ann@site.com"
Expect "FirstIndex", ms(1).FirstIndex, "Long:14"
Expect "Length", ms(1).Length, "Long:12"
Expect "SubMatches", ms(1).SubMatches(0) & "/" & ms(1).SubMatches(1), "String:bob/host"
Dim m, names : names = ""
For Each m In ms
    names = names & m.SubMatches(0) & ";"
Next
Expect "For Each match", names, "String:ann;bob;"
re.Pattern = "(\w+) (\w+)"
Expect "Replace groups", re.Replace("hello world, big moon", "$2 $1"), "String:world hello, moon big"
re.Global = False
Expect "Replace first only", re.Replace("hello world, big moon", "[$&]"), "String:[hello world], big moon"
re.Pattern = "^x"
re.Multiline = True
re.Global = True
Expect "Multiline", re.Replace("xa" & vbLf & "xb", "-"), "String:-a" & vbLf & "-b"

On Error Resume Next
re.Pattern = "(unclosed"
Dim x
x = re.Test("a") : AssertErr 5017, "bad pattern"
x = ms(5) : AssertErr 5, "Matches index"
Dim byName
Set byName = CreateObject("VBScript.RegExp")
AssertErr 0, "CreateObject makes a RegExp"
byName.Pattern = "b+"
AssertEqual byName.Replace("abbc", "-"), "a-c", "a RegExp made by CreateObject works"
AssertEqual byName.Replace("abbc", True), "a-1c", "a Boolean replacement is its number's text"
