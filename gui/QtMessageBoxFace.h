#pragma once

// Message boxes as Qt dialogs: the face of the manager, and of the utility run
// with a display and no terminal.

#include "shared/modMessageBox.h"

#include <memory>

class QMessageBox;

namespace cronsage {

class QtMessageBoxFace final : public MessageBoxFace {
public:
    int Show(const MessageBoxRequest& box) override;

    // The dialog of a box, parented to the active window and not shown yet.
    // Its texts stay plain: a script's or a database's text never becomes
    // markup. Escape answers Cancel where the box has a Cancel button.
    static std::unique_ptr<QMessageBox> Build(const MessageBoxRequest& box);

    // The answer of the button the dialog was closed with; closed without a
    // button, the box's safe answer.
    static int Answer(const MessageBoxRequest& box, const QMessageBox& dialog);
};

} // namespace cronsage
