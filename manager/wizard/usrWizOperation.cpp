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

usrWizOperation::usrWizOperation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("usrWizOperation"));
    setMinimumSize(320, 240); // 4800 by 3600 twips
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    Label5 = new QLabel(QStringLiteral("Enter a name or description for this operation."), this);
    Text1 = new QLineEdit(this);
    Label5->setBuddy(Text1);
    Label1 = new QLabel(QStringLiteral("What should this operation do?"), this);
    Combo1 = new QComboBox(this);
    Combo1->setEditable(false);
    Label1->setBuddy(Combo1);
    lblMissingProcedure = new QLabel(this);
    lblMissingProcedure->setObjectName(QStringLiteral("lblMissingProcedure"));
    lblMissingProcedure->setWordWrap(true);
    lblMissingProcedure->hide();
    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({QStringLiteral("Param Name"), QStringLiteral("Param Value")});
    ListView1->setRootIsDecorated(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setUniformRowHeights(true);
    ListView1->header()->setStretchLastSection(true);
    ListView1->setColumnWidth(0, 130);
    Command1 = new QPushButton(QStringLiteral("&Edit"), this);

    page->addWidget(Label5);
    page->addWidget(Text1);
    page->addWidget(Label1);
    page->addWidget(Combo1);
    page->addWidget(lblMissingProcedure);
    page->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    page->addLayout(buttons);

    connect(Combo1, &QComboBox::activated, this, [this] {
        SetMissingProcedure({});
        InitializeParameters();
    });
    connect(Command1, &QPushButton::clicked, this, &usrWizOperation::EditRequested);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (!ListView1->selectedItems().isEmpty()) Q_EMIT EditRequested();
    });
    // Enter on a row edits it; without a row it goes on to the default button.
    ListView1->installEventFilter(this);
}

bool usrWizOperation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        if (enter && held == Qt::NoModifier && ListView1->currentItem() != nullptr) {
            ListView1->currentItem()->setSelected(true);
            Q_EMIT EditRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void usrWizOperation::FocusName() {
    Text1->setFocus(Qt::OtherFocusReason);
    Text1->selectAll();
}

std::string usrWizOperation::MissingProcedureText() const {
    return "The procedure \"" + DisplayName(missingProcedure_) +
           "\" no longer exists in the script. Choose what this operation should do.";
}

void usrWizOperation::SetMissingProcedure(const std::string& name) {
    missingProcedure_ = name;
    lblMissingProcedure->setText(QString::fromStdString(MissingProcedureText()));
    lblMissingProcedure->setVisible(!name.empty());
}

QString usrWizOperation::Description() const {
    return Text1->text();
}

void usrWizOperation::SetDescription(const QString& text) {
    Text1->setText(text);
}

std::string usrWizOperation::Procedure() const {
    if (Combo1->currentIndex() < 0) return {};
    // The written name travels with the entry, so a name whose display does
    // not lead back to it is still found.
    return Combo1->currentData().toString().toStdString();
}

void usrWizOperation::SetProcedure(const std::string& name) {
    const QString wanted = QString::fromStdString(DisplayName(name)).trimmed();
    for (int i = 0; i < Combo1->count(); ++i) {
        if (Combo1->itemText(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            Combo1->setCurrentIndex(i);
            SetMissingProcedure({});
            InitializeParameters();
            return;
        }
    }
    if (!name.empty() && Combo1->currentIndex() < 0) SetMissingProcedure(name);
}

void usrWizOperation::InitializeProcedures() {
    Combo1->clear();
    for (const auto& procedure : AnnotatedProcedures())
        Combo1->addItem(QString::fromStdString(DisplayName(procedure->ProcedureName)),
                        QString::fromStdString(procedure->ProcedureName));
    Combo1->setCurrentIndex(-1);
    ListView1->clear();
}

void usrWizOperation::InitializeParameters() {
    ListView1->clear();
    const clsProcedure* procedure = AnnotatedProcedures().Item(Procedure());
    if (procedure == nullptr) return;
    for (const auto& parameter : procedure->Parameters) {
        auto* row = new QTreeWidgetItem(ListView1);
        row->setText(0, QString::fromStdString(ParamRowText(parameter->ParamName)));
        row->setData(0, kParamNameRole, QString::fromStdString(parameter->ParamName));
    }
}

QString usrWizOperation::RowValue(const QTreeWidgetItem& row) {
    return row.text(1);
}

void usrWizOperation::SetRowValue(QTreeWidgetItem& row, const QString& value) {
    row.setText(1, value);
    row.setData(0, kKeptValueRole, QVariant());
}

std::optional<std::string> usrWizOperation::KeptValue(const QTreeWidgetItem& row) {
    const QVariant kept = row.data(0, kKeptValueRole);
    if (!kept.isValid()) return std::nullopt;
    return kept.toString().toStdString();
}

void usrWizOperation::KeepValue(QTreeWidgetItem& row, const std::string& value) {
    row.setText(1, QString::fromStdString(value));
    row.setData(0, kKeptValueRole, QString::fromStdString(value));
}

} // namespace cronsage
