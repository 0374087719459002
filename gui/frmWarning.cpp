/*
 * Warns that watched programs are running and waits until they stop or the user goes on
 * regardless. TestApps asks the counter for a fresh list, updates the label when the list differs
 * and hides the form when it is empty. WaitWithWarningDialog polls that method in a loop and
 * treats a hidden form as the signal to return, whoever hid it.
 */
#include "gui/frmWarning.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <utility>

namespace cronsage {

namespace {

// Twips to pixels at the screen's logical resolution.
int Px(int twips, double dpi) {
    // 1440 twips make an inch, and adding 0.5 rounds to the nearest pixel: 90 twips at 120 dpi are
    // 7.5, giving 8.
    return static_cast<int>(twips * dpi / 1440.0 + 0.5);
}

QString Shown(const std::string& list) {
    QString text = QString::fromStdString(list);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The list ends in a line break, which trimming removes so that the label gets no empty last
    // line.
    return text.trimmed();
}

} // namespace

std::string RunningApplications(const ProcessCounter& count) {
    std::string list;
    static constexpr std::pair<std::string_view, std::string_view> kPrograms[] = {
        {"Cronsage.exe", "Cronsage (the manager)"},
        {"CronsageSvc.exe", "CronsageSvc (the service)"}};
    for (const auto& [key, shown] : kPrograms)
        if (count(key) > 0) list.append(shown).append("\r\n");
    return list;
}

frmWarning::frmWarning(ProcessCounter count, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      count_(std::move(count)) {
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    setWindowTitle(QString::fromUtf8(kWarningCaption.data(), kWarningCaption.size()));
    setFixedSize(Px(6375, dpi), Px(1935, dpi));

    auto* label1 = new QLabel(QString::fromUtf8(kWarningText.data(), kWarningText.size()), this);
    label1->setGeometry(Px(90, dpi), Px(75, dpi), Px(6270, dpi), Px(240, dpi));
    // The etched rule under the text.
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(Px(45, dpi), Px(330, dpi), Px(6180, dpi), Px(30, dpi));
    Label2 = new QLabel(this);
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label2->setGeometry(Px(135, dpi), Px(510, dpi), Px(6030, dpi), Px(825, dpi));
    Command1 =
        new QPushButton(QString::fromUtf8(kContinueButton.data(), kContinueButton.size()), this);
    Command1->setGeometry(Px(4515, dpi), Px(1500, dpi), Px(1665, dpi), Px(375, dpi));
    // The button merely hides the form; the waiting loop sees that and ends.
    connect(Command1, &QPushButton::clicked, this, &QWidget::hide);

    // TestApps writes to Label2, so it runs after the label exists.
    TestApps();
}

void frmWarning::TestApps() {
    std::string list = RunningApplications(count_);
    if (list != list_) {
        list_ = std::move(list);
        Label2->setText(Shown(list_));
    }
    if (list_.empty()) hide();
}

void WaitWithWarningDialog(const ProcessCounter& count) {
    frmWarning form(count);
    if (form.List().empty()) return;
    // Centred on the screen, not modal: the loop below keeps it current.
    if (auto* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.show();
    while (form.isVisible()) {
        form.TestApps();
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        // Handling events may have hidden the form, so visibility is checked again to return
        // without a last pause.
        if (form.isVisible()) QThread::msleep(100);
    }
}

} // namespace cronsage
