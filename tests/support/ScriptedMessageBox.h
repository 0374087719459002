#pragma once

// A message-box face for tests: records every box and answers from a queue
// (the default button once the queue is empty), so no test waits on a dialog.

#include "shared/modMessageBox.h"

#include <deque>
#include <memory>
#include <vector>

namespace cronsage {

class ScriptedMessageBox final : public MessageBoxFace {
public:
    int Show(const MessageBoxRequest& box) override;

    std::vector<MessageBoxRequest> boxes; // in the order shown
    std::deque<int> answers;              // taken front first
};

// Installs a scripted face for the lifetime of the guard, then puts back the
// face that was there before.
class ScopedScriptedMessageBox {
public:
    ScopedScriptedMessageBox();
    ~ScopedScriptedMessageBox();
    ScopedScriptedMessageBox(const ScopedScriptedMessageBox&) = delete;
    ScopedScriptedMessageBox& operator=(const ScopedScriptedMessageBox&) = delete;

    ScriptedMessageBox& operator*() { return *face_; }
    ScriptedMessageBox* operator->() { return face_.get(); }

private:
    std::shared_ptr<ScriptedMessageBox> face_;
    std::shared_ptr<MessageBoxFace> previous_;
};

} // namespace cronsage
