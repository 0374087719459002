#pragma once

// The parameter editor: one parameter's value in the editor its type asks
// for: a choice list for yes/no and enumerations, one line that takes only
// numbers, a text box for text, a file name box with a browse button for files.
// Its controls, by object name: "lblParamName", "cmbParamValue", "txtNumber",
// "txtParamValue", "txtFileName", "cmdBrowse", "cmdOK", "cmdCancel".

#include "manager/wizard/BrowseButton.h"
#include "operations/modWizardRules.h"

#include <QDialog>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cronsage {

class clsAnnotationCatalogue;

class frmEditParam : public QDialog {
    Q_OBJECT

public:
    explicit frmEditParam(const clsAnnotationCatalogue& catalogue, QWidget* parent = nullptr);

    // Prepares the editor for the parameter paramName (written form) of the
    // procedure procName with the row's current value.
    void EditParameter(std::string_view procName, std::string_view paramName,
                       const QString& currentValue);

    // The value written back on OK.
    QString Value() const;
    const std::string& TypeWord() const { return typeWord_; }

    void accept() override;

private:
    const clsAnnotationCatalogue& catalogue_;
    QLabel* lblParamName_ = nullptr;
    QComboBox* cmbParamValue_ = nullptr;
    QLineEdit* txtNumber_ = nullptr; // one line that takes only numbers
    QPlainTextEdit* txtParamValue_ = nullptr;
    QLineEdit* txtFileName_ = nullptr;
    BrowseButton* cmdBrowse_ = nullptr;
    QPushButton* cmdOK_ = nullptr;     // "&OK", the default button
    QPushButton* cmdCancel_ = nullptr; // "&Cancel"

    std::string typeWord_;
    enum class Editor { None, Choice, Number, Text, File } editor_ = Editor::None;
};

} // namespace cronsage
