// One main for every widget test. The platform is offscreen whatever the
// environment says, so tests never open windows on a desktop and behave the
// same everywhere; "-platform xcb" on the command line shows them.
#include "tests/support/GuiTestMain.h"

#include <QApplication>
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
    cronsage::gSessionBox = std::make_shared<cronsage::ScriptedMessageBox>();
    cronsage::SetMessageBoxFace(cronsage::gSessionBox);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    cronsage::SetMessageBoxFace(nullptr);
    return status;
}
