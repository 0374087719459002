#pragma once

// The running-application warning: lists which of the manager and the service
// run, keeps the list current, and hides itself when neither runs any more or
// the user chooses to continue anyway.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;

namespace cronsage {

// Counts running processes by executable name.
using ProcessCounter = std::function<std::int32_t(std::string_view)>;

// The list text: "Cronsage (the manager)" and "CronsageSvc (the service)",
// each followed by "\r\n", for those that run, in that order. The counter is
// asked by the programs' message names ("Cronsage.exe", "CronsageSvc.exe").
std::string RunningApplications(const ProcessCounter& count);

inline constexpr std::string_view kWarningCaption = "Warning";
inline constexpr std::string_view kWarningText =
    "The following applications should be shut down before the requested action is taken.";
inline constexpr std::string_view kContinueButton = "&Continue Anyway";

class frmWarning : public QDialog {
public:
    // Loading runs TestApps once; the form stays hidden until shown.
    explicit frmWarning(ProcessCounter count, QWidget* parent = nullptr);

    // Rebuilds the list; hides the form when nothing runs.
    void TestApps();
    // The list as shown, "\r\n" after each program.
    const std::string& List() const { return list_; }

    QLabel* Label2 = nullptr;
    QPushButton* Command1 = nullptr;

private:
    ProcessCounter count_;
    std::string list_;
};

// Shows the form while the watched programs run and waits, pausing briefly
// between passes, until it hides itself or the user presses its button.
void WaitWithWarningDialog(const ProcessCounter& count);

} // namespace cronsage
