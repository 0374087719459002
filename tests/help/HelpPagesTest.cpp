// The help pages as the build lays them out in the app folder: each page is
// well-formed, uses the one stylesheet, and links only to pages and anchors
// that exist; every page can be reached from the index; and the script
// examples parse as annotations and run in the script engine.
#include "operations/modScript.h"
#include "script/clsScriptControl.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace cronsage {
namespace {

namespace fs = std::filesystem;

// File names are appended directly to this string, so the configured folder must end with a
// separator.
const std::string kHelpDir = CRONSAGE_HELP_DIR;

struct ScriptExample {
    std::string page;
    std::string language;
    std::string text;
};

void PrintTo(const ScriptExample& example, std::ostream* out) {
    *out << example.language << " example of " << example.page;
}

struct Link {
    std::string target; // as written in href or src
    std::string file;   // the page part; empty for "#anchor"
    std::string anchor; // the part after "#"
};

// What the tests need of one page, read with an XML reader: the pages are
// written so that they are well-formed XML as well as HTML.
struct Page {
    std::string error; // empty when the page is well-formed
    std::string title;
    // A list and not a set, so that a stylesheet linked twice also fails the comparison with the
    // single expected entry.
    std::vector<std::string> stylesheets;
    std::set<std::string> ids;
    std::vector<Link> links;
    std::vector<ScriptExample> examples;
};

// "a.htm#top" gives file "a.htm" and anchor "top", "#top" gives an empty file, and "a.htm" gives
// an empty anchor.
Link SplitLink(const std::string& target) {
    const auto hash = target.find('#');
    if (hash == std::string::npos) return {target, target, {}};
    return {target, target.substr(0, hash), target.substr(hash + 1)};
}

// Problems are stored in the page's error instead of being asserted, because pages are also read
// while the list of test parameters is built, outside a running test.
Page ReadPage(const std::string& name) {
    Page page;
    QFile file(QString::fromStdString(kHelpDir + name));
    if (!file.open(QIODevice::ReadOnly)) {
        page.error = "cannot be read";
        return page;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto attributes = xml.attributes();
        const QString id = attributes.value("id").toString();
        if (!id.isEmpty()) page.ids.insert(id.toStdString());
        // A stylesheet's href is collected here too, so it gets the same link checks as an
        // ordinary link.
        for (const char* attribute : {"href", "src"})
            if (attributes.hasAttribute(attribute))
                page.links.push_back(
                    SplitLink(attributes.value(attribute).toString().toStdString()));

        const auto element = xml.name();
        // The name is only a view into the reader's data, so all comparisons are made before
        // readElementText moves the reader on.
        if (element == u"title") {
            // Without an option for child elements, markup inside the title raises a reader error,
            // and the page then counts as not well-formed.
            page.title = xml.readElementText().trimmed().toStdString();
        } else if (element == u"link" && attributes.value("rel") == u"stylesheet") {
            page.stylesheets.push_back(attributes.value("href").toString().toStdString());
        } else if (element == u"pre" && attributes.value("class") == u"script") {
            const std::string language = attributes.value("data-language").toString().toStdString();
            // The text of nested elements is kept, so highlighted code stays complete. The reader
            // passes over those elements here, so ids and links inside an example are not
            // collected.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            page.examples.push_back({name, language, text.toStdString()});
        }
    }
    // An error also ends the loop above, so it can only be told apart from a normal end here.
    if (xml.hasError())
        page.error =
            "line " + std::to_string(xml.lineNumber()) + ": " + xml.errorString().toStdString();
    return page;
}

std::vector<std::string> PageNames() {
    std::vector<std::string> names;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception; the HelpFolder test then reports the missing index.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kHelpDir, ec))
        if (entry.path().extension() == ".htm") names.push_back(entry.path().filename().string());
    // The order of a directory iteration is unspecified; sorting keeps the tests and their
    // numbering the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// The pages are read once, on the first call, and then shared by the tests as constant data.
const std::map<std::string, Page>& Pages() {
    static const std::map<std::string, Page> pages = [] {
        std::map<std::string, Page> read;
        for (const auto& name : PageNames())
            read.emplace(name, ReadPage(name));
        return read;
    }();
    return pages;
}

// GoogleTest accepts only letters, digits and underscores in these names, so "index.htm" becomes
// "index_htm". The names must also be unique: "a-b.htm" and "a_b.htm" side by side would clash.
std::string TestName(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    std::replace_if(
        name.begin(), name.end(),
        [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

TEST(HelpFolder, HoldsTheIndexAndTheStylesheet) {
    EXPECT_TRUE(fs::is_regular_file(kHelpDir + "index.htm"));
    EXPECT_TRUE(fs::is_regular_file(kHelpDir + "style.css"));
}

class HelpPageTest : public testing::TestWithParam<std::string> {
protected:
    const Page& page() const { return Pages().at(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(EveryPage, HelpPageTest, testing::ValuesIn(PageNames()), TestName);

TEST_P(HelpPageTest, IsWellFormedTitledAndUsesTheOneStylesheet) {
    EXPECT_EQ(page().error, "");
    EXPECT_NE(page().title, "");
    EXPECT_EQ(page().stylesheets, std::vector<std::string>{"style.css"});
}

TEST_P(HelpPageTest, EveryLinkIsRelativeAndResolves) {
    // A scheme ("http:", "file:") or a leading "/" would tie the pages to a
    // network or to one machine's folders; the pages must work from any folder.
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
    for (const Link& link : page().links) {
        SCOPED_TRACE(link.target);
        // Failures that make the later checks pointless are fatal, while the scheme and slash
        // checks let the loop go on to report more.
        ASSERT_FALSE(link.target.empty());
        EXPECT_FALSE(scheme.match(QString::fromStdString(link.target)).hasMatch());
        EXPECT_FALSE(link.target.starts_with("/"));
        // A bare "#anchor" refers to the page it stands on.
        const std::string file = link.file.empty() ? GetParam() : link.file;
        ASSERT_TRUE(fs::is_regular_file(kHelpDir + file)) << "missing file " << file;
        if (link.anchor.empty()) continue;
        // Only .htm files are in the map, so a target such as "style.css#x" exists as a file but
        // fails here.
        const auto target = Pages().find(file);
        ASSERT_NE(target, Pages().end()) << "an anchor into a file that is no page";
        EXPECT_TRUE(target->second.ids.contains(link.anchor)) << "missing anchor in " << file;
    }
}

TEST(HelpPages, EveryPageCanBeReachedFromTheIndex) {
    // reached holds each page found so far, and open those whose links are still to be followed. A
    // page enters open only when its insertion into reached is new, so pages that link to each
    // other do not make the loop endless.
    std::set<std::string> reached{"index.htm"};
    std::vector<std::string> open{"index.htm"};
    while (!open.empty()) {
        const std::string name = open.back();
        open.pop_back();
        const auto page = Pages().find(name);
        // A link to a missing page is skipped, since the link test already reports it for the page
        // that holds it.
        if (page == Pages().end()) continue;
        for (const Link& link : page->second.links)
            if (link.file.ends_with(".htm") && reached.insert(link.file).second)
                open.push_back(link.file);
    }
    for (const auto& [name, page] : Pages())
        EXPECT_TRUE(reached.contains(name)) << name << " has no link leading to it";
}

std::vector<ScriptExample> AllExamples() {
    std::vector<ScriptExample> all;
    for (const auto& name : PageNames())
        for (const auto& example : ReadPage(name).examples)
            all.push_back(example);
    return all;
}

// The code as the manager's editor hands it over: lines joined by CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    // Expects plain LF line ends: "a\nb" becomes "a\r\nb", but an existing CR LF would get a
    // second CR.
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A call of an annotated procedure with a value of each parameter's type, in
// the form the service runs it.
std::string SampleCall(const std::string& language, const clsProcedure& procedure,
                       const clsAnnotationCatalogue& catalogue, const std::string& file) {
    std::vector<std::string> arguments;
    for (const auto& parameter : procedure.Parameters) {
        // Built-in type names are compared in lower case, so "Boolean" and "boolean" are the same.
        // The enumeration lookup further down uses the name as written.
        const QString type = QString::fromStdString(parameter->ParamType).toLower();
        if (type == "boolean") {
            arguments.push_back("true");
        } else if (type == "numeric" || type == "integer" || type == "long" || type == "byte" ||
                   type == "num") {
            arguments.push_back("1");
        } else if (type == "string") {
            arguments.push_back("\"A line from the help example\"");
        } else if (type == "browse") {
            arguments.push_back("\"" + file + "\"");
        } else {
            const auto* enumerator = catalogue.Enumerators().Item(parameter->ParamType);
            // An empty result means that no value could be made for the parameter; the caller
            // asserts on it. The check for an empty enumeration has to come before a value is
            // taken.
            if (enumerator == nullptr || enumerator->EnumValues.Empty()) return {};
            arguments.push_back(enumerator->EnumValues.Item(1)->EnumValue);
        }
    }
    std::string list;
    for (const auto& argument : arguments)
        list += (list.empty() ? "" : ", ") + argument;
    // For values 1 and true, JScript gets "Name(1, true);" and the other language "Name 1, true",
    // since a VBScript statement call with several arguments takes no parentheses.
    return language == "JScript" ? procedure.ProcedureName + "(" + list + ");"
                                 : procedure.ProcedureName + " " + list;
}

class ScriptExampleTest : public testing::TestWithParam<ScriptExample> {
protected:
    // GoogleTest creates a new fixture for each test, so procedures and enumerations of one
    // example cannot leak into the next.
    clsAnnotationCatalogue catalogue;
};

// The index counts through all examples from 0 and keeps names unique when a page has several in
// one language. The third example, on "a-b.htm" in JScript, becomes "a_b_JScript_2".
std::string ExampleName(const testing::TestParamInfo<ScriptExample>& example) {
    std::string page = example.param.page.substr(0, example.param.page.find('.'));
    std::replace(page.begin(), page.end(), '-', '_');
    return page + "_" + example.param.language + "_" + std::to_string(example.index);
}

INSTANTIATE_TEST_SUITE_P(EveryExample, ScriptExampleTest, testing::ValuesIn(AllExamples()),
                         ExampleName);

TEST_P(ScriptExampleTest, AnnotationsParseAndEveryProcedureRuns) {
    const ScriptExample& example = GetParam();
    const std::string code = WithCrLf(example.text);
    // Parsing fills the catalogue that the loop below walks and SampleCall searches, so nothing
    // after it makes sense if it fails.
    ASSERT_EQ(ParseScript(example.language, code, catalogue), 0) << example.text;
    ASSERT_FALSE(catalogue.Procedures().Empty()) << "an example without an annotated procedure";

    // One engine serves the whole example: the language is set first, the code is added once, and
    // the procedures are then called in turn, sharing the script's global state.
    clsScriptControl script{ScriptHost{}};
    ASSERT_TRUE(script.SetLanguage(example.language));
    ASSERT_TRUE(script.AddCode(code)) << script.Error().description;

    // The folder is removed with its contents when the test ends, so files written by the examples
    // do not stay behind.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& procedure : catalogue.Procedures()) {
        // Each procedure gets the same path, so a later one may find the file an earlier one
        // wrote.
        const std::string file = folder.filePath("out.txt").toStdString();
        const std::string call = SampleCall(example.language, *procedure, catalogue, file);
        SCOPED_TRACE(call);
        ASSERT_NE(call, "") << "a parameter type names no declared enumeration";
        EXPECT_TRUE(script.ExecuteStatement(call))
            << script.Error().number << " " << script.Error().description << " at line "
            << script.Error().line;
    }
}

} // namespace
} // namespace cronsage
