#include "manager/wizard/frmEditParam.h"

#include "operations/modScript.h"
#include "shared/modMessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace cronsage {

namespace {

// Lets through what can still become a number by the rule the service
// checks stored numbers with; the rest is refused as it is typed.
class NumberValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        const std::string text = input.toStdString();
        if (IsNumericValue(text)) return Acceptable;
        return IsNumericPrefix(text) ? Intermediate : Invalid;
    }
};

} // namespace

frmEditParam::frmEditParam(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit Parameter Value"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(299, 137); // 4485 by 2055 twips
    auto* layout = new QVBoxLayout(this);
    lblParamName = new QLabel(this);
    layout->addWidget(lblParamName);

    cmbParamValue = new QComboBox(this);
    cmbParamValue->setEditable(false);
    layout->addWidget(cmbParamValue);
    txtParamValue = new QPlainTextEdit(this);
    txtParamValue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtParamValue->setTabChangesFocus(true);
    txtParamValue->setMinimumHeight(54); // 810 twips
    layout->addWidget(txtParamValue, 1);
    txtNumber = new QLineEdit(this);
    txtNumber->setObjectName(QStringLiteral("txtNumber"));
    txtNumber->setValidator(new NumberValidator(txtNumber));
    txtNumber->setPlaceholderText(QStringLiteral("42, -1.5 or 2E3"));
    layout->addWidget(txtNumber);
    auto* file = new QHBoxLayout;
    txtFileName = new QLineEdit(this);
    BrowseButton1 = new BrowseButton(this);
    BrowseButton1->setFixedSize(txtFileName->sizeHint().height(), txtFileName->sizeHint().height());
    file->addWidget(txtFileName, 1);
    file->addWidget(BrowseButton1);
    layout->addLayout(file);
    layout->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    cmdCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cmdOK->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmEditParam::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(BrowseButton1, &BrowseButton::FileChosen, this, [this](const QString& name) {
        if (!name.isEmpty()) txtFileName->setText(name);
    });
}

void frmEditParam::EditParameter(std::string_view procName, std::string_view paramName,
                                 const QString& currentValue) {
    editor_ = Editor::None;
    txtFileName->hide();
    txtParamValue->hide();
    txtNumber->hide();
    BrowseButton1->hide();
    cmbParamValue->clear();
    cmbParamValue->hide();
    lblParamName->setText(QString::fromStdString(DisplayName(paramName)));

    typeWord_.clear();
    if (const clsProcedure* procedure = AnnotatedProcedures().Item(procName)) {
        if (const clsParameter* parameter = procedure->Parameters.Item(paramName)) {
            typeWord_ = parameter->ParamType;
            // The name as declared, whatever letter case the caller used.
            lblParamName->setText(QString::fromStdString(DisplayName(parameter->ParamName)));
        }
    }

    switch (ParamKindOf(typeWord_)) {
    case ParamKind::Boolean:
        editor_ = Editor::Choice;
        cmbParamValue->addItem(
            QString::fromUtf8(kYesEnabled.data(), static_cast<qsizetype>(kYesEnabled.size())));
        cmbParamValue->addItem(
            QString::fromUtf8(kNoDisabled.data(), static_cast<qsizetype>(kNoDisabled.size())));
        break;
    case ParamKind::Numeric:
        editor_ = Editor::Number;
        break;
    case ParamKind::Text:
        editor_ = Editor::Text;
        break;
    case ParamKind::Browse:
        editor_ = Editor::File;
        break;
    case ParamKind::Enumeration:
        if (const clsEnumerator* enumerator = AnnotatedEnumerators().Item(typeWord_)) {
            editor_ = Editor::Choice;
            for (const auto& value : enumerator->EnumValues)
                cmbParamValue->addItem(QString::fromStdString(DisplayName(value->EnumName)));
        } else {
            MsgBox("Enumerator not found: " + typeWord_, "Edit Parameter", vbOKOnly, vbInformation);
        }
        break;
    }

    switch (editor_) {
    case Editor::Choice: {
        cmbParamValue->show();
        int found = -1;
        for (int i = 0; i < cmbParamValue->count() && found < 0; ++i)
            if (cmbParamValue->itemText(i).trimmed().compare(currentValue.trimmed(),
                                                             Qt::CaseInsensitive) == 0)
                found = i;
        cmbParamValue->setCurrentIndex(found);
        cmbParamValue->setFocus();
        break;
    }
    case Editor::Number:
        // A stored value that is no number is shown selected: typing replaces it.
        txtNumber->show();
        txtNumber->setText(currentValue.trimmed());
        txtNumber->selectAll();
        txtNumber->setFocus();
        break;
    case Editor::Text:
        txtParamValue->show();
        txtParamValue->setPlainText(
            QString(currentValue).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        txtParamValue->selectAll();
        txtParamValue->setFocus();
        break;
    case Editor::File:
        txtFileName->show();
        BrowseButton1->show();
        txtFileName->setText(currentValue);
        txtFileName->setFocus();
        break;
    case Editor::None:
        break;
    }
    adjustSize();
}

QString frmEditParam::Value() const {
    switch (editor_) {
    case Editor::Choice:
        return cmbParamValue->currentIndex() < 0 ? QString() : cmbParamValue->currentText();
    case Editor::Number:
        return txtNumber->text();
    case Editor::Text: {
        // Line breaks are kept as the stored scripts keep them: CR LF.
        QString text = txtParamValue->toPlainText();
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return text;
    }
    case Editor::File:
        return txtFileName->text();
    case Editor::None:
        break;
    }
    return {};
}

void frmEditParam::accept() {
    if (editor_ == Editor::Number && !IsNumericValue(txtNumber->text().toStdString())) {
        MsgBox("You must enter a numeric value.", "Edit Parameter", vbOKOnly, vbInformation);
        return;
    }
    QDialog::accept();
}

} // namespace cronsage
