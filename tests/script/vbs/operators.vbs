' Precedence and the value rules of the operators.
AssertEqual -3 ^ 2, CDbl(9), "unary minus binds tighter than ^"
AssertEqual 2 ^ 3 ^ 2, CDbl(64), "^ is left-associative"
AssertEqual 2 + 3 * 4, 14, "* before +"
AssertEqual 7 \ 2 * 2, 7 \ 4, "\ below *"
AssertEqual 7 Mod 4 \ 2, 1, "Mod below \"
AssertEqual "a" & 1 + 2, "a3", "& below +"
AssertEqual Not 1 = 2, True, "Not below comparison"
AssertEqual TypeName(1 + 1), "Integer", "Integer + Integer"
AssertEqual TypeName(32767 + 1), "Long", "Integer overflow goes to Long"
AssertEqual TypeName(2147483647 + 1), "Double", "Long overflow goes to Double"
AssertEqual TypeName(1 / 1), "Double", "/ gives a Double"
AssertEqual 5 \ 2, 2, "integer division"
AssertEqual 2.5 \ 1, CLng(2), "\ rounds half to even"
AssertEqual 3.5 \ 1, CLng(4), "\ rounds half to even up"
AssertEqual 7 Mod 3, 1, "Mod"
AssertEqual -7 Mod 3, -1, "Mod keeps the dividend's sign"
AssertEqual "1" + 2, CDbl(3), "string + number adds"
AssertEqual "1" + "2", "12", "string + string concatenates"
AssertEqual 1 & 2, "12", "& on numbers"
Dim e
AssertEqual e + 1, 1, "Empty is 0"
AssertEqual e & "x", "x", "Empty is an empty string"
AssertEqual IsNull(Null + 1), True, "Null propagates"
AssertEqual IsNull(Null = 1), True, "Null comparison is Null"
AssertEqual False And Null, False, "False And Null"
AssertEqual True Or Null, True, "True Or Null"
AssertEqual False Imp Null, True, "False Imp Null"
AssertEqual 12 And 10, 8, "bitwise And"
AssertEqual 12 Or 3, 15, "bitwise Or"
AssertEqual 12 Xor 10, 6, "bitwise Xor"
AssertEqual Not 0, -1, "bitwise Not"
AssertEqual True Eqv True, True, "Eqv"
AssertEqual "abc" < "abd", True, "string comparison"
AssertEqual "10" = 10, True, "string with numeric literal converts the string"
Dim n : n = 10
AssertEqual "10" = n, True, "string with numeric variable compares as text"
AssertEqual "9" > n, True, "string with numeric variable orders as text"
AssertEqual "xyz" = -1, False, "a negated literal compares as text"
AssertEqual "-1" = -1, True, "a negated literal meets its own text"
AssertEqual "xyz" = vbCr, False, "a constant compares as a value"
AssertEqual "10.0" = 10, True, "a numeric literal converts the string"
Select Case "10"
Case 10 : AssertTrue True, "a literal case converts the string"
Case Else : AssertTrue False, "a literal case converts the string"
End Select
Select Case 10
Case "10.0" : AssertTrue False, "a literal subject does not convert the case"
Case Else : AssertTrue True, "a literal subject does not convert the case"
End Select
Dim bNot : bNot = 0
AssertEqual 1 <> Not bNot, True, "Not as the right operand of a comparison"
AssertEqual 1 < 2 And 2 < 3, True, "comparisons before And"
Dim o1, o2
Set o1 = New Tester : Set o2 = o1
AssertEqual o1 Is o2, True, "Is on the same object"
AssertEqual o1 Is Nothing, False, "Is Nothing"
Expect "Empty Or 0 is a Long", Empty Or 0, "Long:0"
Expect "Empty And True is a Long", Empty And True, "Long:0"
Expect "Not Empty is a Long", Not Empty, "Long:-1"
Expect "Byte 0 Imp Null keeps the Byte", CByte(0) Imp Null, "Byte:255"
Expect "Null Imp a full Byte keeps the Byte", Null Imp CByte(255), "Byte:255"
Expect "Null Imp a partial Byte is Null", Null Imp CByte(1), "Null"
On Error Resume Next
Dim r
r = 1 / 0
AssertErr 11, "division by zero"
r = 1 \ e
AssertErr 11, "dividing by Empty"
r = "abc" = 1
AssertErr 13, "non-numeric string against numeric literal"
r = 1 Is 2
AssertErr 424, "Is needs objects"
r = 32767 * 32767 * 32767 * 32767 * 32767
AssertEqual TypeName(r), "Double", "Long multiplication overflows into Double"
On Error GoTo 0
' The left operand's value is taken before the right operand runs code.
Dim lhs : lhs = 1
Function ChangeLhs()
    lhs = 100
    ChangeLhs = 2
End Function
AssertEqual lhs + ChangeLhs(), 3, "a variable on the left is read before the right runs"
Dim lhsArr() : ReDim lhsArr(100) : lhsArr(100) = 1
Function ShrinkLhsArr()
    ReDim lhsArr(0)
    ShrinkLhsArr = 2
End Function
AssertEqual lhsArr(100) + ShrinkLhsArr(), 3, "an element on the left is read before the right resizes its array"
Class Tester
End Class
' A number and a string, neither written as a literal: the number is the
' smaller, whatever the string holds; a literal on either side converts the other.
Dim cmpN, cmpS : cmpN = Len("ab") : cmpS = Space(3)
AssertEqual cmpN < cmpS, True, "a number variable is less than a string variable"
cmpS = "2"
AssertEqual cmpN = cmpS, False, "a number variable never equals a string variable"
AssertEqual cmpS > cmpN, True, "the string variable is the greater"
AssertEqual cmpN = "2", True, "a string literal meets the number's text"
AssertEqual cmpS = 2, True, "a numeric literal converts the string"
Dim cmpCase : cmpCase = "none"
Select Case cmpN
Case cmpS : cmpCase = "string variable"
Case "2" : cmpCase = "string literal"
End Select
AssertEqual cmpCase, "string literal", "Select Case follows the same rule"
' Not and unary plus
AssertEqual Not "#FALSE#", True, "Not of a Boolean text"
AssertEqual Not "True", False, "Not of True as text"
AssertEqual "#TRUE#" And True, True, "And of a Boolean text"
Dim plusObj : Set plusObj = New Tester
AssertEqual (+plusObj) Is plusObj, True, "unary plus gives the object itself"
