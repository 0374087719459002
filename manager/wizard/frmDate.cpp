/*
 * Lets the user pick a date from a month calendar. A caller sets a date, runs the dialog, then
 * reads IsOk and SelectedDate. Both can still be read after closing, and IsOk keeps its last
 * answer until the dialog closes again.
 */
#include "manager/wizard/frmDate.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace cronsage {

frmDate::frmDate(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDate"));
    setWindowTitle(QStringLiteral("Select Date"));
    // CustomizeWindowHint drops the default title bar buttons, so the bar has a title but no close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    calDate_ = new QCalendarWidget(this);
    calDate_->setObjectName(QStringLiteral("calDate"));
    calDate_->setGridVisible(true);
    calDate_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calDate_);

    auto* buttons = new QDialogButtonBox(this);
    cmdOK_ = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel_ = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK_->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A date picked moves on to OK; it does not close the dialog.
    connect(calDate_, &QCalendarWidget::clicked, this, [this] { cmdOK_->setFocus(); });
    // Sent on Enter or a double-click in the calendar.
    connect(calDate_, &QCalendarWidget::activated, this, [this] { cmdOK_->setFocus(); });
    // Comes last, because the size hint depends on the widgets added above.
    setFixedSize(sizeHint().expandedTo(QSize(186, 209)));
}

QDate frmDate::SelectedDate() const {
    return calDate_->selectedDate();
}

void frmDate::SetSelectedDate(const QDate& date) {
    calDate_->setSelectedDate(date);
    // The user may have leafed to another month without picking a date, so the page is set as
    // well.
    calDate_->setCurrentPage(date.year(), date.month());
}

void frmDate::done(int result) {
    // Every way out (OK, Cancel, Escape, the window system) only hides.
    isOk_ = result == QDialog::Accepted;
    // isOk_ is set before this call because QDialog::done emits the finished, accepted and
    // rejected signals, and their receivers may ask IsOk.
    QDialog::done(result);
}

} // namespace cronsage
