#include "manager/modIcons.h"

#include <QFile>
#include <QStringList>

// A resource compiled into a static library is only linked in when something
// refers to it; this reference does.
static void InitIconResources() {
    Q_INIT_RESOURCE(icons);
}

namespace cronsage {

namespace {

const QStringList& ToolbarKeys() {
    static const QStringList keys{
        "up",   "servicepause", "servicestop", "servicestart", "delete", "down", "edit",
        "open", "runall",       "runselected", "save",         "stop",   "add",  "lt"};
    return keys;
}

// Adds the 16 and 32 px images named name to icon in mode.
void AddSizes(QIcon& icon, const QString& name, QIcon::Mode mode) {
    for (const int size : {16, 32}) {
        const QString path = QStringLiteral(":/manager/icons/%1/%2.png").arg(size).arg(name);
        if (QFile::exists(path)) icon.addFile(path, QSize(size, size), mode);
    }
}

QIcon Load(const QString& name, const QString& hotName = QString()) {
    static const bool initialised = [] {
        InitIconResources();
        return true;
    }();
    (void)initialised;
    QIcon icon;
    AddSizes(icon, name, QIcon::Normal);
    if (!hotName.isEmpty()) AddSizes(icon, hotName, QIcon::Active);
    return icon;
}

} // namespace

QIcon ToolbarIcon(const QString& key) {
    if (!ToolbarKeys().contains(key)) return QIcon();
    return Load(key, key + QStringLiteral("-hot"));
}

QIcon ItemIcon() {
    return Load(QStringLiteral("item"));
}

QIcon AppIcon() {
    QIcon icon = Load(QStringLiteral("cronsage"));
    for (const int size : {48, 64, 128, 256}) {
        const QString path = QStringLiteral(":/manager/icons/%1/cronsage.png").arg(size);
        if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
    }
    return icon;
}

} // namespace cronsage
