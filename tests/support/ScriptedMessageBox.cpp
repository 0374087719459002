#include "tests/support/ScriptedMessageBox.h"

namespace cronsage {

int ScriptedMessageBox::Show(const MessageBoxRequest& box) {
    boxes.push_back(box);
    if (answers.empty()) return DefaultAnswer(box);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

ScopedScriptedMessageBox::ScopedScriptedMessageBox()
    : face_(std::make_shared<ScriptedMessageBox>()), previous_(SetMessageBoxFace(face_)) {}

ScopedScriptedMessageBox::~ScopedScriptedMessageBox() {
    SetMessageBoxFace(std::move(previous_));
}

} // namespace cronsage
