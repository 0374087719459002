// One main for every widget test. The platform is offscreen whatever the
// environment says, so tests never open windows on a desktop and behave the
// same everywhere; "-platform xcb" on the command line shows them. User
// settings go to Qt's test folders.
#include "tests/support/GuiTestMain.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>

namespace cronsage {

namespace {
std::shared_ptr<ScriptedMessageBox> gSessionBox;
} // namespace

ScriptedMessageBox& SessionMessageBox() {
    return *gSessionBox;
}

} // namespace cronsage

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // What a window keeps in the user's settings goes to Qt's test folders,
    // never into the settings of the person running the tests.
    QStandardPaths::setTestModeEnabled(true);
    cronsage::gSessionBox = std::make_shared<cronsage::ScriptedMessageBox>();
    cronsage::SetMessageBoxFace(cronsage::gSessionBox);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    cronsage::SetMessageBoxFace(nullptr);
    return status;
}
