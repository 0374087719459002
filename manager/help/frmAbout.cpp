/*
 * Builds a dialog with a picture, the version, an optional data folder, an optional web address,
 * and the licence and credits texts. The constructor creates all the labels up front and hides
 * those that have nothing to show, so the public pointers are valid once it returns. A mouse
 * release on the address label comes in through eventFilter, goes to Label4_Click and leaves
 * through the opener the dialog was given.
 */
#include "manager/help/frmAbout.h"

#include "manager/modLayout.h"
#include "shared/Application.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace cronsage {

namespace {

// The box's measures, in twips.
constexpr int kWidth = 6510;
constexpr int kHeight = 3315;

const QString kLicence =
    QStringLiteral("Copyright (C) 2026 The Cronsage developers. All rights reserved: no terms "
                   "for copying, changing or passing it on have been published yet.");
const QString kCredits =
    QStringLiteral("Built with Qt (LGPL 3), SQLCipher (BSD), Duktape (MIT), PCRE2 (BSD) and "
                   "SDL2_mixer (zlib); thanks to their authors.");

} // namespace

std::string VersionNumbers() {
    const Application app;
    return app.AppMajor() + "." + app.AppMinor() + "." + app.AppRevision();
}

// The parameters webSite and opener are moved from before the body runs, so the body must read
// webSite_ and not webSite. Qt::CustomizeWindowHint turns off the default title bar hints, leaving
// the title and the close button asked for here.
frmAbout::frmAbout(std::string webSite, UrlOpener opener, QWidget* parent,
                   const std::string& dataFolder)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      webSite_(std::move(webSite)), opener_(std::move(opener)) {
    setObjectName(QStringLiteral("frmAbout"));
    const QString version = QString::fromStdString(VersionNumbers());
    setWindowTitle(QStringLiteral("About Cronsage ") + version);
    setMinimumSize(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
    // The window's own font and the desktop's palette, dark ones included.

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap(QStringLiteral(":/manager/icons/about/about.png")));
    Image1->setAlignment(Qt::AlignCenter);

    Label2 = new QLabel(QStringLiteral("Version: ") + version, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);

    Label4 = new QLabel(QString::fromStdString(webSite_), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    QFont underlined = Label4->font();
    underlined.setUnderline(true);
    Label4->setFont(underlined);
    QPalette link = Label4->palette();
    // A QLabel draws plain text in the WindowText colour, so that role takes the link colour of
    // the same palette.
    link.setColor(QPalette::WindowText, link.color(QPalette::Link));
    Label4->setPalette(link);
    Label4->setCursor(Qt::PointingHandCursor);
    Label4->setVisible(!webSite_.empty());
    // A QLabel showing plain text has no click signal, so its mouse events are watched through
    // eventFilter.
    Label4->installEventFilter(this);

    Label5 = new QLabel(QStringLiteral("Data folder: ") + QString::fromStdString(dataFolder), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setWordWrap(true);
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label5->setVisible(!dataFolder.empty());

    lblLicence = new QLabel(kLicence, this);
    lblLicence->setObjectName(QStringLiteral("lblLicence"));
    lblCredits = new QLabel(kCredits, this);
    lblCredits->setObjectName(QStringLiteral("lblCredits"));
    for (QLabel* text : {lblLicence, lblCredits}) {
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    Command1 = new QPushButton(QStringLiteral("&Close"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addWidget(Label2);
    layout->addWidget(Label5);
    layout->addWidget(Label4);
    layout->addWidget(lblLicence);
    layout->addWidget(lblCredits);
    // Takes the spare height when the box is enlarged, which keeps the button row at the bottom.
    layout->addStretch();
    layout->addLayout(buttons);
}

// The test matters for direct calls, since a hidden label gets no clicks. Passing false for quiet
// lets a failed opening show its message box.
void frmAbout::Label4_Click() {
    if (!webSite_.empty()) OpenWebsite(opener_, webSite_, false);
}

// Acts on the release of whichever mouse button was pressed, then passes the event on to QDialog,
// so the label still gets its normal handling.
bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label4 && event->type() == QEvent::MouseButtonRelease) Label4_Click();
    return QDialog::eventFilter(watched, event);
}

} // namespace cronsage
