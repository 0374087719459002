#pragma once

// The operation wizard: the operation page, then the schedule page; Finish
// checks everything, writes the operation with its parameters as one unit
// and tells the service.
//
// Its controls are private; tests and the screenshot walk find them by object
// name: the pages "usrWizOperation" and "usrWizTimer", the buttons "cmdNext"
// ("&Next >", "&Finish" on the last page), "cmdBack" and "cmdCancel", the
// picture down the left side "picWizard".

#include "operations/modOperationDraft.h"
#include "shared/Clock.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace cronsage {

class clsAnnotationCatalogue;
class clsDBConnection;
class usrWizOperation;
class usrWizTimer;

// Posts a message to the service (dropped while the service does not run).
using ServiceMessenger = std::function<void(std::string_view)>;

// The main window's entry points; each returns when the wizard has closed.
// Edit shows the load failure itself and then discards the wizard.
// The catalogue is the main window's: the procedures the script declares.
void RunNewOperationWizard(clsDBConnection& db, const clsAnnotationCatalogue& catalogue,
                           const ServiceMessenger& sendMessage, QWidget* owner,
                           const Clock& clock = SystemClock::Instance());
void RunEditOperationWizard(clsDBConnection& db, const clsAnnotationCatalogue& catalogue,
                            const ServiceMessenger& sendMessage, std::int64_t id, QWidget* owner,
                            const Clock& clock = SystemClock::Instance());

// The wizard's pages in the order they are shown.
enum class WizardPage { Operation, Schedule };
inline constexpr WizardPage kFirstWizardPage = WizardPage::Operation;
inline constexpr WizardPage kLastWizardPage = WizardPage::Schedule;

class frmWizard : public QDialog {
    Q_OBJECT

public:
    frmWizard(clsDBConnection& db, const clsAnnotationCatalogue& catalogue,
              ServiceMessenger sendMessage, const Clock& clock = SystemClock::Instance(),
              QWidget* parent = nullptr);

    std::int64_t EditID = 0;

    WizardPage CurrentPage() const { return page_; }

    // Reads the operation EditID into both pages; why it could not, or "".
    std::string LoadOperation();
    // Checks, then writes; true when saved (the wizard then closes).
    bool SaveOperation();
    // Whether Finish saved the operation.
    bool Saved() const { return saved_; }

    // What the pages hold, as Finish reads them.
    OperationDraft PageValues() const;

    // Cancel, Escape and the close box ask first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend void RunNewOperationWizard(clsDBConnection&, const clsAnnotationCatalogue&,
                                      const ServiceMessenger&, QWidget*, const Clock&);

    void Next();
    void Back();
    void ShowPage(WizardPage page);
    // Whether the page may be left forward; says why not.
    bool CheckPage(WizardPage page);
    // Edits the selected parameter row in the parameter editor.
    void EditSelectedParameter();
    // Shows the text (title "Operation", information icon); returns false.
    bool Refuse(const std::string& text);

    clsDBConnection& db_;
    const clsAnnotationCatalogue& catalogue_;
    const Clock& clock_;
    ServiceMessenger sendMessage_;
    QLabel* picWizard_ = nullptr;
    usrWizOperation* operationPage_ = nullptr;
    usrWizTimer* schedulePage_ = nullptr;
    QStackedWidget* pages_ = nullptr; // in WizardPage order
    QPushButton* cmdNext_ = nullptr;
    QPushButton* cmdBack_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    WizardPage page_ = kFirstWizardPage;
    bool saved_ = false;
    bool closingByCode_ = false;
    bool opened_ = false;
};

} // namespace cronsage
