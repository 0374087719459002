// The parameter editor on the offscreen platform: the editor each type word
// gets, what OK writes back, the numeric check, an undeclared enumeration and
// the browse button with a chooser in place of the file dialog.
#include "manager/wizard/frmEditParam.h"

#include "operations/modScript.h"
#include "shared/modMessageBox.h"
#include "tests/manager/wizard/WizardControls.h"
#include "tests/support/RowName.h"
#include "tests/support/ScriptedMessageBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace cronsage {
namespace {

// Opens the parameter editor on a script with one parameter per kind and checks which editor
// appears, what it offers and what OK writes back. The tests share a fixture that parses the
// script first, then call EditParameter, change controls by object name and call accept() in place
// of a click on OK. Message boxes are recorded, so both their text and their absence can be
// checked. The numeric rule is tested twice, on text set directly and on single key presses.
const std::string kScript =
    "'Cronsage:Enum:IconTypes(Information:64, Exclamation:48, Critical:16)\r\n"
    "'Cronsage:Enum:FocusTypes(Hidden:0, Normal_No_Focus:4)\r\n"
    "'Cronsage:Function:Every_Kind(Loop_Enabled:Boolean, Times:Integer, Text:String, "
    "Sound_File:Browse, Icon:IconTypes, Focus:focustypes, Colour:Colours)\r\n";

class EditParamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ParseScript("VBScript", kScript, catalogue), 0); }

    // Declared before the editor, which is constructed from it; SetUp fills it before a test calls
    // EditParameter.
    clsAnnotationCatalogue catalogue;
    frmEditParam editor{catalogue};
    ScopedScriptedMessageBox boxes;
};

// None covers both no editor and a mixture of several.
enum class Shown { Choice, Number, Text, File, None };

// Asks isHidden() because the dialog itself is not shown: isVisible() would be false for all of
// its children.
Shown VisibleEditor(const frmEditParam& editor) {
    const bool choice = !Control<QComboBox>(editor, "cmbParamValue").isHidden();
    const bool number = !Control<QLineEdit>(editor, "txtNumber").isHidden();
    const bool text = !Control<QPlainTextEdit>(editor, "txtParamValue").isHidden();
    const bool file = !Control<QLineEdit>(editor, "txtFileName").isHidden() &&
                      !Control<BrowseButton>(editor, "cmdBrowse").isHidden();
    // The browse button is counted too and allowed only along with the file name. A file editor
    // adds up to 2 with a limit of 2, while a number field with a stray browse button adds up to 2
    // with a limit of 1 and gives None.
    if (choice + number + text + file + !Control<BrowseButton>(editor, "cmdBrowse").isHidden() >
        1 + file)
        return Shown::None;
    return choice   ? Shown::Choice
           : number ? Shown::Number
           : text   ? Shown::Text
           : file   ? Shown::File
                    : Shown::None;
}

// Reads the list even when it is hidden, so the cases without choices also check that it is left
// empty.
QStringList Choices(const frmEditParam& editor) {
    QStringList items;
    for (int i = 0; i < Control<QComboBox>(editor, "cmbParamValue").count(); ++i)
        items << Control<QComboBox>(editor, "cmbParamValue").itemText(i);
    return items;
}

struct EditorCase {
    const char* name;
    const char* param;
    QString current;
    Shown editor;
    QStringList choices;
    QString label;
    QString written; // by OK without a change
};

// The fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class EditorKindTest : public EditParamTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorKindTest, ShowsTheTypesEditorWithTheCurrentValue) {
    const EditorCase& c = GetParam();
    // The function is declared as Every_Kind, so this also checks that its name is found whatever
    // the case.
    editor.EditParameter("every_kind", c.param, c.current);
    EXPECT_EQ(VisibleEditor(editor), c.editor);
    EXPECT_EQ(Choices(editor), c.choices);
    EXPECT_EQ(Control<QLabel>(editor, "lblParamName").text(), c.label);
    EXPECT_TRUE(boxes->boxes.empty());
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.Value(), c.written);
}

const QStringList kYesNo{"Yes (Enabled)", "No (Disabled)"};

// A current value is matched trimmed and without regard to case, so " yes (enabled) " is written
// back as "Yes (Enabled)". A value outside the choices, such as "99", selects nothing, and OK then
// writes an empty text. The text case expects its "\r\n" back although QPlainTextEdit itself
// returns plain "\n". "Focus" finds its enumeration although the parameter spells the type in
// lower case.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EditorKindTest,
    ::testing::Values(
        EditorCase{"BooleanEmptySelectsNothing", "Loop_Enabled", "", Shown::Choice, kYesNo,
                   "Loop Enabled", ""},
        EditorCase{"BooleanFindsShownValue", "loop_enabled", " yes (enabled) ", Shown::Choice,
                   kYesNo, "Loop Enabled", "Yes (Enabled)"},
        EditorCase{"Number", "Times", "12", Shown::Number, {}, "Times", "12"},
        EditorCase{"TextOfSeveralLines",
                   "Text",
                   "one\r\ntwo \xe2\x82\xac",
                   Shown::Text,
                   {},
                   "Text",
                   QString::fromUtf8("one\r\ntwo \xe2\x82\xac")},
        EditorCase{"File", "Sound_File", "/tmp/x.wav", Shown::File, {}, "Sound File", "/tmp/x.wav"},
        EditorCase{"EnumerationInDeclarationOrder",
                   "Icon",
                   "Critical",
                   Shown::Choice,
                   {"Information", "Exclamation", "Critical"},
                   "Icon",
                   "Critical"},
        EditorCase{"EnumerationInDisplayForm",
                   "Focus",
                   "Normal No Focus",
                   Shown::Choice,
                   {"Hidden", "Normal No Focus"},
                   "Focus",
                   "Normal No Focus"},
        EditorCase{"EnumerationValueNotAMember",
                   "Icon",
                   "99",
                   Shown::Choice,
                   {"Information", "Exclamation", "Critical"},
                   "Icon",
                   ""}),
    RowNameOfName());

// The script names Colours as a type but declares no such enumeration. With no editor to hold
// "Red", OK leaves an empty value.
TEST_F(EditParamTest, UndeclaredEnumerationSaysSoAndClearsOnOk) {
    editor.EditParameter("Every_Kind", "Colour", "Red");
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, "Enumerator not found: Colours");
    EXPECT_EQ(boxes->boxes[0].title, "Edit Parameter");
    EXPECT_EQ(boxes->boxes[0].icon, vbInformation);
    EXPECT_EQ(VisibleEditor(editor), Shown::None);
    editor.accept();
    EXPECT_EQ(editor.Value(), "");
}

struct NumericCase {
    const char* name;
    QString typed;
    bool accepted;
};

class NumericCheckTest : public EditParamTest, public ::testing::WithParamInterface<NumericCase> {};

TEST_P(NumericCheckTest, RefusesWhatIsNoNumber) {
    const NumericCase& c = GetParam();
    editor.EditParameter("Every_Kind", "Times", "1");
    // setText() is not held back by a validator, so this reaches the check made on OK even with
    // text that could not be typed.
    Control<QLineEdit>(editor, "txtNumber").setText(c.typed);
    // A value that is neither Accepted nor Rejected, so an earlier result cannot pass for this
    // one.
    editor.setResult(-1);
    editor.accept();
    EXPECT_EQ(editor.result() == QDialog::Accepted, c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(boxes->boxes.empty());
    } else {
        ASSERT_EQ(boxes->boxes.size(), 1u);
        EXPECT_EQ(boxes->boxes[0].text, "You must enter a numeric value.");
        EXPECT_EQ(boxes->boxes[0].title, "Edit Parameter");
    }
}

// The exponent form is a number, but a thousands separator and the "&H" notation are not, and
// neither is an empty field.
INSTANTIATE_TEST_SUITE_P(Typed, NumericCheckTest,
                         ::testing::Values(NumericCase{"Number", "-4.5e1", true},
                                           NumericCase{"Empty", "", false},
                                           NumericCase{"Word", "ten", false},
                                           NumericCase{"ThousandsSeparator", "1,000", false},
                                           NumericCase{"Hexadecimal", "&H10", false}),
                         RowNameOfName());

// A numeric parameter is edited in one line that takes only what can still
// become a number by the service's rule: other keys are refused as typed.
struct TypingCase {
    const char* name;
    const char* keys;
    const char* shown;
};

class NumberTypingTest : public EditParamTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(NumberTypingTest, TakesOnlyNumbers) {
    const TypingCase& c = GetParam();
    editor.EditParameter("Every_Kind", "Times", "");
    QLineEdit* number = &Control<QLineEdit>(editor, "txtNumber");
    EXPECT_FALSE(number->isHidden());
    EXPECT_TRUE(Control<QPlainTextEdit>(editor, "txtParamValue").isHidden())
        << "one line, not the text box";
    // Keys arrive one by one and each is judged against the text so far. In "1.2.3" the second
    // point is refused and the 3 still accepted, giving "1.23". Unfinished texts such as "-" and
    // "-4.5e" have to be let through, or "-4.5e+1" could not be typed.
    QTest::keyClicks(number, QString::fromUtf8(c.keys));
    EXPECT_EQ(number->text().toStdString(), c.shown);
    editor.accept();
    EXPECT_EQ(editor.Value().toStdString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Keys, NumberTypingTest,
                         ::testing::Values(TypingCase{"Digits", "42", "42"},
                                           TypingCase{"SignFractionExponent", "-4.5e+1", "-4.5e+1"},
                                           TypingCase{"LeadingPoint", ".5", ".5"},
                                           TypingCase{"LettersBetween", "12ab3", "123"},
                                           TypingCase{"ThousandsSeparator", "1,000", "1000"},
                                           TypingCase{"SecondPoint", "1.2.3", "1.23"},
                                           TypingCase{"Hexadecimal", "&H10", "10"},
                                           TypingCase{"SignInTheMiddle", "1-2", "12"}),
                         RowNameOfName());

struct BrowseCase {
    const char* name;
    QString chosen;
    QString after;
};

class BrowseTest : public EditParamTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(BrowseTest, ChosenFileReplacesTheName) {
    const BrowseCase& c = GetParam();
    editor.EditParameter("Every_Kind", "Sound_File", "/old.wav");
    QString askedTitle;
    // The chooser stands in for the file dialog, which would wait for a person. Its captures by
    // reference hold because click() runs it before returning.
    Control<BrowseButton>(editor, "cmdBrowse")
        .SetChooser([&](QWidget*, const QString& title, const QString&, int) {
            askedTitle = title;
            return c.chosen;
        });
    Control<BrowseButton>(editor, "cmdBrowse").click();
    EXPECT_EQ(askedTitle, "Browse for File");
    EXPECT_EQ(Control<QLineEdit>(editor, "txtFileName").text(), c.after);
}

// An empty answer means that nothing was chosen and must leave the old name in place.
INSTANTIATE_TEST_SUITE_P(Choices, BrowseTest,
                         ::testing::Values(BrowseCase{"Chosen", "/new/sound.wav", "/new/sound.wav"},
                                           BrowseCase{"NothingChosen", "", "/old.wav"}),
                         RowNameOfName());

} // namespace
} // namespace cronsage
