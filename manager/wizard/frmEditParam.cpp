/*
 * Edits the value of one procedure parameter with an editor that suits its type. The constructor
 * builds all the editors once; EditParameter hides them, looks the type up in the catalogue and
 * shows the one that fits. editor_ records that choice, and Value and accept go by it, so
 * EditParameter has to run before the dialog is shown. Values go in and come out in their shown
 * form, such as a member's display name, not in the stored one.
 */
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
        // Intermediate lets an unfinished number stay in the field. The OK button does not ask the
        // validator, so accept tests the text again.
        return IsNumericPrefix(text) ? Intermediate : Invalid;
    }
};

} // namespace

frmEditParam::frmEditParam(const clsAnnotationCatalogue& catalogue, QWidget* parent)
    : QDialog(parent), catalogue_(catalogue) {
    setObjectName(QStringLiteral("frmEditParam"));
    setWindowTitle(QStringLiteral("Edit Parameter Value"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(299, 137); // 4485 by 2055 twips
    auto* layout = new QVBoxLayout(this);
    lblParamName_ = new QLabel(this);
    lblParamName_->setObjectName(QStringLiteral("lblParamName"));
    layout->addWidget(lblParamName_);

    cmbParamValue_ = new QComboBox(this);

    cmbParamValue_->setObjectName(QStringLiteral("cmbParamValue"));
    cmbParamValue_->setEditable(false);
    layout->addWidget(cmbParamValue_);
    txtParamValue_ = new QPlainTextEdit(this);
    txtParamValue_->setObjectName(QStringLiteral("txtParamValue"));
    txtParamValue_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves to the next control instead of being typed into the value.
    txtParamValue_->setTabChangesFocus(true);
    txtParamValue_->setMinimumHeight(54); // 810 twips
    // The stretch factor gives the spare height to the text box while it is the editor shown.
    layout->addWidget(txtParamValue_, 1);
    txtNumber_ = new QLineEdit(this);
    txtNumber_->setObjectName(QStringLiteral("txtNumber"));
    // The field is the validator's parent and deletes it.
    txtNumber_->setValidator(new NumberValidator(txtNumber_));
    txtNumber_->setPlaceholderText(QStringLiteral("42, -1.5 or 2E3"));
    layout->addWidget(txtNumber_);
    auto* file = new QHBoxLayout;
    txtFileName_ = new QLineEdit(this);
    txtFileName_->setObjectName(QStringLiteral("txtFileName"));
    cmdBrowse_ = new BrowseButton(this);
    cmdBrowse_->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse_->setFixedSize(txtFileName_->sizeHint().height(), txtFileName_->sizeHint().height());
    file->addWidget(txtFileName_, 1);
    file->addWidget(cmdBrowse_);
    layout->addLayout(file);
    // Takes up the spare height under a one-line editor, which then stays next to its label.
    layout->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    cmdOK_ = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel_ = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK_->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmEditParam::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cmdBrowse_, &BrowseButton::FileChosen, this, [this](const QString& name) {
        // The name is empty after a cancel, and the path already entered is then kept.
        if (!name.isEmpty()) txtFileName_->setText(name);
    });
}

// Prepares the dialog for one parameter and can be called again for the next. It first returns
// every editor to hidden, then finds the type, picks the editor and fills it with currentValue.
void frmEditParam::EditParameter(std::string_view procName, std::string_view paramName,
                                 const QString& currentValue) {
    editor_ = Editor::None;
    txtFileName_->hide();
    txtParamValue_->hide();
    txtNumber_->hide();
    cmdBrowse_->hide();
    cmbParamValue_->clear();
    cmbParamValue_->hide();
    // Stands when the catalogue does not know the parameter; otherwise it is replaced below.
    lblParamName_->setText(QString::fromStdString(DisplayName(paramName)));

    // Stays empty when the procedure or the parameter is not found; ParamKindOf then answers
    // Enumeration, and the lookup is made with an empty name.
    typeWord_.clear();
    if (const clsProcedure* procedure = catalogue_.Procedures().Item(procName)) {
        if (const clsParameter* parameter = procedure->Parameters.Item(paramName)) {
            typeWord_ = parameter->ParamType;
            // The name as declared, whatever letter case the caller used.
            lblParamName_->setText(QString::fromStdString(DisplayName(parameter->ParamName)));
        }
    }

    switch (ParamKindOf(typeWord_)) {
    case ParamKind::Boolean:
        editor_ = Editor::Choice;
        // The same two texts that BooleanShownValue returns, so a value from there is found in the
        // list again.
        cmbParamValue_->addItem(
            QString::fromUtf8(kYesEnabled.data(), static_cast<qsizetype>(kYesEnabled.size())));
        cmbParamValue_->addItem(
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
        if (const clsEnumerator* enumerator = catalogue_.Enumerators().Item(typeWord_)) {
            editor_ = Editor::Choice;
            // Entries have the display form that EnumShownValue gives, so a value from there
            // matches one of them below.
            for (const auto& value : enumerator->EnumValues)
                cmbParamValue_->addItem(QString::fromStdString(DisplayName(value->EnumName)));
        } else {
            // editor_ stays None here, so the dialog has only its label and buttons, and Value
            // returns an empty text.
            MsgBox("Enumerator not found: " + typeWord_, "Edit Parameter", vbOKOnly, vbInformation);
        }
        break;
    }

    switch (editor_) {
    case Editor::Choice: {
        cmbParamValue_->show();
        int found = -1;
        // Stops at the first match, with letter case and blanks around the text ignored.
        for (int i = 0; i < cmbParamValue_->count() && found < 0; ++i)
            if (cmbParamValue_->itemText(i).trimmed().compare(currentValue.trimmed(),
                                                              Qt::CaseInsensitive) == 0)
                found = i;
        // A combo box selects its first entry by itself when it is filled, so -1 has to be set
        // when nothing matched. Value then returns an empty text instead of a choice nobody made.
        cmbParamValue_->setCurrentIndex(found);
        cmbParamValue_->setFocus();
        break;
    }
    case Editor::Number:
        // A stored value that is no number is shown selected: typing replaces it.
        txtNumber_->show();
        // setText does not ask the validator, so a text that could not be typed can still appear
        // here.
        txtNumber_->setText(currentValue.trimmed());
        txtNumber_->selectAll();
        txtNumber_->setFocus();
        break;
    case Editor::Text:
        txtParamValue_->show();
        // The editor works with bare LF, and Value puts the CR back: "a\r\nb" is edited as "a\nb"
        // and returned as "a\r\nb". The replacement is made on a copy, as currentValue is const.
        txtParamValue_->setPlainText(
            QString(currentValue).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        txtParamValue_->selectAll();
        txtParamValue_->setFocus();
        break;
    case Editor::File:
        txtFileName_->show();
        cmdBrowse_->show();
        txtFileName_->setText(currentValue);
        txtFileName_->setFocus();
        break;
    case Editor::None:
        break;
    }
    // Hidden widgets take no room in the layout, so the size follows the editor just shown.
    adjustSize();
}

// Reads the editor that EditParameter chose. The text is returned as it stands there, whether or
// not accept has checked it.
QString frmEditParam::Value() const {
    switch (editor_) {
    case Editor::Choice:
        return cmbParamValue_->currentIndex() < 0 ? QString() : cmbParamValue_->currentText();
    case Editor::Number:
        // Blanks around the number are still in it; IsNumericValue ignores them.
        return txtNumber_->text();
    case Editor::Text: {
        // Line breaks are kept as the stored scripts keep them: CR LF.
        QString text = txtParamValue_->toPlainText();
        // toPlainText separates lines with a bare LF, so each break becomes exactly one CR LF.
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return text;
    }
    case Editor::File:
        return txtFileName_->text();
    case Editor::None:
        break;
    }
    return {};
}

// OK comes here before QDialog::accept, so a text that is no number keeps the dialog open for
// another try. An empty number field is tested like any other text. The other editors are accepted
// as they are, and Cancel goes to reject without a test.
void frmEditParam::accept() {
    if (editor_ == Editor::Number && !IsNumericValue(txtNumber_->text().toStdString())) {
        MsgBox("You must enter a numeric value.", "Edit Parameter", vbOKOnly, vbInformation);
        return;
    }
    QDialog::accept();
}

} // namespace cronsage
