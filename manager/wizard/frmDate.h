#pragma once

// The date picker: a month calendar with OK and Cancel. It is hidden, not
// destroyed, when it closes, so the calendar stays where the user left it.
// Its controls, by object name: "calDate", "cmdOK", "cmdCancel".

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

namespace cronsage {

class frmDate : public QDialog {
    Q_OBJECT

public:
    explicit frmDate(QWidget* parent = nullptr);

    bool IsOk() const { return isOk_; }
    QDate SelectedDate() const;
    void SetSelectedDate(const QDate& date);

    void done(int result) override;

private:
    QCalendarWidget* calDate_ = nullptr;
    QPushButton* cmdOK_ = nullptr;     // "&OK", the default button
    QPushButton* cmdCancel_ = nullptr; // "&Cancel"
    bool isOk_ = false;
};

} // namespace cronsage
