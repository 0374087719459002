/*
 * Builds the page where an operation gets its name, its procedure and its parameter values.
 * InitializeProcedures fills the box from the catalogue, and choosing an entry, by hand or through
 * SetProcedure, rebuilds the parameter rows with InitializeParameters. Each row carries its
 * written name and sometimes a kept stored value as item data beside the shown text. The page does
 * not edit values itself: it emits EditRequested, and its owner writes the answer back with
 * SetRowValue.
 */
#include "manager/wizard/usrWizOperation.h"

#include "operations/modScript.h"
#include "operations/modWizardRules.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cronsage {

usrWizOperation::usrWizOperation(const clsAnnotationCatalogue& catalogue, QWidget* parent)
    : QWidget(parent), catalogue_(catalogue) {
    setObjectName(QStringLiteral("usrWizOperation"));
    setMinimumSize(320, 240); // 4800 by 3600 twips
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    lblName_ = new QLabel(QStringLiteral("Enter a name or description for this operation."), this);
    txtName_ = new QLineEdit(this);
    txtName_->setObjectName(QStringLiteral("txtName"));
    lblName_->setBuddy(txtName_);
    lblProcedure_ = new QLabel(QStringLiteral("What should this operation do?"), this);
    cboProcedure_ = new QComboBox(this);
    cboProcedure_->setObjectName(QStringLiteral("cboProcedure"));
    cboProcedure_->setEditable(false);
    lblProcedure_->setBuddy(cboProcedure_);
    lblMissingProcedure_ = new QLabel(this);
    lblMissingProcedure_->setObjectName(QStringLiteral("lblMissingProcedure"));
    lblMissingProcedure_->setWordWrap(true);
    lblMissingProcedure_->hide();
    lstParameters_ = new QTreeWidget(this);
    lstParameters_->setObjectName(QStringLiteral("lstParameters"));
    lstParameters_->setColumnCount(2);
    lstParameters_->setHeaderLabels({QStringLiteral("Param Name"), QStringLiteral("Param Value")});
    lstParameters_->setRootIsDecorated(false);
    lstParameters_->setAllColumnsShowFocus(true);
    lstParameters_->setUniformRowHeights(true);
    lstParameters_->header()->setStretchLastSection(true);
    lstParameters_->setColumnWidth(0, 130);
    cmdEdit_ = new QPushButton(QStringLiteral("&Edit"), this);
    cmdEdit_->setObjectName(QStringLiteral("cmdEdit"));

    page->addWidget(lblName_);
    page->addWidget(txtName_);
    page->addWidget(lblProcedure_);
    page->addWidget(cboProcedure_);
    page->addWidget(lblMissingProcedure_);
    page->addWidget(lstParameters_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdEdit_);
    page->addLayout(buttons);

    // activated fires for the user's choice, not for setCurrentIndex, so SetProcedure has to
    // rebuild the rows itself. It also fires when the same entry is picked again, which empties
    // the values.
    connect(cboProcedure_, &QComboBox::activated, this, [this] {
        SetMissingProcedure({});
        InitializeParameters();
    });
    connect(cmdEdit_, &QPushButton::clicked, this, &usrWizOperation::EditRequested);
    connect(lstParameters_, &QTreeWidget::itemDoubleClicked, this, [this] {
        // A double click that leaves no row selected is ignored, whereas the Edit button always
        // emits and leaves the answer to the receiver.
        if (!lstParameters_->selectedItems().isEmpty()) Q_EMIT EditRequested();
    });
    // Enter on a row edits it; without a row it goes on to the default button.
    lstParameters_->installEventFilter(this);
}

bool usrWizOperation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstParameters_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter carries KeypadModifier, which is masked out so that both Enter keys
        // count. Ctrl+Enter keeps its modifier and is passed on.
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        if (enter && held == Qt::NoModifier && lstParameters_->currentItem() != nullptr) {
            // The receiver reads the selection, not the current item, and the two can differ, so
            // the row is selected first.
            lstParameters_->currentItem()->setSelected(true);
            Q_EMIT EditRequested();
            // Consuming the key keeps the dialog's default button from being pressed as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void usrWizOperation::FocusName() {
    txtName_->setFocus(Qt::OtherFocusReason);
    txtName_->selectAll();
}

std::string usrWizOperation::MissingProcedureText() const {
    return "The procedure \"" + DisplayName(missingProcedure_) +
           "\" no longer exists in the script. Choose what this operation should do.";
}

// An empty name clears the note and hides the label.
void usrWizOperation::SetMissingProcedure(const std::string& name) {
    missingProcedure_ = name;
    lblMissingProcedure_->setText(QString::fromStdString(MissingProcedureText()));
    lblMissingProcedure_->setVisible(!name.empty());
}

QString usrWizOperation::Description() const {
    return txtName_->text();
}

void usrWizOperation::SetDescription(const QString& text) {
    txtName_->setText(text);
}

std::string usrWizOperation::Procedure() const {
    if (cboProcedure_->currentIndex() < 0) return {};
    // The written name travels with the entry, so a name whose display does
    // not lead back to it is still found.
    return cboProcedure_->currentData().toString().toStdString();
}

// Compares display forms, trimmed and without regard to case, and takes the first match: " backup
// " finds an entry shown as "Backup". Procedure() then returns that entry's written name, not the
// one passed in.
void usrWizOperation::SetProcedure(const std::string& name) {
    const QString wanted = QString::fromStdString(DisplayName(name)).trimmed();
    for (int i = 0; i < cboProcedure_->count(); ++i) {
        if (cboProcedure_->itemText(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            cboProcedure_->setCurrentIndex(i);
            SetMissingProcedure({});
            InitializeParameters();
            return;
        }
    }
    // The note is set only while nothing is selected; an empty name never counts as missing.
    if (!name.empty() && cboProcedure_->currentIndex() < 0) SetMissingProcedure(name);
}

void usrWizOperation::InitializeProcedures() {
    cboProcedure_->clear();
    for (const auto& procedure : catalogue_.Procedures())
        cboProcedure_->addItem(QString::fromStdString(DisplayName(procedure->ProcedureName)),
                               QString::fromStdString(procedure->ProcedureName));
    // A combo box selects the first entry added to it when empty. Going back to -1 makes the user
    // choose, and the parameter list is emptied to match.
    cboProcedure_->setCurrentIndex(-1);
    lstParameters_->clear();
}

// Adds rows in declaration order, which loading relies on to place values by number. Values start
// empty, so existing ones are lost on each call. Without a matching procedure the list stays
// empty.
void usrWizOperation::InitializeParameters() {
    lstParameters_->clear();
    const clsProcedure* procedure = catalogue_.Procedures().Item(Procedure());
    if (procedure == nullptr) return;
    for (const auto& parameter : procedure->Parameters) {
        auto* row = new QTreeWidgetItem(lstParameters_);
        row->setText(0, QString::fromStdString(ParamRowText(parameter->ParamName)));
        row->setData(0, kParamNameRole, QString::fromStdString(parameter->ParamName));
    }
}

QString usrWizOperation::RowValue(const QTreeWidgetItem& row) {
    return row.text(1);
}

void usrWizOperation::SetRowValue(QTreeWidgetItem& row, const QString& value) {
    row.setText(1, value);
    // A new value replaces the stored one, so the kept copy must go, or KeptValue would still
    // report it.
    row.setData(0, kKeptValueRole, QVariant());
}

std::optional<std::string> usrWizOperation::KeptValue(const QTreeWidgetItem& row) {
    const QVariant kept = row.data(0, kKeptValueRole);
    // An invalid variant means nothing was kept. A kept empty string is valid and comes back as
    // "", not as nullopt.
    if (!kept.isValid()) return std::nullopt;
    return kept.toString().toStdString();
}

// Shows the stored value and remembers it as kept, until SetRowValue changes the row.
void usrWizOperation::KeepValue(QTreeWidgetItem& row, const std::string& value) {
    row.setText(1, QString::fromStdString(value));
    row.setData(0, kKeptValueRole, QString::fromStdString(value));
}

} // namespace cronsage
