#include "manager/wizard/frmDate.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace cronsage {

frmDate::frmDate(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Select Date"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    MonthView1 = new QCalendarWidget(this);
    MonthView1->setGridVisible(true);
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(MonthView1);

    auto* buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    cmdCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cmdOK->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A date picked moves on to OK; it does not close the dialog.
    connect(MonthView1, &QCalendarWidget::clicked, this, [this] { cmdOK->setFocus(); });
    connect(MonthView1, &QCalendarWidget::activated, this, [this] { cmdOK->setFocus(); });
    setFixedSize(sizeHint().expandedTo(QSize(186, 209)));
}

QDate frmDate::SelectedDate() const {
    return MonthView1->selectedDate();
}

void frmDate::SetSelectedDate(const QDate& date) {
    MonthView1->setSelectedDate(date);
    MonthView1->setCurrentPage(date.year(), date.month());
}

void frmDate::done(int result) {
    // Every way out (OK, Cancel, Escape, the window system) only hides.
    isOk_ = result == QDialog::Accepted;
    QDialog::done(result);
}

} // namespace cronsage
