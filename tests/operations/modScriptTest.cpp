/*
 * Checks how marked comment lines in VBScript and JScript text turn into the procedures and
 * enumerators the program offers. ParseScript reads a script line by line into a
 * clsAnnotationCatalogue the caller owns and returns 0, or the 1-based number of the line at which
 * a duplicate name stopped it. It adds to what the catalogue holds, so a test that parses several
 * scripts with one catalogue clears it before each. The collections are flattened to strings,
 * which lets one comparison cover names, types and order. DisplayName and KeyName are checked as a
 * pair, because a shown name has to lead back to the declared one.
 */
#include "operations/modScript.h"

#include "shared/modDefaultScripts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cronsage {
namespace {

// A parsed collection flattened for comparison: "Name(a:T,b:U)".
std::string Describe(const clsProcedure& p) {
    // Each parameter adds "name:type," with its comma, so a full list ends in ",)" and a procedure
    // without parameters reads "NoList()".
    std::string text = p.ProcedureName + "(";
    for (const auto& parameter : p.Parameters)
        text += parameter->ParamName + ":" + parameter->ParamType + ",";
    return text + ")";
}
// Braces and "=" keep an enumerator apart from a procedure in a failure message. The value is the
// text from the script, not a converted number.
std::string Describe(const clsEnumerator& e) {
    std::string text = e.EnumeratorName + "{";
    for (const auto& member : e.EnumValues)
        text += member->EnumName + "=" + member->EnumValue + ",";
    return text + "}";
}
// The item type picks the matching Describe overload. The strings follow the order of the
// collection, so a comparison also fails when entries are right but in another order.
template <class T> std::vector<std::string> DescribeAll(const KeyedCollection<T>& items) {
    std::vector<std::string> all;
    for (const auto& item : items)
        all.push_back(Describe(*item));
    return all;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty catalogue.
// Loops inside one test do not get that and have to clear it themselves.
class ParseScriptTest : public ::testing::Test {
protected:
    clsAnnotationCatalogue catalogue;
};

struct AnnotationCase {
    const char* name;
    const char* language;
    std::string script;
    // 0 when the whole script was read, otherwise the number of the failing line, counted from 1
    // and including lines that are no annotations.
    int result;
    // What the catalogue holds afterwards, also when parsing failed: entries read before the
    // failure stay.
    std::vector<std::string> procedures;
    std::vector<std::string> enumerators;
};

// An annotation is the language's comment sign directly followed by the keyword, a kind (Sub,
// Function or Enum), a name and an optional list. Lines that do not fit are skipped as ordinary
// comments and are not errors; only a repeated name is one.
TEST_F(ParseScriptTest, AnnotationLines) {
    const std::vector<AnnotationCase> cases = {
        {"VBScript procedure, order kept",
         "VBScript",
         "'Cronsage:Function:Play_Sound(SoundFile:Browse, Loop_Enabled:Boolean, "
         "Loop_Times:Numeric)",
         0,
         {"Play_Sound(SoundFile:Browse,Loop_Enabled:Boolean,Loop_Times:Numeric,)"},
         {}},
        {"JScript marker in VBScript is nothing",
         "VBScript",
         "//Cronsage:Function:Play_Sound(SoundFile:Browse)",
         0,
         {},
         {}},
        {"VBScript marker in JScript is nothing",
         "JScript",
         "'Cronsage:Function:Play_Sound(SoundFile:Browse)",
         0,
         {},
         {}},
        {"JScript procedure", "JScript", "//Cronsage:Sub:Run(F:Browse)", 0, {"Run(F:Browse,)"}, {}},
        {"language compared exactly", "vbscript", "'Cronsage:Sub:Run(F:Browse)", 0, {}, {}},
        {"capitals in keyword and kind",
         "VBScript",
         "'CRONSAGE:FUNCTION:Big(A:String)",
         0,
         {"Big(A:String,)"},
         {}},
        {"no list and empty list",
         "VBScript",
         "'Cronsage:Sub:NoList\r\n'Cronsage:Sub:Empty()",
         0,
         {"NoList()", "Empty()"},
         {}},
        {"spaces before marker allowed",
         "VBScript",
         "   'Cronsage:Sub:Indented(A:String)",
         0,
         {"Indented(A:String,)"},
         {}},
        {"tab before marker is a comment",
         "VBScript",
         "\t'Cronsage:Sub:Tabbed(A:String)",
         0,
         {},
         {}},
        {"backspaces at both ends removed",
         "VBScript",
         "\b\b'Cronsage:Sub:Bs(A:String)\b",
         0,
         {"Bs(A:String,)"},
         {}},
        {"space after marker is a comment",
         "VBScript",
         "' Cronsage:Sub:Spaced(A:String)",
         0,
         {},
         {}},
        {"letters between keyword and colon ignored",
         "VBScript",
         "'CronsageXYZ:Sub:Letters(A:String)",
         0,
         {"Letters(A:String,)"},
         {}},
        {"no colon ignored", "VBScript", "'Cronsage Sub Nothing", 0, {}, {}},
        {"unknown kind ignored", "VBScript", "'Cronsage:Class:Thing(A:String)", 0, {}, {}},
        {"lone CR or LF does not end a line",
         "VBScript",
         "'Cronsage:Sub:One(A:String)\n'Cronsage:Sub:Two(B:String)",
         0,
         {"One(A:String\n'Cronsage:Sub:Two(B:String,)"},
         {}},
        {"enumeration value keeps a colon",
         "VBScript",
         "'Cronsage:Enum:Clock(Noon:12:00, Night:0)",
         0,
         {},
         {"Clock{Noon=12:00,Night=0,}"}},
        {"every ) of the list removed",
         "VBScript",
         "'Cronsage:Enum:Calls(Now:Now(), Later:1)",
         0,
         {},
         {"Calls{Now=Now(,Later=1,}"}},
        {"entry without colon swallows the next name",
         "VBScript",
         "'Cronsage:Sub:Swallow(First, Second:String)",
         0,
         {"Swallow(First, Second:String,)"},
         {}},
        {"spaces around tokens insignificant",
         "VBScript",
         "'Cronsage :  Sub :  Spacey  (  A  :  String  ,  B : Boolean  )",
         0,
         {"Spacey(A:String,B:Boolean,)"},
         {}},
        {"enumeration may follow its users",
         "VBScript",
         "'Cronsage:Sub:Uses(I:Later)\r\n'Cronsage:Enum:Later(X:1)",
         0,
         {"Uses(I:Later,)"},
         {"Later{X=1,}"}},
        {"duplicate procedure in other case stops at its line",
         "VBScript",
         "x = 1\r\n'Cronsage:Sub:Twice(A:String)\r\n'Cronsage:Function:TWICE(B:String)\r\n"
         "'Cronsage:Sub:Never()",
         3,
         {"Twice(A:String,)"},
         {}},
        {"duplicate parameter in other case fails its line",
         "VBScript",
         "'Cronsage:Sub:Ok()\r\n'Cronsage:Sub:Dup(Name:String, NAME:Boolean)",
         2,
         {"Ok()", "Dup(Name:String,)"},
         {}},
        {"duplicate enumeration value fails",
         "JScript",
         "//Cronsage:Enum:E(A:1, a:2)",
         1,
         {},
         {"E{A=1,}"}},
        {"empty script", "VBScript", "", 0, {}, {}},
        {"no annotations", "VBScript", "Sub Main()\r\n'just a comment\r\nEnd Sub\r\n", 0, {}, {}},
    };
    for (const auto& c : cases) {
        // Adds the row's name to each failure inside the loop, which would otherwise show only the
        // same source position for all rows.
        SCOPED_TRACE(c.name);
        // Without this the entries of the row before would still be in the lists and could also
        // count as duplicates.
        catalogue.Clear();
        EXPECT_EQ(ParseScript(c.language, c.script, catalogue), c.result);
        // Compared after a failure too. The row with the repeated parameter keeps "Dup" with the
        // one parameter read before the clash.
        EXPECT_EQ(DescribeAll(catalogue.Procedures()), c.procedures);
        EXPECT_EQ(DescribeAll(catalogue.Enumerators()), c.enumerators);
    }
}

// Adding returns the new entry's position, counted from 1, or 0 when the name is already there in
// any case. The refused "FIRST" changes nothing, and lookups ignore case in the same way.
TEST_F(ParseScriptTest, CollectionsAreKeyedWithoutCaseAndCleared) {
    EXPECT_EQ(catalogue.AddProcedure("First"), 1);
    EXPECT_EQ(catalogue.AddProcedure("Second"), 2);
    EXPECT_EQ(catalogue.AddProcedure("FIRST"), 0);
    EXPECT_EQ(catalogue.Procedures().Item("second")->ProcedureName, "Second");
    EXPECT_EQ(catalogue.AddEnumerator("IconTypes"), 1);
    EXPECT_TRUE(catalogue.EnumeratorExists("icontypes"));
    EXPECT_FALSE(catalogue.EnumeratorExists("Undeclared"));
    // Clearing empties both collections, and the existence check has to follow.
    catalogue.Clear();
    EXPECT_TRUE(catalogue.Procedures().Empty());
    EXPECT_TRUE(catalogue.Enumerators().Empty());
    EXPECT_FALSE(catalogue.EnumeratorExists("IconTypes"));
}

// The two scripts declare the same procedures and enumerators. They differ in the case of two
// parameter names, which the table supplies because the comparison is exact.
TEST_F(ParseScriptTest, DefaultScripts) {
    struct {
        const char* language;
        std::string_view script;
        const char* soundFile;
        const char* fileName;
    } const cases[] = {
        {"VBScript", DefaultVBScript(), "SoundFile", "FileName"},
        {"JScript", DefaultJScript(), "Soundfile", "Filename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        catalogue.Clear();
        // Stops here on failure, since the long comparisons below would only repeat that the
        // script was not read.
        ASSERT_EQ(ParseScript(c.language, c.script, catalogue), 0);
        const std::string s = c.soundFile, f = c.fileName;
        // The sound parameter varies only in Popup_Window_with_Sound; Play_Sound spells it
        // "SoundFile" in both languages and is therefore written out.
        EXPECT_EQ(DescribeAll(catalogue.Procedures()),
                  (std::vector<std::string>{
                      "Popup_Window(Message:String,Title:String,Icon:IconTypes,)",
                      "Popup_Window_with_Sound(Message:String,Title:String,Icon:IconTypes," + s +
                          ":Browse,Loop_Enabled:Boolean,Loop_Times:Numeric,)",
                      "Run_Program(" + f + ":Browse,Params:String,Focus:FocusTypes,)",
                      "Play_Sound(SoundFile:Browse,Loop_Enabled:Boolean,Loop_Times:Numeric,)",
                      "Open_Website(WebLink:String,)",
                  }));
        EXPECT_EQ(DescribeAll(catalogue.Enumerators()),
                  (std::vector<std::string>{
                      "IconTypes{Information=64,Exclamation=48,Critical=16,}",
                      "FocusTypes{Normal_Focus=1,Normal_No_Focus=4,Minimized_Focus=2,"
                      "Minimized_No_Focus=6,Maximized_Focus=3,Hidden=0,}",
                  }));
        EXPECT_TRUE(catalogue.EnumeratorExists("ICONTYPES"));
        // Every shown name comes back from its display.
        for (const auto& procedure : catalogue.Procedures())
            for (const auto& parameter : procedure->Parameters)
                EXPECT_EQ(KeyName(DisplayName(parameter->ParamName)), parameter->ParamName);
        // Enumeration members are picked by their shown names, so a name that did not come back
        // would point to no member.
        for (const auto& enumerator : catalogue.Enumerators())
            for (const auto& member : enumerator->EnumValues)
                EXPECT_EQ(KeyName(DisplayName(member->EnumName)), member->EnumName);
    }
}

// Each reader of a script has its own catalogue: filling one leaves another
// as it was, and a name one holds is still new to the other.
TEST(AnnotationCatalogue, EachReaderHasItsOwn) {
    // Two catalogues of different languages are filled with the same procedure name. If they
    // shared any state, the second parse would stop at a duplicate and return 1.
    clsAnnotationCatalogue manager;
    clsAnnotationCatalogue command;
    ASSERT_EQ(ParseScript("VBScript", "'Cronsage:Sub:Nightly(Count:Numeric)", manager), 0);
    EXPECT_TRUE(command.Procedures().Empty());
    ASSERT_EQ(ParseScript("JScript", "//Cronsage:Function:Nightly()", command), 0);
    // The parameter counts tell the two entries apart: one for the first catalogue, none for the
    // second.
    EXPECT_EQ(manager.Procedures().Item("Nightly")->Parameters.Count(), 1u);
    EXPECT_EQ(command.Procedures().Item("Nightly")->Parameters.Count(), 0u);
    command.Clear();
    // Clearing one catalogue leaves the entry of the other in place.
    EXPECT_EQ(manager.Procedures().Count(), 1u);
}

// A double underscore is shown as " - " and a single one as a blank, the double one first: "a___b"
// becomes "a", " - ", " ", "b". KeyName goes the other way in the same order. A name that already
// has a blank cannot return, since "Has Space" would come back as "Has_Space".
TEST(NameForms, DisplayAndKey) {
    struct {
        const char* written;
        const char* shown;
        bool comesBack;
    } const cases[] = {
        {"Normal_No_Focus", "Normal No Focus", true},
        {"Start__Stop", "Start - Stop", true},
        {"Plain", "Plain", true},
        {"a___b", "a -  b", true},
        {"Has Space", "Has Space", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(DisplayName(c.written), c.shown);
        // Compares the outcome of the round trip with the flag, so the row that must not come back
        // is checked as strictly as the others.
        EXPECT_EQ(KeyName(DisplayName(c.written)) == c.written, c.comesBack);
    }
}

} // namespace
} // namespace cronsage
