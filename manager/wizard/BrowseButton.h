#pragma once

// A small square button that lets the user pick a file and reports the
// chosen name. The file chooser behind it is replaceable, so tests choose
// without a file dialog.

#include <QString>
#include <QToolButton>
#include <functional>

namespace cronsage {

class BrowseButton : public QToolButton {
    Q_OBJECT

public:
    // Asks for a file: parent, title, filter, filter index; "" when cancelled.
    using Chooser = std::function<QString(QWidget*, const QString&, const QString&, int)>;

    explicit BrowseButton(QWidget* parent = nullptr);

    QString BrowseTitle = QStringLiteral("Browse for File");
    int BrowseAction = 0; // 0: choose a file to open
    QString FileFilter;
    int FileFilterIndex = 0;

    void SetChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    // What a click does: ask, then report.
    void Browse();

Q_SIGNALS:
    void FileChosen(const QString& fileName);

private:
    Chooser chooser_;
};

} // namespace cronsage
