#pragma once

// The about box: the product picture, the version, the data folder in use
// and, when a web site is set, its address as a link that opens it.

#include "manager/help/modWebLinks.h"

#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace cronsage {

class frmAbout : public QDialog {
    Q_OBJECT

public:
    // webSite empty: the link is hidden; dataFolder empty: no folder line.
    frmAbout(std::string webSite, UrlOpener opener, QWidget* parent = nullptr,
             const std::string& dataFolder = {});

    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr; // the version line
    QLabel* Label4 = nullptr; // the web site
    QLabel* Label5 = nullptr; // the data folder
    QLabel* lblLicence = nullptr;
    QLabel* lblCredits = nullptr;
    QPushButton* Command1 = nullptr;

    // Opens the web site, as its menu command does.
    void Label4_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string webSite_;
    UrlOpener opener_;
};

// "2.1.0": the program's major, minor and revision numbers.
std::string VersionNumbers();

} // namespace cronsage
