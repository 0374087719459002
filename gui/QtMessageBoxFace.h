#pragma once

// Message boxes as Qt dialogs, for a utility run with a display and no terminal.

#include "shared/modMessageBox.h"

namespace cronsage {

class QtMessageBoxFace final : public MessageBoxFace {
public:
    int Show(const MessageBoxRequest& box) override;
};

} // namespace cronsage
