/*
 * Pins the two default scripts, VBScript and JScript, down to the byte, and checks that a new
 * database stores them. The expected text is built from lists of lines: a shared header that takes
 * the comment marker, reusable function bodies, and the pieces between them, all run together by
 * joined(). A separate test walks the real scripts for line endings without using those builders.
 * Any change to a default script has to be made here as well, or the comparison fails.
 */
#include "tests/support/TempAppFolder.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modDefaultScripts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cronsage {
namespace {

using Lines = std::vector<std::string>;

// The structure both scripts share; c is the comment marker.
Lines header(const std::string& c) {
    // The stars come on top of the marker, so the rule is 107 characters wide for VBScript's ' and
    // 108 for JScript's //.
    const std::string marker = c + std::string(106, '*');
    // One element is one script line. String pieces with no comma between them are joined by the
    // compiler, so a comma added at a source line break would split a script line in two.
    return {
        marker,
        c + "Note: A comment that begins with Cronsage is a functional Cronsage comment: it tells",
        c + "the operation wizard about a function or an enumeration, so that the wizard can offer "
            "it.",
        c,
        c + "\tUsage: " + c +
            "Cronsage:Enum:Name(DisplayedEnum:Value, DisplayedEnum:Value, DisplayedEnum:Value, "
            "....)",
        c + "\tUsage: " + c +
            "Cronsage:Function:Name(DisplayedParam:Type, DisplayedParam:Type, DisplayedParam:Type, "
            "....)",
        c,
        c + "A function parameter's type is Boolean, Numeric, String, Browse or the name of an "
            "enumeration.",
        c + "The name in a Function comment must be the name of the scripted function itself.",
        c + "Enumerations declared in Cronsage comments can be used as types of function "
            "parameters.",
        c + "In the names shown, an underscore becomes a space (\" \") and a double underscore a "
            "dash (\" - \").",
        marker,
        "",
        c + "############ Enumeration examples (the functions below use them)",
        c + "Cronsage:Enum:IconTypes(Information:64, Exclamation:48, Critical:16)",
        c + "Cronsage:Enum:FocusTypes(Normal_Focus:1, Normal_No_Focus:4, Minimized_Focus:2, "
            "Minimized_No_Focus:6, Maximized_Focus:3, Hidden:0)",
        "",
        c + "############ Function examples (each can be scheduled as an operation)",
    };
}

// Adds the line ending after each line, the last one included, so the lists hold none themselves.
// An empty string in a list becomes a blank line; nothing is inserted between parts, so a blank
// line between functions has to be listed.
std::string joined(const std::vector<Lines>& parts) {
    std::string text;
    for (const auto& part : parts)
        for (const auto& line : part)
            text += line + "\r\n";
    return text;
}

// The body alone, without signature or End Function, because two functions of the script contain
// it word for word. A change here therefore alters both.
const Lines kVBPopup = {
    "\tSet popup = CreateObject(\"DEVorad21.Window\")",
    "\tWith popup",
    "\t\t.Message = aMessage",
    "\t\t.Icon = aIcon",
    "\t\t.Title = aTitle",
    "\t\t.Visible = True",
    "\tEnd With",
    "\tSet popup = Nothing",
};
// Shared by the function that only plays a sound and the one that shows a popup first.
const Lines kVBSound = {
    "\tSet sound = CreateObject(\"VEVozod20.Player\")",
    "\tsound.FileName = aSoundFile",
    "\tsound.LoopEnabled = aLoopEnabled",
    "\tsound.LoopTimes = aLoopTimes",
    "\tsound.PlaySound",
    "\tSet sound = Nothing",
};
// Inside JScript's with block the members are named without the leading dot that VBScript needs,
// so the two popup bodies cannot be produced from each other by changing the comment marker.
const Lines kJSPopup = {
    "\tvar popup = new ActiveXObject(\"DEVorad21.Window\");",
    "\twith (popup) {",
    "\t\tMessage = aMessage;",
    "\t\tIcon = aIcon;",
    "\t\tTitle = aTitle;",
    "\t\tVisible = true;",
    "\t}",
    "\tpopup = null;",
};
const Lines kJSSound = {
    "\tvar sound = new ActiveXObject(\"VEVozod20.Player\");",
    "\tsound.FileName = aSoundFile;",
    "\tsound.LoopEnabled = aLoopEnabled;",
    "\tsound.LoopTimes = aLoopTimes;",
    "\tsound.PlaySound();",
    "\tsound = null;",
};

// Parts alternate between a shared body and a list that closes the previous function, leaves a
// blank line and opens the next. The first such list therefore has only an opening and the last
// one only a closing. In Popup_Window_with_Sound the popup body comes before the sound body, and
// joined() keeps that order.
std::string expectedVBScript() {
    return joined({
        header("'"),
        {"'Cronsage:Function:Popup_Window(Message:String, Title:String, Icon:IconTypes)",
         "Public Function Popup_Window(aMessage, aTitle, aIcon)"},
        kVBPopup,
        {"End Function", "",
         "'Cronsage:Function:Popup_Window_with_Sound(Message:String, Title:String, "
         "Icon:IconTypes, SoundFile:Browse, Loop_Enabled:Boolean, Loop_Times:Numeric)",
         "Public Function Popup_Window_with_Sound(aMessage, aTitle, aIcon, aSoundFile, "
         "aLoopEnabled, aLoopTimes)"},
        kVBPopup,
        kVBSound,
        {"End Function", "",
         "'Cronsage:Function:Run_Program(FileName:Browse, Params:String, Focus:FocusTypes)",
         "Public Function Run_Program(aFileName, aParams, aFocus)",
         "\tSet shell = CreateObject(\"DEDaroz22.Process\")",
         "\tshell.Run aFileName, aParams, aFocus, False", "\tSet shell = Nothing", "End Function",
         "",
         "'Cronsage:Function:Play_Sound(SoundFile:Browse, Loop_Enabled:Boolean, "
         "Loop_Times:Numeric)",
         "Public Function Play_Sound(aSoundFile, aLoopEnabled, aLoopTimes)"},
        kVBSound,
        {"End Function", "", "'Cronsage:Function:Open_Website(WebLink:String)",
         "Public Function Open_Website(aWebLink)",
         "\tSet web = CreateObject(\"DEDaroz22.Internet\")", "\tweb.OpenWebsite aWebLink",
         "\tSet web = Nothing", "End Function"},
    });
}

// Same layout as the VBScript, but the wording is not identical. Here the comments say Soundfile
// in Popup_Window_with_Sound and Filename in Run_Program, where the other script has SoundFile and
// FileName, and Open_Website takes WebLink instead of aWebLink. The comparison is exact, so these
// spellings must be kept apart and not unified through a shared helper.
std::string expectedJScript() {
    return joined({
        header("//"),
        {"//Cronsage:Function:Popup_Window(Message:String, Title:String, Icon:IconTypes)",
         "function Popup_Window(aMessage, aTitle, aIcon) {"},
        kJSPopup,
        {"}", "",
         "//Cronsage:Function:Popup_Window_with_Sound(Message:String, Title:String, "
         "Icon:IconTypes, Soundfile:Browse, Loop_Enabled:Boolean, Loop_Times:Numeric)",
         "function Popup_Window_with_Sound(aMessage, aTitle, aIcon, aSoundFile, aLoopEnabled, "
         "aLoopTimes) {"},
        kJSPopup,
        kJSSound,
        {"}", "",
         "//Cronsage:Function:Run_Program(Filename:Browse, Params:String, Focus:FocusTypes)",
         "function Run_Program(aFileName, aParams, aFocus) {",
         "\tvar shell = new ActiveXObject(\"DEDaroz22.Process\");",
         "\tshell.Run(aFileName, aParams, aFocus, false);", "\tshell = null;", "}", "",
         "//Cronsage:Function:Play_Sound(SoundFile:Browse, Loop_Enabled:Boolean, "
         "Loop_Times:Numeric)",
         "function Play_Sound(aSoundFile, aLoopEnabled, aLoopTimes) {"},
        kJSSound,
        {"}", "", "//Cronsage:Function:Open_Website(WebLink:String)",
         "function Open_Website(WebLink) {",
         "\tvar web = new ActiveXObject(\"DEDaroz22.Internet\");", "\tweb.OpenWebsite(WebLink);",
         "\tweb = null;", "}"},
    });
}

// The comparison covers tabs, letter case and line endings too, so even a change of white space in
// a script shows up here.
TEST(DefaultScriptsTest, ByteForByte) {
    EXPECT_EQ(DefaultVBScript(), expectedVBScript());
    EXPECT_EQ(DefaultJScript(), expectedJScript());
}

TEST(DefaultScriptsTest, EveryLineEndsInCrLf) {
    for (const std::string_view script : {DefaultVBScript(), DefaultJScript()}) {
        // Also rules out an empty script, which the loop below would pass without checking a
        // single byte.
        ASSERT_TRUE(script.ends_with("\r\n"));
        for (std::size_t i = 0; i < script.size(); ++i) {
            if (script[i] == '\n') {
                // The index is tested first, so a line feed at byte 0 fails cleanly instead of
                // reading before the start. In "a\r\nb\n" the first line feed passes and the one
                // at byte 4 is reported.
                ASSERT_TRUE(i > 0 && script[i - 1] == '\r') << "bare line feed at byte " << i;
            }
        }
    }
}

// Nothing is written by the test itself, so the texts read back are what setting up the database
// put there. The declaration order matters: locals are destroyed in reverse, so the settings and
// the connection go before the folder that holds the file.
TEST(DefaultScriptsTest, NewDatabaseHoldsBothScripts) {
    TempAppFolder folder;
    clsDBConnection db(folder.path());
    clsDBSettings settings(db);
    EXPECT_EQ(settings.GetSetting("VBScriptText"), DbValue(DefaultVBScript()));
    EXPECT_EQ(settings.GetSetting("JScriptText"), DbValue(DefaultJScript()));
}

} // namespace
} // namespace cronsage
