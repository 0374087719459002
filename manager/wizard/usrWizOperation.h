#pragma once

// The wizard's operation page: the operation's name, the annotated procedure
// it runs and the values of that procedure's parameters. Its controls, by
// object name: "txtName", "cboProcedure" (the procedures in display form),
// "lblMissingProcedure" (shown while the loaded procedure is not declared),
// "lstParameters" ("Param Name", "Param Value") and "cmdEdit".

#include <QWidget>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cronsage {

class clsAnnotationCatalogue;

class usrWizOperation : public QWidget {
    Q_OBJECT

public:
    // Item data of a parameter row.
    static constexpr int kParamNameRole = Qt::UserRole;     // the written name
    static constexpr int kKeptValueRole = Qt::UserRole + 1; // a loaded value kept as stored

    explicit usrWizOperation(const clsAnnotationCatalogue& catalogue, QWidget* parent = nullptr);

    QString Description() const;
    void SetDescription(const QString& text);
    // The written name of the selected procedure; "" when none is selected.
    std::string Procedure() const;
    // Selects the procedure whose display matches name's; no match changes
    // nothing but the note that the script no longer declares it.
    void SetProcedure(const std::string& name);
    // The procedure asked for that the script no longer declares, until
    // another is chosen; "" when there is none.
    const std::string& MissingProcedure() const { return missingProcedure_; }
    // What the page says of that procedure.
    std::string MissingProcedureText() const;
    // The name focused with its text selected, so typing replaces it.
    void FocusName();
    QTreeWidget* Parameters() const { return lstParameters_; }

    void InitializeProcedures();
    void InitializeParameters();

    // A row's shown value, and its value as loaded when that is kept as stored.
    static QString RowValue(const QTreeWidgetItem& row);
    static void SetRowValue(QTreeWidgetItem& row, const QString& value);
    static std::optional<std::string> KeptValue(const QTreeWidgetItem& row);
    static void KeepValue(QTreeWidgetItem& row, const std::string& value);

Q_SIGNALS:
    // "&Edit", a double click on a row, or Enter in the list.
    void EditRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMissingProcedure(const std::string& name);

    const clsAnnotationCatalogue& catalogue_;

    QLabel* lblName_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QLabel* lblProcedure_ = nullptr;
    QComboBox* cboProcedure_ = nullptr;
    QLabel* lblMissingProcedure_ = nullptr;
    QTreeWidget* lstParameters_ = nullptr;
    QPushButton* cmdEdit_ = nullptr;

    std::string missingProcedure_;
};

} // namespace cronsage
