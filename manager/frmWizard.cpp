/*
 * Runs the two-page dialog that creates or edits one operation: the first page holds its name,
 * procedure and parameters, the second its schedule. The two functions at the end set EditID, 0
 * for a new operation, and run the dialog modally; for an edit, LoadOperation fills both pages
 * before it is shown. Finish leads to SaveOperation, which gathers both pages into one record,
 * checks it, writes it and then sends the update message. A refused check or a failed write leaves
 * the dialog open with the entries intact.
 */
#include "manager/frmWizard.h"

#include "manager/frmEditParam.h"
#include "manager/modIcons.h"
#include "manager/modModal.h"
#include "manager/modScript.h"
#include "manager/modWizardStore.h"
#include "shared/CalendarEvent.h"
#include "shared/MessageVocabulary.h"
#include "shared/modMessageBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace cronsage {

namespace {

// These captions also carry state: Command1_Click compares the button's text with kFinish to tell
// saving from turning the page. Set them from these constants, or Finish stops saving.
constexpr const char* kNext = "&Next >";
constexpr const char* kFinish = "&Finish";

// The parent widget owns the line and deletes it, so callers keep no pointer.
QFrame* EtchedLine(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

frmWizard::frmWizard(clsDBConnection& db, ServiceMessenger sendMessage, const Clock& clock,
                     QWidget* parent)
    : QDialog(parent), db_(db), sendMessage_(std::move(sendMessage)) {
    setWindowTitle(QStringLiteral("Operation"));
    // CustomizeWindowHint drops the default title bar buttons, so those wanted are named one by
    // one: here the title and the close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // At 15 twips to the pixel, 6975 gives 465 and 4560 gives 304.
    setMinimumSize(465, 304); // 6975 by 4560 twips

    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    Picture1 = new QLabel(this);
    Picture1->setPixmap(AppIcon().pixmap(64, 64));
    Picture1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Picture1->setFixedWidth(84);
    Picture1->setAutoFillBackground(true);
    Picture1->setBackgroundRole(QPalette::Base);
    Picture1->setContentsMargins(0, 12, 0, 0);
    body->addWidget(Picture1);
    body->addWidget(EtchedLine(QFrame::VLine, this));
    usrWizOperation1 = new usrWizOperation(this);
    usrWizTimer1 = new usrWizTimer(clock, this);
    // One place for both pages, sized for the larger one.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(usrWizOperation1);
    pages_->addWidget(usrWizTimer1);
    pages_->setCurrentWidget(usrWizOperation1);
    body->addWidget(pages_, 1);
    outer->addLayout(body, 1);
    outer->addWidget(EtchedLine(QFrame::HLine, this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // The index is the button's meaning in Command1_Click: 0 goes on or finishes, 1 goes back and
    // 2 cancels. It is not the order on screen, which the loop below sets.
    Command1[1] = new QPushButton(QStringLiteral("< &Back"), this);
    Command1[0] = new QPushButton(QString::fromLatin1(kNext), this);
    Command1[2] = new QPushButton(QStringLiteral("&Cancel"), this);
    // Enter in the dialog presses this button, so it turns the page first and saves on the second
    // page.
    Command1[0]->setDefault(true);
    Command1[1]->setEnabled(false);
    // Left to right the buttons stand as Back, Next, Cancel. The index is captured by value
    // because the loop variable is gone by the time a button is clicked.
    for (int index : {1, 0, 2}) {
        buttons->addWidget(Command1[static_cast<std::size_t>(index)]);
        connect(Command1[static_cast<std::size_t>(index)], &QPushButton::clicked, this,
                [this, index] { Command1_Click(index); });
    }
    outer->addLayout(buttons);

    connect(usrWizOperation1, &usrWizOperation::EditRequested, this,
            &frmWizard::EditSelectedParameter);
    usrWizOperation1->InitializeProcedures();
}

// Any page but the schedule counts as the operation page. Command1_Click compares these exact
// words.
QString frmWizard::ShowingPage() const {
    return pages_->currentWidget() == usrWizTimer1 ? QStringLiteral("usrwiztimer")
                                                   : QStringLiteral("usrwizoperation");
}

void frmWizard::ShowOperationPage() {
    pages_->setCurrentWidget(usrWizOperation1);
    Command1[0]->setEnabled(true);
    Command1[1]->setEnabled(false);
    Command1[0]->setText(QString::fromLatin1(kNext));
}

// The preview is worked out again at each entry, and the button's caption turns to Finish, which
// makes the next click save.
void frmWizard::ShowSchedulePage() {
    pages_->setCurrentWidget(usrWizTimer1);
    usrWizTimer1->RefreshPreview();
    Command1[0]->setEnabled(true);
    Command1[1]->setEnabled(true);
    Command1[0]->setText(QString::fromLatin1(kFinish));
}

void frmWizard::Command1_Click(int index) {
    switch (index) {
    case 0:
        if (Command1[0]->text() == QLatin1String(kFinish))
            SaveOperation();
        else if (ShowingPage() == QLatin1String("usrwizoperation"))
            ShowSchedulePage();
        break;
    case 1:
        if (ShowingPage() == QLatin1String("usrwiztimer")) ShowOperationPage();
        break;
    case 2:
        reject();
        break;
    default:
        break;
    }
}

// Escape and the close button come here as well as Cancel, since QDialog sends them all to reject.
// Returning without the base call keeps the dialog open.
void frmWizard::reject() {
    if (!closingByCode_ &&
        MsgBox("Are you sure you want to cancel?", "Cancel", vbYesNo, vbQuestion) != vbYes)
        return;
    QDialog::reject();
}

// Returns false so that a check in SaveOperation can tell the user and leave in one statement.
bool frmWizard::Refuse(const std::string& text) {
    MsgBox(text, "Operation", vbOKOnly, vbInformation);
    return false;
}

// Returns true once the operation is stored and the dialog accepted. Every check returns before
// SaveOperationRecord is called, so a refused entry leaves the database as it was.
bool frmWizard::SaveOperation() {
    // Everything is checked and resolved before anything is written.
    if (usrWizOperation1->Description().isEmpty())
        return Refuse("You must enter a name for this operation.");
    const std::string procName = usrWizOperation1->Procedure();
    if (procName.empty()) return Refuse("You must specify what this operation should do.");

    OperationRecord record;
    record.name = usrWizOperation1->Description().toStdString();
    record.enabled = usrWizTimer1->Enabled();
    record.procName = procName;
    record.scheduleType = usrWizTimer1->ScheduleType();
    record.incrementType = usrWizTimer1->IncrementType();
    // Still the text as typed; a schedule with a start replaces it further down with the form to
    // be stored.
    record.executeDate = usrWizTimer1->ExecuteDate().toStdString();
    record.executeTime = usrWizTimer1->ExecuteTime().trimmed().toStdString();
    if (record.scheduleType == stCalendar) {
        record.calendar = usrWizTimer1->Calendar().trimmed().toStdString();
        // The parse is a check only. What gets stored is the user's own expression without its
        // outer spaces.
        const CalendarParse parsed = ParseCalendarEvent(record.calendar);
        if (!parsed.event)
            return Refuse(record.calendar.empty()
                              ? std::string("Enter a calendar expression, for example "
                                            "Mon..Fri 09:00.")
                              : "The calendar expression \"" + record.calendar +
                                    "\" cannot be read: " + parsed.error.message + ".");
    }

    // Read for every schedule type, so a number that is too large is refused even where the
    // schedule does not use it.
    const IntervalReading interval = usrWizTimer1->IncrementInterval();
    if (interval.tooLarge)
        return Refuse("The interval must be a whole number from 2 to " +
                      std::to_string(kMaxIncrementInterval) + ".");
    record.incrementInterval = interval.value;

    // Manual and calendar schedules have no start; the texts are kept as they are.
    if (record.scheduleType != stManual && record.scheduleType != stCalendar) {
        const int year = QDate::currentDate().year();
        const auto date = StoredScheduleDate(record.executeDate, year);
        if (!date)
            return Refuse("The starting date \"" + record.executeDate +
                          "\" cannot be read. Enter it as month/day/year, for example 1/5/2015 "
                          "for 5 January 2015.");
        // The date is stored in its converted form, while the time is only checked and stays as
        // typed apart from outer spaces.
        record.executeDate = *date;
        if (!ParseScheduleTime(record.executeTime))
            return Refuse("The time \"" + record.executeTime +
                          "\" cannot be read. Enter it as hours and minutes, for example 9:05 AM "
                          "or 21:05.");
    }
    // A set moment that has passed would be saved to never run: asked first.
    if (record.scheduleType == stSet && record.enabled) {
        const ScheduleOutlook outlook = usrWizTimer1->Outlook(1);
        if (outlook.moments.empty() &&
            MsgBox(outlook.sentence + "\r\n\r\nSave the operation anyway?", "Operation",
                   vbYesNo | vbDefaultButton2, vbQuestion) != vbYes)
            return false;
    }

    // Null when the script no longer declares the procedure. Then any parameter row is refused
    // below, while a procedure without rows can still be saved.
    const clsProcedure* procedure = AnnotatedProcedures().Item(procName);
    QTreeWidget* list = usrWizOperation1->Parameters();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem& row = *list->topLevelItem(i);
        // The declared name comes from the row's data; the text in column 0 is the one shown in
        // messages.
        const std::string paramName =
            row.data(0, usrWizOperation::kParamNameRole).toString().toStdString();
        const clsParameter* parameter =
            procedure != nullptr ? procedure->Parameters.Item(paramName) : nullptr;
        if (parameter == nullptr)
            return Refuse("The parameter \"" + row.text(0).toStdString() +
                          "\" is no longer declared for this procedure.");
        // A value kept by LoadOperation because it could not be shown is handed over beside the
        // visible one, so it is not lost when the user leaves it alone.
        const StoredParamResult stored = StoredParamForm(
            parameter->ParamType, usrWizOperation::RowValue(row).toStdString(),
            usrWizOperation::KeptValue(row), row.text(0).toStdString(), AnnotatedEnumerators());
        if (!stored.param) {
            // Finish is pressed on the schedule page, so the dialog goes back and selects the row
            // before the box explains what is wrong with it.
            ShowOperationPage();
            list->setCurrentItem(&row);
            return Refuse(stored.error);
        }
        record.params.push_back(*stored.param);
    }

    const SaveResult result = SaveOperationRecord(db_, EditID, record);
    if (!result.error.empty()) {
        MsgBox("The operation could not be saved: " + result.error + ".", "Operation", vbOKOnly,
               vbExclamation);
        return false;
    }
    // The id of the stored operation replaces the 0 of a new one, and the message below names the
    // same id.
    EditID = result.id;
    saved_ = true;
    // The messenger may be empty, and then the operation is saved without notice. The message
    // follows the write, so whoever reads it finds the new record.
    if (sendMessage_)
        sendMessage_(std::string(kVerbUpdateOperation) + ":" + std::to_string(result.id));
    // Tells reject not to ask about cancelling while the dialog closes after a save.
    closingByCode_ = true;
    accept();
    return true;
}

// Fills both pages from the record EditID names and returns the reason for a failure, or an empty
// text. A failure can come after some fields are set, so the dialog must then be thrown away, not
// shown.
std::string frmWizard::LoadOperation() {
    const LoadedOperation loaded = LoadOperationRecord(db_, EditID);
    if (!loaded.error.empty()) return loaded.error;
    const OperationRow& row = loaded.row;
    usrWizOperation1->SetDescription(QString::fromStdString(row.name));
    // Comes before the parameter values, which are matched against the rows of this procedure.
    usrWizOperation1->SetProcedure(row.procName);
    // A record with no enabled state opens as disabled, so a save does not switch it on by
    // accident.
    usrWizTimer1->SetEnabled(row.enabled.value_or(false));
    if (!row.calendar.empty()) usrWizTimer1->SetCalendar(QString::fromStdString(row.calendar));
    if (row.scheduleType) usrWizTimer1->SetScheduleType(static_cast<int>(*row.scheduleType));
    usrWizTimer1->SetExecuteDate(QString::fromStdString(row.executeDate));
    usrWizTimer1->SetExecuteTime(QString::fromStdString(row.executeTime));
    if (row.incrementType) usrWizTimer1->SetIncrementType(static_cast<int>(*row.incrementType));
    // Zero, negative and missing intervals leave the page's own value in place. The upper bound
    // keeps the cast to 32 bits from changing the number.
    if (row.incrementInterval > 0 && row.incrementInterval <= INT32_MAX)
        usrWizTimer1->SetIncrementInterval(static_cast<std::int32_t>(row.incrementInterval));

    QTreeWidget* list = usrWizOperation1->Parameters();
    const clsProcedure* procedure = AnnotatedProcedures().Item(usrWizOperation1->Procedure());
    for (const LoadedParam& param : loaded.params) {
        // Stored numbers count from 1 and rows from 0, so parameter 1 is row 0. With three rows,
        // the numbers 0 and 4 both give no row.
        QTreeWidgetItem* item = param.paramNum >= 1 && param.paramNum <= list->topLevelItemCount()
                                    ? list->topLevelItem(static_cast<int>(param.paramNum - 1))
                                    : nullptr;
        // Saving would drop a value that has no row: refuse to edit instead.
        if (item == nullptr)
            return "parameter " + std::to_string(param.paramNum) +
                   " is not declared for the procedure " + DisplayName(row.procName);
        // Type 1 is a Boolean turned into its shown word, types 2 and 3 are shown as stored, and
        // type 4 is looked up in an enumeration. Any other type leaves the row as the procedure
        // set it up.
        switch (param.paramType) {
        case 1:
            usrWizOperation::SetRowValue(*item,
                                         QString::fromStdString(BooleanShownValue(param.value)));
            break;
        case 2:
        case 3:
            usrWizOperation::SetRowValue(*item, QString::fromStdString(param.value));
            break;
        case 4: {
            const std::string paramName =
                item->data(0, usrWizOperation::kParamNameRole).toString().toStdString();
            const clsParameter* parameter =
                procedure != nullptr ? procedure->Parameters.Item(paramName) : nullptr;
            // Null when the parameter or its enumeration is not declared. It is passed on as it
            // is, and EnumShownValue decides between a shown and a kept value.
            const clsEnumerator* enumerator =
                parameter != nullptr ? AnnotatedEnumerators().Item(parameter->ParamType) : nullptr;
            const EnumShown shown = EnumShownValue(enumerator, param.value);
            // A kept value is remembered on the row instead of being shown as a choice, and
            // SaveOperation reads it back through KeptValue.
            if (shown.kept)
                usrWizOperation::KeepValue(*item, *shown.kept);
            else
                usrWizOperation::SetRowValue(*item, QString::fromStdString(shown.shown));
            break;
        }
        default:
            break;
        }
    }
    return {};
}

// Opens the editor on the selected row's current value. The row changes only when the editor is
// accepted, and the database not before Finish.
void frmWizard::EditSelectedParameter() {
    QTreeWidget* list = usrWizOperation1->Parameters();
    const auto selected = list->selectedItems();
    if (selected.isEmpty()) {
        MsgBox("Please select a parameter to edit.", "Edit Parameter", vbOKOnly, vbInformation);
        return;
    }
    QTreeWidgetItem& row = *selected.front();
    frmEditParam editor(this);
    editor.EditParameter(usrWizOperation1->Procedure(),
                         row.data(0, usrWizOperation::kParamNameRole).toString().toStdString(),
                         usrWizOperation::RowValue(row));
    if (RunModal(editor) == QDialog::Accepted) usrWizOperation::SetRowValue(row, editor.Value());
}

void RunNewOperationWizard(clsDBConnection& db, const ServiceMessenger& sendMessage, QWidget* owner,
                           const Clock& clock) {
    frmWizard wizard(db, sendMessage, clock, owner);
    wizard.setWindowTitle(QStringLiteral("New Operation"));
    wizard.usrWizOperation1->SetDescription(QStringLiteral("New Operation"));
    // Zero marks an operation that has no record yet.
    wizard.EditID = 0;
    RunModal(wizard);
}

void RunEditOperationWizard(clsDBConnection& db, const ServiceMessenger& sendMessage,
                            std::int64_t id, QWidget* owner, const Clock& clock) {
    // Prepared afresh and discarded on every way out, a failed load included.
    auto wizard = std::make_unique<frmWizard>(db, sendMessage, clock, owner);
    wizard->setWindowTitle(QStringLiteral("Edit Operation"));
    wizard->EditID = id;
    // Loading comes before RunModal, so the user never sees a half-filled dialog.
    const std::string why = wizard->LoadOperation();
    if (!why.empty()) {
        // The dialog is destroyed before the message appears. The reason is a separate string, so
        // it outlives the dialog.
        wizard.reset();
        MsgBox("There was an error loading the operation.\n\n" + why + ".", "Edit Operation",
               vbOKOnly, vbExclamation);
        return;
    }
    RunModal(*wizard);
}

} // namespace cronsage
