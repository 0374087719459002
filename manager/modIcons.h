#pragma once

// The manager's own images, compiled in from manager/icons/: the toolbar
// buttons (normal, and hot under the mouse), the list rows and the program.

#include <QIcon>
#include <QString>

namespace cronsage {

// The toolbar image of key ("up", "servicepause", "servicestop", "servicestart",
// "delete", "down", "edit", "open", "runall", "runselected", "save", "stop",
// "add", "lt") at 16 and 32 px; the hot image is the QIcon::Active mode. An
// unknown key gives a null icon.
QIcon ToolbarIcon(const QString& key);

// The image of each row of the operation list.
QIcon ItemIcon();

// The program's window and desktop icon.
QIcon AppIcon();

} // namespace cronsage
