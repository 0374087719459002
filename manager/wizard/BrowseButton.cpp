/*
 * Asks a replaceable chooser for a file on each click and emits its answer; until SetChooser is
 * called that is Qt's open dialog.
 */
#include "manager/wizard/BrowseButton.h"

#include <QFileDialog>
#include <QStringList>

namespace cronsage {

namespace {

QString ChooseWithDialog(QWidget* parent, const QString& title, const QString& filter,
                         int filterIndex) {
    const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    // Filter indexes count from 1: with two filters, 2 preselects the second, while 0 or 3
    // preselects none.
    QString selected =
        filterIndex > 0 && filterIndex <= filters.size() ? filters.at(filterIndex - 1) : QString();
    return QFileDialog::getOpenFileName(parent, title, QString(), filter, &selected);
}

} // namespace

BrowseButton::BrowseButton(QWidget* parent) : QToolButton(parent), chooser_(ChooseWithDialog) {
    setText(QStringLiteral("..."));
    setToolTip(BrowseTitle);
    setAccessibleName(BrowseTitle);
    connect(this, &QToolButton::clicked, this, &BrowseButton::Browse);
}

void BrowseButton::Browse() {
    const QString chosen = chooser_(this, BrowseTitle, FileFilter, FileFilterIndex);
    // Emitted after a cancel too, with an empty name, so receivers have to check for that.
    Q_EMIT FileChosen(chosen);
}

} // namespace cronsage
