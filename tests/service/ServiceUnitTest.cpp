// The unit file the installer writes: which lines an account, a unit scope
// and odd texts give.
#include "service/modServiceUnit.h"
#include "tests/support/RowName.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cronsage {
namespace {

// Each row feeds one ServiceUnit to ServiceUnitText and searches the returned text for substrings,
// so it pins the line it names and leaves the rest of the unit free to change. The rows reach the
// single test body through the parameterized fixture. A row without an expected line stands for a
// refusal, and a row may also name text whose presence would be wrong, such as a User= line for
// root.
struct UnitCase {
    const char* what;
    ServiceUnit unit;
    const char* has;   // a line the text holds; nullptr: the text is empty
    const char* lacks; // text it must not hold; nullptr: nothing
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of UnitCase.
void PrintTo(const UnitCase& row, std::ostream* os) {
    *os << row.what;
}

class ServiceUnitTextTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(ServiceUnitTextTest, Lines) {
    const UnitCase& c = GetParam();
    const std::string text = ServiceUnitText(c.unit);
    // A refusal must give exactly the empty string. The return also keeps the null pointer away
    // from find below, which needs a real C string.
    if (c.has == nullptr) {
        EXPECT_EQ(text, "");
        return;
    }
    EXPECT_NE(text.find(c.has), std::string::npos) << text;
    if (c.lacks != nullptr) {
        EXPECT_EQ(text.find(c.lacks), std::string::npos) << text;
    }
}

// Where an expected text starts and ends with a line break, it matches a whole line:
// "\nUser=svc\n" would not accept User=svc2. In the description row \r and \n each become one
// space, hence two spaces before "of it.", and % is doubled because systemd expands specifiers
// after a single one.
INSTANTIATE_TEST_SUITE_P(
    Units, ServiceUnitTextTest,
    ::testing::Values(UnitCase{"line break in the path is refused",
                               {"d", "x", ".\\LocalSystem", "/a\nb/CronsageSvc", true},
                               nullptr,
                               nullptr},
                      UnitCase{"named account runs as that user",
                               {"d", "x", ".\\svc", "/a/CronsageSvc", true},
                               "\nUser=svc\n",
                               nullptr},
                      UnitCase{"LocalSystem runs as root",
                               {"d", "x", ".\\LocalSystem", "/a/CronsageSvc", true},
                               "WantedBy=multi-user.target\n",
                               "User="},
                      UnitCase{"root runs as root",
                               {"d", "x", "root", "/a/CronsageSvc", true},
                               "[Service]\n",
                               "User="},
                      UnitCase{"user unit takes no account, default target",
                               {"d", "x", ".\\svc", "/a/CronsageSvc", false},
                               "WantedBy=default.target\n",
                               "User="},
                      UnitCase{"account with a space is left out",
                               {"d", "x", ".\\some one", "/a/CronsageSvc", true},
                               "ExecStart=\"/a/CronsageSvc\"\n",
                               "User="},
                      UnitCase{"description on one line with percent doubled",
                               {"Cronsage Operations", "Runs 100%\r\nof it.", ".\\LocalSystem",
                                "/a/CronsageSvc", true},
                               "\nDescription=Cronsage Operations: Runs 100%%  of it.\n",
                               nullptr},
                      UnitCase{
                          "path quoted for systemd",
                          {"d", "x", ".\\LocalSystem", "/a b/$HOME/100%/\"q\"\\/CronsageSvc", true},
                          "\nExecStart=\"/a b/$$HOME/100%%/\\\"q\\\"\\\\/CronsageSvc\"\n",
                          nullptr}),
    RowNameOfWhat());

} // namespace
} // namespace cronsage
