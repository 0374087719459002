// The main window's operation list, its refresh and the commands on the
// selected operation.
#include "manager/editor/CodeEdit.h"
#include "manager/frmMain.h"
#include "manager/history/clsRunColumns.h"
#include "manager/history/frmHistory.h"
#include "manager/modIcons.h"
#include "manager/modManager.h"
#include "manager/wizard/frmWizard.h"
#include "operations/modOperationStore.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBSettings.h"
#include "shared/modMessageBox.h"
#include "shared/modRunHistory.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>

namespace cronsage {

namespace {

// The check mark's column, counted from 0. Sorting and the menu captions read this same number, so
// a column put in before it means changing it here.
constexpr int kEnabledColumn = 1;
// Kept beside the check state so that sorting and RefreshOperationMenu read a plain bool. It
// starts at Qt::UserRole + 1 because Qt::UserRole itself carries the operation's id in column 0.
constexpr int kEnabledRole = Qt::UserRole + 1; // the stored Enabled, as a bool

// A row of the list, sorted by any column: texts as the user's language
// orders them, Enabled by its state, Next Run and Last Run by their moments
// (their texts are in the locale's form).
class OperationItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Qt calls this while it sorts and turns the result round for descending order. An item that
    // is in no list yet has no sort column and is compared by its name in column 0.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        // False is less than true, so ascending order puts the disabled operations first.
        if (column == kEnabledColumn)
            return data(column, kEnabledRole).toBool() < other.data(column, kEnabledRole).toBool();
        // Comparing the shown texts would put 10/1/2024 before 9/1/2024, so the moments kept under
        // kMomentRole are compared instead.
        if (column == clsRunColumns::kNextRunColumn || column == clsRunColumns::kLastRunColumn)
            return data(column, clsRunColumns::kMomentRole).toDateTime() <
                   other.data(column, clsRunColumns::kMomentRole).toDateTime();
        return QString::localeAwareCompare(text(column), other.text(column)) < 0;
    }
};

} // namespace

// Rebuilds every row from the database, so row pointers taken before the call are dead after it.
// The selection is carried over by position, not by id: after the fifth of five rows is deleted,
// the fourth is selected.
void frmMain::RefreshOperationList() {
    // Has to be read before clear(), which takes the selection away with the rows.
    const int remembered = SelectedIndex();
    lstObjects->clear();
    const OperationListRead read = ReadOperationList(context_.db);
    // An error does not end the refresh: whatever rows came with it are still listed, and with
    // none the list stays empty.
    if (!read.error.empty())
        MsgBox("The operations cannot be read: " + read.error + ".", kTitle.toStdString(), vbOKOnly,
               vbExclamation);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(read.rows.size()));
    const QIcon icon = ItemIcon();
    const QBrush disabledText = lstObjects->palette().brush(QPalette::Disabled, QPalette::Text);
    // Every cell is filled before the items enter the list: a cell set
    // afterwards costs a change notice each.
    runColumns_->SetRows(read.rows);
    const auto runTexts = runColumns_->TextsOf(read.rows);
    for (size_t i = 0; i < read.rows.size(); ++i) {
        const OperationListRow& row = read.rows[i];
        // The stored value is text and the comparison is exact, so anything but "True", an empty
        // text included, shows as disabled.
        const bool enabled = row.enabled == "True";
        // The texts follow the column order: name, Enabled, procedure, type, schedule, then the
        // three run columns. Enabled gets an empty text because its check mark says it all.
        auto* item = new OperationItem(QStringList{
            QString::fromStdString(row.name), QString(), QString::fromStdString(row.procedure),
            QString::fromStdString(row.type), QString::fromStdString(row.schedule), runTexts[i][0],
            runTexts[i][1], runTexts[i][2]});
        item->setIcon(0, icon);
        // The id travels with its row, so sorting cannot part them. SelectedTag and ShowHistory
        // read it back as a 64-bit number.
        item->setData(0, Qt::UserRole, qlonglong{row.id});
        // Enabled as a check mark the list shows but does not take clicks on.
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setCheckState(kEnabledColumn, enabled ? Qt::Checked : Qt::Unchecked);
        item->setData(kEnabledColumn, kEnabledRole, enabled);
        item->setToolTip(kEnabledColumn,
                         enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
        // A cut cell shows its whole text on hover.
        for (int column : {0, 2, 3, 4})
            item->setToolTip(column, item->text(column));
        if (!enabled)
            for (int column = 0; column < lstObjects->columnCount(); ++column)
                item->setForeground(column, disabledText);
        runColumns_->DecorateResult(*item);
        items.append(item);
    }
    lstObjects->addTopLevelItems(items);
    // The smaller of the two keeps the position inside a list that has shrunk. When nothing was
    // selected or no row is left it is 0, which SelectIndex takes as no selection.
    SelectIndex(std::min(remembered, lstObjects->topLevelItemCount()));
}

void frmMain::RefreshRunColumns() {
    runColumns_->Refresh();
}

// Shows the runs of the selected operation in a modal box, with moments in the system's time zone.
// The id picks the runs, while the row's first column supplies the name.
void frmMain::ShowHistory() {
    const auto selected = lstObjects->selectedItems();
    if (selected.isEmpty()) {
        MsgBox("Please select an operation to see its runs.", "Operation History", vbOKOnly,
               vbInformation);
        return;
    }
    frmHistory box(context_.db, selected.front()->data(0, Qt::UserRole).toLongLong(),
                   selected.front()->text(0).toStdString(), QTimeZone::systemTimeZone(), this);
    box.exec();
}

// Counts from 1 so that 0 can mean no selection: the third row gives 3. SelectIndex takes the same
// numbering.
int frmMain::SelectedIndex() const {
    const auto selected = lstObjects->selectedItems();
    if (selected.isEmpty()) return 0;
    return lstObjects->indexOfTopLevelItem(selected.front()) + 1;
}

// The database id of the selected operation, or nothing. The commands work with this id rather
// than the row position, which changes with sorting and refreshing.
std::optional<std::int64_t> frmMain::SelectedTag() const {
    const auto selected = lstObjects->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return selected.front()->data(0, Qt::UserRole).toLongLong();
}

void frmMain::SelectIndex(int index) {
    // Takes 0 and positions past the end as a request for no selection, so callers need not check
    // an empty list themselves.
    if (index <= 0 || index > lstObjects->topLevelItemCount()) {
        lstObjects->clearSelection();
        return;
    }
    // Back from counting from 1 to Qt's counting from 0: index 3 is topLevelItem(2).
    QTreeWidgetItem* item = lstObjects->topLevelItem(index - 1);
    lstObjects->setCurrentItem(item);
    item->setSelected(true);
    lstObjects->scrollToItem(item);
}

// The right button opens the menu bar's own Operation menu as a popup, without Exit and the
// separator before it. Both must come back afterwards, or they would be gone from the menu bar
// too.
void frmMain::lstObjects_MouseDown(int button, const QPoint& globalAt) {
    if (button != kRightButton) return;
    RefreshOperationMenu(true);
    // True just for the length of the popupMenu call.
    popupShowing_ = true;
    context_.seams.popupMenu(*mnuOperation, globalAt);
    popupShowing_ = false;
    mnuDash2->setVisible(true);
    mnuExit->setVisible(true);
    RefreshOperationMenu(false);
}

void frmMain::lstObjects_DblClick() {
    // A double click with no row selected does nothing, where the menu command would answer with a
    // box.
    if (SelectedIndex() > 0) EditOperation();
}

void frmMain::NewOperation() {
    RunNewOperationWizard(
        context_.db, Annotations, [this](std::string_view text) { SendMessage(text); }, this);
    // Finished or cancelled, the list shows what is stored now.
    RefreshOperationList();
}

void frmMain::EditOperation() {
    const auto tag = SelectedTag();
    if (!tag) {
        MsgBox("Please select an operation to edit.", "Edit Operation", vbOKOnly, vbInformation);
        return;
    }
    RunEditOperationWizard(
        context_.db, Annotations, [this](std::string_view text) { SendMessage(text); }, *tag, this);
    RefreshOperationList();
}

// Posts a message for the service through the settings' queue. With the service stopped nothing is
// queued, and a failed post is logged without telling the caller, so commands must store their
// change first and treat the message as a notice.
void frmMain::SendMessage(std::string_view text) {
    if (!context_.seams.serviceRunning()) return;
    if (const DbStatus posted = context_.settings.Message(kServiceReceiver, text); !posted)
        LogLine("the message " + std::string(text) + " cannot be posted: " + posted.message());
}

void frmMain::RunSelected() {
    // Pending script edits are checked, stored and announced before the start request is posted. A
    // script that fails the check does not end this command: the request still goes out.
    UpdateCommand();
    const auto tag = SelectedTag();
    if (!tag) {
        MsgBox("Please select an operation to run.", "Run Operation", vbOKOnly, vbInformation);
        return;
    }
    // One run at a time: a request for a busy operation would only be
    // recorded as skipped.
    if (const RunRequestState state = RunRequestStateOf(context_.db, *tag);
        state != RunRequestState::Free) {
        const std::string name = lstObjects->selectedItems().front()->text(0).toStdString();
        MsgBox("\"" + name + "\"" +
                   (state == RunRequestState::Running
                        ? " is still running. It is not started again until this run ends."
                        : " is already waiting to run. It is not queued a second time."),
               "Run Operation", vbOKOnly, vbInformation);
        return;
    }
    // The verb and the id are joined by a colon, so operation 12 gives the verb followed by ":12".
    // The update and remove messages have the same form.
    SendMessage(std::string(kVerbStartOperation) + ":" + std::to_string(*tag));
}

void frmMain::StopOperation() {
    // Carries no id, so unlike the other commands it does not depend on the selection.
    SendMessage(kVerbStopOperations);
}

void frmMain::ChangeEnabled() {
    const auto tag = SelectedTag();
    if (!tag) {
        MsgBox("Please select an operation to change its status.", "Enable/Disable Operation",
               vbOKOnly, vbInformation);
        return;
    }
    // The stored state decides, not a caption set for an earlier selection.
    const auto stored = StoredEnabled(context_.db, *tag);
    // No stored state could be had for this id, so there is nothing to turn round. The list is
    // read again to show what is there now.
    if (!stored) {
        RefreshOperationList();
        return;
    }
    // An empty text means success; otherwise it is the reason, worded to fit into the sentence
    // below.
    const std::string why = SetOperationEnabled(context_.db, *tag, !*stored);
    if (!why.empty()) {
        MsgBox("The operation could not be changed: " + why + ".", "Enable/Disable Operation",
               vbOKOnly, vbExclamation);
        return;
    }
    SendMessage(std::string(kVerbUpdateOperation) + ":" + std::to_string(*tag));
    RefreshOperationList();
}

void frmMain::RemoveOperation() {
    const auto tag = SelectedTag();
    if (!tag) {
        MsgBox("Please select an operation to delete.", "Delete Operation", vbOKOnly,
               vbInformation);
        return;
    }
    // The operation goes with its whole history and there is no undo: asked
    // first, No being the default.
    const auto selected = lstObjects->selectedItems();
    // The selection is read again for the name, as SelectedTag gives the id alone.
    const std::string name = selected.isEmpty() ? "" : selected.front()->text(0).toStdString();
    const auto runs = ReadRunHistory(context_.db, *tag).size();
    std::string question = "Delete '" + name + "'";
    // No runs add nothing, one run adds "and its recorded run", and three add "and its 3 recorded
    // runs".
    if (runs == 1)
        question += " and its recorded run";
    else if (runs > 1)
        question += " and its " + std::to_string(runs) + " recorded runs";
    question += "?\r\n\r\nThis cannot be undone.";
    if (MsgBox(question, "Delete Operation", vbYesNo | vbDefaultButton2, vbQuestion) != vbYes)
        return;
    const std::string why = DeleteOperation(context_.db, *tag);
    if (!why.empty()) {
        MsgBox("The operation could not be deleted: " + why + ".", "Delete Operation", vbOKOnly,
               vbExclamation);
        return;
    }
    // Posted after the delete has succeeded, so a refused or failed delete leaves the service
    // undisturbed.
    SendMessage(std::string(kVerbRemoveOperation) + ":" + std::to_string(*tag));
    RefreshOperationList();
}

// Fits the menu and the toolbar to the selection. With popup true it also hides Exit and its
// separator, and with false it shows them again.
void frmMain::RefreshOperationMenu(bool popup) {
    const auto selected = lstObjects->selectedItems();
    const bool any = !selected.isEmpty();
    mnuConfig->setEnabled(any && kWizardAvailable);
    mnuRemove->setEnabled(any);
    mnuDisable->setEnabled(any);
    mnuRunSelected->setEnabled(any);
    mnuHistory->setEnabled(any);
    // The toolbar's commands on the selection follow it too, rather than
    // answering a click with "Please select an operation".
    for (const char* key : {"edit", "delete", "runselected"})
        Button(key)->setEnabled(any && (kWizardAvailable || std::string_view(key) != "edit"));
    if (any) {
        const QVariant enabled = selected.front()->data(kEnabledColumn, kEnabledRole);
        // Without a valid state the caption stays as it was. It is a label only, since
        // ChangeEnabled asks the database which way to switch.
        if (enabled.isValid())
            mnuDisable->setText(enabled.toBool() ? QStringLiteral("Disa&ble")
                                                 : QStringLiteral("Ena&ble"));
    }
    mnuDash2->setVisible(!popup);
    mnuExit->setVisible(!popup);
}
} // namespace cronsage
