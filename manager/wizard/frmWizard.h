#pragma once

// The operation wizard: the operation page, then the schedule page; Finish
// checks everything, writes the operation with its parameters as one unit
// and tells the service.

#include "manager/wizard/usrWizOperation.h"
#include "manager/wizard/usrWizTimer.h"
#include "shared/Clock.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace cronsage {

class clsDBConnection;

// Posts a message to the service (dropped while the service does not run).
using ServiceMessenger = std::function<void(std::string_view)>;

class frmWizard : public QDialog {
    Q_OBJECT

public:
    frmWizard(clsDBConnection& db, ServiceMessenger sendMessage,
              const Clock& clock = SystemClock::Instance(), QWidget* parent = nullptr);

    std::int64_t EditID = 0;
    // index 0 "&Next >" / "&Finish", 1 "< &Back", 2 "&Cancel"
    std::array<QPushButton*, 3> Command1{};
    usrWizOperation* usrWizOperation1 = nullptr;
    usrWizTimer* usrWizTimer1 = nullptr;
    QLabel* Picture1 = nullptr;

    // "usrwizoperation" or "usrwiztimer".
    QString ShowingPage() const;
    void Command1_Click(int index);

    // Reads the operation EditID into both pages; why it could not, or "".
    std::string LoadOperation();
    // Checks, then writes; true when saved (the wizard then closes).
    bool SaveOperation();
    // Whether Finish saved the operation.
    bool Saved() const { return saved_; }

    // Edits the selected parameter row in the parameter editor.
    void EditSelectedParameter();

    // Cancel, Escape and the close box ask first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowOperationPage();
    void ShowSchedulePage();
    // Shows the text (title "Operation", information icon); returns false.
    bool Refuse(const std::string& text);

    clsDBConnection& db_;
    QStackedWidget* pages_ = nullptr;
    ServiceMessenger sendMessage_;
    bool saved_ = false;
    bool closingByCode_ = false;
    bool opened_ = false;
};

// The main window's entry points; each returns when the wizard has closed.
// Edit shows the load failure itself and then discards the wizard.
void RunNewOperationWizard(clsDBConnection& db, const ServiceMessenger& sendMessage, QWidget* owner,
                           const Clock& clock = SystemClock::Instance());
void RunEditOperationWizard(clsDBConnection& db, const ServiceMessenger& sendMessage,
                            std::int64_t id, QWidget* owner,
                            const Clock& clock = SystemClock::Instance());

} // namespace cronsage
