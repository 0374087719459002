#include "manager/wizard/frmWizard.h"

#include "manager/modIcons.h"
#include "manager/modModal.h"
#include "manager/wizard/frmEditParam.h"
#include "manager/wizard/usrWizRunChoices.h"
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

} // namespace

frmWizard::frmWizard(clsDBConnection& db, ServiceMessenger sendMessage, const Clock& clock,
                     QWidget* parent)
    : QDialog(parent), db_(db), sendMessage_(std::move(sendMessage)) {
    setWindowTitle(QStringLiteral("Operation"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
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
    Command1[1] = new QPushButton(QStringLiteral("< &Back"), this);
    Command1[0] = new QPushButton(QString::fromLatin1(kNext), this);
    Command1[2] = new QPushButton(QStringLiteral("&Cancel"), this);
    Command1[0]->setDefault(true);
    Command1[1]->setEnabled(false);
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

void frmWizard::ShowSchedulePage() {
    pages_->setCurrentWidget(usrWizTimer1);
    usrWizTimer1->RefreshPreview();
    // The schedule page with its run choices is the taller one.
    resize(size().expandedTo(sizeHint()));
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

void frmWizard::reject() {
    if (!closingByCode_ &&
        MsgBox("Are you sure you want to cancel?", "Cancel", vbYesNo, vbQuestion) != vbYes)
        return;
    QDialog::reject();
}

bool frmWizard::Refuse(const std::string& text) {
    MsgBox(text, "Operation", vbOKOnly, vbInformation);
    return false;
}

bool frmWizard::SaveOperation() {
    // Everything is checked and resolved before anything is written, by the
    // rules cronsagectl applies too.
    OperationDraft draft;
    draft.name = usrWizOperation1->Description().toStdString();
    draft.procName = usrWizOperation1->Procedure();
    draft.enabled = usrWizTimer1->Enabled();
    draft.scheduleType = usrWizTimer1->ScheduleType();
    draft.incrementType = usrWizTimer1->IncrementType();
    draft.interval = usrWizTimer1->IncrementInterval();
    draft.executeDate = usrWizTimer1->ExecuteDate().toStdString();
    draft.executeTime = usrWizTimer1->ExecuteTime().toStdString();
    draft.calendar = usrWizTimer1->Calendar().toStdString();
    QTreeWidget* list = usrWizOperation1->Parameters();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem& row = *list->topLevelItem(i);
        draft.params.push_back(
            {row.data(0, usrWizOperation::kParamNameRole).toString().toStdString(),
             usrWizOperation::RowValue(row).toStdString(), usrWizOperation::KeptValue(row)});
    }
    const DraftCheck check = CheckOperationDraft(draft, QDate::currentDate().year(),
                                                 AnnotatedProcedures(), AnnotatedEnumerators());
    if (!check.record) {
        if (check.paramIndex >= 0) {
            ShowOperationPage();
            list->setCurrentItem(list->topLevelItem(check.paramIndex));
        }
        return Refuse(check.error);
    }
    OperationRecord record = *check.record;
    record.missedRuns = usrWizTimer1->RunChoices->MissedRuns();
    record.retryCount = usrWizTimer1->RunChoices->RetryCount();
    record.retryDelayMinutes = usrWizTimer1->RunChoices->RetryDelayMinutes();
    // A set moment that has passed would be saved to never run: asked first.
    if (record.scheduleType == stSet && record.enabled) {
        const ScheduleOutlook outlook = usrWizTimer1->Outlook(1);
        if (outlook.moments.empty() &&
            MsgBox(outlook.sentence + "\r\n\r\nSave the operation anyway?", "Operation",
                   vbYesNo | vbDefaultButton2, vbQuestion) != vbYes)
            return false;
    }

    const SaveResult result = SaveOperationRecord(db_, EditID, record);
    if (!result.error.empty()) {
        MsgBox("The operation could not be saved: " + result.error + ".", "Operation", vbOKOnly,
               vbExclamation);
        return false;
    }
    EditID = result.id;
    saved_ = true;
    if (sendMessage_)
        sendMessage_(std::string(kVerbUpdateOperation) + ":" + std::to_string(result.id));
    closingByCode_ = true;
    accept();
    return true;
}

std::string frmWizard::LoadOperation() {
    const LoadedOperation loaded = LoadOperationRecord(db_, EditID);
    if (!loaded.error.empty()) return loaded.error;
    const OperationRow& row = loaded.row;
    usrWizOperation1->SetDescription(QString::fromStdString(row.name));
    usrWizOperation1->SetProcedure(row.procName);
    usrWizTimer1->SetEnabled(row.enabled.value_or(false));
    if (!row.calendar.empty()) usrWizTimer1->SetCalendar(QString::fromStdString(row.calendar));
    if (row.scheduleType) usrWizTimer1->SetScheduleType(static_cast<int>(*row.scheduleType));
    usrWizTimer1->SetExecuteDate(QString::fromStdString(row.executeDate));
    usrWizTimer1->SetExecuteTime(QString::fromStdString(row.executeTime));
    if (row.incrementType) usrWizTimer1->SetIncrementType(static_cast<int>(*row.incrementType));
    if (row.incrementInterval > 0 && row.incrementInterval <= INT32_MAX)
        usrWizTimer1->SetIncrementInterval(static_cast<std::int32_t>(row.incrementInterval));
    usrWizTimer1->RunChoices->SetMissedRuns(row.missedRuns);
    usrWizTimer1->RunChoices->SetRetryCount(row.retryCount);
    usrWizTimer1->RunChoices->SetRetryDelayMinutes(row.retryDelayMinutes);

    QTreeWidget* list = usrWizOperation1->Parameters();
    const clsProcedure* procedure = AnnotatedProcedures().Item(usrWizOperation1->Procedure());
    for (const LoadedParam& param : loaded.params) {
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
            const std::string paramName =
                item->data(0, usrWizOperation::kParamNameRole).toString().toStdString();
            const clsParameter* parameter =
                procedure != nullptr ? procedure->Parameters.Item(paramName) : nullptr;
            const clsEnumerator* enumerator =
                parameter != nullptr ? AnnotatedEnumerators().Item(parameter->ParamType) : nullptr;
            const EnumShown shown = EnumShownValue(enumerator, param.value);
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
    wizard.EditID = 0;
    RunModal(wizard);
}

void RunEditOperationWizard(clsDBConnection& db, const ServiceMessenger& sendMessage,
                            std::int64_t id, QWidget* owner, const Clock& clock) {
    // Prepared afresh and discarded on every way out, a failed load included.
    auto wizard = std::make_unique<frmWizard>(db, sendMessage, clock, owner);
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
