/*
 * Runs the two-page dialog that creates or edits an operation. The constructor builds both pages
 * and fills the procedure list; for an edit, LoadOperation then reads the stored operation into
 * the pages. Next and Back move through ShowPage, which keeps page_, the stacked widget and the
 * buttons in step. On the last page Next calls SaveOperation, which gathers the widgets' values
 * with PageValues, has OperationRows check them, writes the record, messages the service and
 * closes. EditID must be set before loading, and after a save it holds the id that was written.
 */
#include "manager/wizard/frmWizard.h"

#include "manager/modIcons.h"
#include "manager/modModal.h"
#include "manager/wizard/frmEditParam.h"
#include "manager/wizard/usrWizOperation.h"
#include "manager/wizard/usrWizRunChoices.h"
#include "manager/wizard/usrWizTimer.h"
#include "operations/modOperationDraft.h"
#include "operations/modScript.h"
#include "operations/modWizardStore.h"
#include "shared/MessageVocabulary.h"
#include "shared/modMessageBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace cronsage {

namespace {

constexpr const char* kNext = "&Next >";
constexpr const char* kFinish = "&Finish";

QFrame* EtchedLine(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton* Button(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

// The database, catalogue and clock are held by reference, so they must outlive the wizard. The
// messenger is the wizard's own copy and may be empty.
frmWizard::frmWizard(clsDBConnection& db, const clsAnnotationCatalogue& catalogue,
                     ServiceMessenger sendMessage, const Clock& clock, QWidget* parent)
    : QDialog(parent), db_(db), catalogue_(catalogue), clock_(clock),
      sendMessage_(std::move(sendMessage)) {
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("Operation"));
    // CustomizeWindowHint turns off the default title bar buttons, so only the title and the close
    // box remain. The close box ends in reject() and so asks first.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // At 15 twips to the pixel, 6975 / 15 = 465 and 4560 / 15 = 304.
    setMinimumSize(465, 304); // 6975 by 4560 twips

    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    picWizard_ = new QLabel(this);
    picWizard_->setObjectName(QStringLiteral("picWizard"));
    picWizard_->setPixmap(AppIcon().pixmap(64, 64));
    picWizard_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picWizard_->setFixedWidth(84);
    picWizard_->setAutoFillBackground(true);
    picWizard_->setBackgroundRole(QPalette::Base);
    picWizard_->setContentsMargins(0, 12, 0, 0);
    body->addWidget(picWizard_);
    body->addWidget(EtchedLine(QFrame::VLine, this));
    operationPage_ = new usrWizOperation(catalogue, this);
    schedulePage_ = new usrWizTimer(clock, this);
    // One place for both pages, sized for the larger one, in WizardPage order.
    pages_ = new QStackedWidget(this);
    // ShowPage uses the enum value as the stack index, Operation 0 and Schedule 1, so a new page
    // must be added at the same position here and in WizardPage.
    pages_->addWidget(operationPage_);
    pages_->addWidget(schedulePage_);
    body->addWidget(pages_, 1);
    outer->addLayout(body, 1);
    outer->addWidget(EtchedLine(QFrame::HLine, this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdBack_ = Button("< &Back", "cmdBack", this);
    cmdNext_ = Button(kNext, "cmdNext", this);
    cmdCancel_ = Button("&Cancel", "cmdCancel", this);
    cmdNext_->setDefault(true);
    for (QPushButton* button : {cmdBack_, cmdNext_, cmdCancel_})
        buttons->addWidget(button);
    outer->addLayout(buttons);
    connect(cmdNext_, &QPushButton::clicked, this, &frmWizard::Next);
    connect(cmdBack_, &QPushButton::clicked, this, &frmWizard::Back);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmWizard::reject);

    // The page only asks for an edit; the wizard opens the editor, as the modal dialog's parent,
    // and writes the result back to the row.
    connect(operationPage_, &usrWizOperation::EditRequested, this,
            &frmWizard::EditSelectedParameter);
    // The procedure box must be filled before LoadOperation runs, because SetProcedure looks for
    // the name among its entries.
    operationPage_->InitializeProcedures();
    ShowPage(kFirstWizardPage);
}

// Switches pages without checking anything; callers run CheckPage first where it matters. The
// widgets keep their values, so going back and forth loses nothing.
void frmWizard::ShowPage(WizardPage page) {
    page_ = page;
    pages_->setCurrentIndex(static_cast<int>(page));
    cmdNext_->setEnabled(true);
    cmdBack_->setEnabled(page != kFirstWizardPage);
    cmdNext_->setText(QString::fromLatin1(page == kLastWizardPage ? kFinish : kNext));
    if (page == WizardPage::Schedule) {
        schedulePage_->RefreshPreview();
        // The schedule page with its run choices is the taller one.
        resize(size().expandedTo(sizeHint()));
    }
}

bool frmWizard::CheckPage(WizardPage page) {
    // The rest is checked at Finish, where the wizard's and cronsagectl's
    // rules meet; a procedure that is gone is said before the schedule.
    if (page == WizardPage::Operation && !operationPage_->MissingProcedure().empty())
        return Refuse(operationPage_->MissingProcedureText());
    return true;
}

void frmWizard::Next() {
    // One button serves as Next and Finish; the current page decides which, not the label.
    if (page_ == kLastWizardPage) {
        SaveOperation();
        return;
    }
    if (!CheckPage(page_)) return;
    // The last page has returned above, so adding one stays inside WizardPage: Operation 0 becomes
    // Schedule 1.
    ShowPage(static_cast<WizardPage>(static_cast<int>(page_) + 1));
}

void frmWizard::Back() {
    if (page_ == kFirstWizardPage) return;
    ShowPage(static_cast<WizardPage>(static_cast<int>(page_) - 1));
}

void frmWizard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once, for instance after being minimized. Focus and
    // selection are set just the first time, so later shows leave the user's place alone.
    if (opened_) return;
    opened_ = true;
    operationPage_->FocusName();
}

void frmWizard::reject() {
    // Any answer but Yes leaves the wizard open with its values. closingByCode_ skips the question
    // once the operation has been saved.
    if (!closingByCode_ &&
        MsgBox("Are you sure you want to cancel?", "Cancel", vbYesNo, vbQuestion) != vbYes)
        return;
    QDialog::reject();
}

// The constant false lets a check show its reason and fail in a single return statement.
bool frmWizard::Refuse(const std::string& text) {
    MsgBox(text, "Operation", vbOKOnly, vbInformation);
    return false;
}

// Parameters are collected in row order, so a paramIndex reported by the check leads straight back
// to its row in the list.
OperationDraft frmWizard::PageValues() const {
    OperationDraft draft;
    draft.name = operationPage_->Description().toStdString();
    draft.procName = operationPage_->Procedure();
    const QTreeWidget* list = operationPage_->Parameters();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem& row = *list->topLevelItem(i);
        // The name comes from the item data, since column 0 holds display text. The kept value
        // travels beside the shown one, so a stored value can be told from one typed or chosen
        // later.
        draft.params.push_back(
            {row.data(0, usrWizOperation::kParamNameRole).toString().toStdString(),
             usrWizOperation::RowValue(row).toStdString(), usrWizOperation::KeptValue(row)});
    }
    draft.enabled = schedulePage_->Enabled();
    draft.scheduleType = schedulePage_->ScheduleType();
    draft.incrementType = schedulePage_->IncrementType();
    draft.interval = schedulePage_->IncrementInterval();
    draft.executeDate = schedulePage_->ExecuteDate().toStdString();
    draft.executeTime = schedulePage_->ExecuteTime().toStdString();
    draft.calendar = schedulePage_->Calendar().toStdString();
    const usrWizRunChoices& choices = schedulePage_->RunChoices();
    draft.missedRuns = choices.MissedRuns();
    draft.retryCount = choices.RetryCount();
    draft.retryDelayMinutes = choices.RetryDelayMinutes();
    return draft;
}

bool frmWizard::SaveOperation() {
    // Checked again because SaveOperation is public and can be called without passing through
    // Next. The refusal is shown first, then the page where it can be put right.
    if (!CheckPage(WizardPage::Operation)) {
        ShowPage(WizardPage::Operation);
        return false;
    }
    // Everything is checked and resolved before anything is written, by the
    // rules cronsagectl applies too.
    const FinishRows rows = OperationRows(PageValues(), clock_.Now(), QTimeZone::systemTimeZone(),
                                          catalogue_.Procedures(), catalogue_.Enumerators());
    // No record means the check refused. An index of 0 or more names the parameter at fault: its
    // page is shown and its row made current before the message, so Edit acts on it afterwards. A
    // negative index leaves the page as it is.
    if (!rows.check.record) {
        if (rows.check.paramIndex >= 0) {
            ShowPage(WizardPage::Operation);
            QTreeWidget* list = operationPage_->Parameters();
            list->setCurrentItem(list->topLevelItem(rows.check.paramIndex));
        }
        return Refuse(rows.check.error);
    }
    // A set moment that has passed would be saved to never run: asked first.
    if (!rows.passedMoment.empty() &&
        MsgBox(rows.passedMoment + "\r\n\r\nSave the operation anyway?", "Operation",
               vbYesNo | vbDefaultButton2, vbQuestion) != vbYes)
        return false;

    const SaveResult result = SaveOperationRecord(db_, EditID, *rows.check.record);
    // On failure EditID and saved_ stay unchanged and the wizard stays open, so Finish can be
    // pressed again.
    if (!result.error.empty()) {
        MsgBox("The operation could not be saved: " + result.error + ".", "Operation", vbOKOnly,
               vbExclamation);
        return false;
    }
    EditID = result.id;
    saved_ = true;
    // Sent only after the write has succeeded, and with the id from the result, since a new
    // operation had none before. An empty std::function would throw when called, hence the test.
    if (sendMessage_)
        sendMessage_(std::string(kVerbUpdateOperation) + ":" + std::to_string(result.id));
    closingByCode_ = true;
    accept();
    return true;
}

// Fills the pages in a fixed order: SetProcedure builds the parameter rows, so it must come before
// the values, which would otherwise be cleared with the old rows. An empty result means success.
std::string frmWizard::LoadOperation() {
    const LoadedOperation loaded = LoadOperationRecord(db_, EditID);
    if (!loaded.error.empty()) return loaded.error;
    const OperationRow& row = loaded.row;
    operationPage_->SetDescription(QString::fromStdString(row.name));
    operationPage_->SetProcedure(row.procName);
    // A missing enabled flag loads as disabled. A missing calendar, schedule type or increment
    // type leaves the page's own setting in place.
    schedulePage_->SetEnabled(row.enabled.value_or(false));
    if (!row.calendar.empty()) schedulePage_->SetCalendar(QString::fromStdString(row.calendar));
    if (row.scheduleType) schedulePage_->SetScheduleType(static_cast<int>(*row.scheduleType));
    schedulePage_->SetExecuteDate(QString::fromStdString(row.executeDate));
    schedulePage_->SetExecuteTime(QString::fromStdString(row.executeTime));
    if (row.incrementType) schedulePage_->SetIncrementType(static_cast<int>(*row.incrementType));
    // The range test makes the narrowing cast exact: 2147483647 is taken, while 2147483648, zero
    // and negative values leave the page's interval alone.
    if (row.incrementInterval > 0 && row.incrementInterval <= INT32_MAX)
        schedulePage_->SetIncrementInterval(static_cast<std::int32_t>(row.incrementInterval));
    schedulePage_->RunChoices().SetMissedRuns(row.missedRuns);
    schedulePage_->RunChoices().SetRetryCount(row.retryCount);
    schedulePage_->RunChoices().SetRetryDelayMinutes(row.retryDelayMinutes);

    // Values of a procedure the script no longer declares have no rows: the
    // page says so, and they go only when another procedure is chosen.
    if (!operationPage_->MissingProcedure().empty()) return {};
    QTreeWidget* list = operationPage_->Parameters();
    const clsProcedure* procedure = catalogue_.Procedures().Item(operationPage_->Procedure());
    for (const LoadedParam& param : loaded.params) {
        // Stored parameter numbers start at 1 and rows at 0, so parameter 1 goes to row 0. With
        // three rows, numbers 0 and 4 both give no item and end the load below.
        QTreeWidgetItem* item = param.paramNum >= 1 && param.paramNum <= list->topLevelItemCount()
                                    ? list->topLevelItem(static_cast<int>(param.paramNum - 1))
                                    : nullptr;
        // Saving would drop a value that has no row: refuse to edit instead.
        if (item == nullptr)
            return "parameter " + std::to_string(param.paramNum) +
                   " is not declared for the procedure " + DisplayName(row.procName);
        switch (param.type) {
        case ParamType::Boolean:
            usrWizOperation::SetRowValue(*item,
                                         QString::fromStdString(BooleanShownValue(param.value)));
            break;
        case ParamType::Number:
        case ParamType::Text:
            usrWizOperation::SetRowValue(*item, QString::fromStdString(param.value));
            break;
        case ParamType::EnumMember: {
            // The enumeration is found in two steps, from the row's written name to the declared
            // parameter and from its type to the enumerator. If either is missing, EnumShownValue
            // gets a null enumerator.
            const std::string paramName =
                item->data(0, usrWizOperation::kParamNameRole).toString().toStdString();
            const clsParameter* parameter =
                procedure != nullptr ? procedure->Parameters.Item(paramName) : nullptr;
            const clsEnumerator* enumerator =
                parameter != nullptr ? catalogue_.Enumerators().Item(parameter->ParamType)
                                     : nullptr;
            const EnumShown shown = EnumShownValue(enumerator, param.value);
            // A value returned as kept is stored on the row unchanged, so that PageValues can hand
            // it back as it was loaded.
            if (shown.kept)
                usrWizOperation::KeepValue(*item, *shown.kept);
            else
                usrWizOperation::SetRowValue(*item, QString::fromStdString(shown.shown));
            break;
        }
        }
    }
    return {};
}

void frmWizard::EditSelectedParameter() {
    QTreeWidget* list = operationPage_->Parameters();
    const auto selected = list->selectedItems();
    if (selected.isEmpty()) {
        MsgBox("Please select a parameter to edit.", "Edit Parameter", vbOKOnly, vbInformation);
        return;
    }
    QTreeWidgetItem& row = *selected.front();
    frmEditParam editor(catalogue_, this);
    editor.EditParameter(operationPage_->Procedure(),
                         row.data(0, usrWizOperation::kParamNameRole).toString().toStdString(),
                         usrWizOperation::RowValue(row));
    // Cancel leaves the row untouched. OK goes through SetRowValue, which also drops a kept value,
    // even if the text is the same.
    if (RunModal(editor) == QDialog::Accepted) usrWizOperation::SetRowValue(row, editor.Value());
}

void RunNewOperationWizard(clsDBConnection& db, const clsAnnotationCatalogue& catalogue,
                           const ServiceMessenger& sendMessage, QWidget* owner,
                           const Clock& clock) {
    frmWizard wizard(db, catalogue, sendMessage, clock, owner);
    wizard.setWindowTitle(QStringLiteral("New Operation"));
    wizard.operationPage_->SetDescription(QStringLiteral("New Operation"));
    // Id 0 stands for an operation not yet stored. The name set above is selected when the wizard
    // opens, so typing replaces it.
    wizard.EditID = 0;
    RunModal(wizard);
}

void RunEditOperationWizard(clsDBConnection& db, const clsAnnotationCatalogue& catalogue,
                            const ServiceMessenger& sendMessage, std::int64_t id, QWidget* owner,
                            const Clock& clock) {
    // Prepared afresh and discarded on every way out, a failed load included.
    auto wizard = std::make_unique<frmWizard>(db, catalogue, sendMessage, clock, owner);
    wizard->setWindowTitle(QStringLiteral("Edit Operation"));
    wizard->EditID = id;
    const std::string why = wizard->LoadOperation();
    if (!why.empty()) {
        wizard.reset();
        MsgBox("There was an error loading the operation.\n\n" + why + ".", "Edit Operation",
               vbOKOnly, vbExclamation);
        return;
    }
    RunModal(*wizard);
}

} // namespace cronsage
