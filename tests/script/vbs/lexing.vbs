' Literals, comments, continuation, separators and bracketed names.
Rem a comment line
AssertEqual 1, 1, "integer literal" ' trailing comment
AssertEqual TypeName(32767), "Integer", "largest Integer literal"
AssertEqual TypeName(32768), "Long", "Integer literal grows to Long"
AssertEqual TypeName(2147483648), "Double", "Long literal grows to Double"
AssertEqual TypeName(-32768), "Long", "negated literal keeps the literal's type"
AssertEqual &hFFFF, -1, "four hex digits are an Integer"
AssertEqual TypeName(&hFFFF), "Integer", "hex literal type"
AssertEqual &hFFFF&, 65535, "trailing & makes a Long"
AssertEqual &h10000, 65536, "larger hex is a Long"
AssertEqual &o17, 15, "octal"
AssertEqual &17, 15, "octal without O"
AssertEqual 1.5E3, CDbl(1500), "exponent"
AssertEqual .5, 0.5, "leading dot"
AssertEqual TypeName(1E2), "Double", "exponent gives a Double"
AssertEqual "a""b", "a" & Chr(34) & "b", "doubled quotes"
AssertEqual #1/2/2003#, DateSerial(2003, 1, 2), "date literal"
AssertEqual TypeName(#12/15/2026 1:05:00 PM#), "Date", "date literal type"
Dim [my var], x : [my var] = 3 : x = _
    [my var] + _
    1
AssertEqual x, 4, "continuation and bracketed identifier"
DIM UPPER : upper = 5 : AssertEqual Upper, 5, "case-insensitive names"
AssertEqual "it's", "it" & "'s", "apostrophe inside a string is not a comment"
AssertEqual 1 + _
  2, 3, "continuation inside an expression"
