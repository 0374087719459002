// CronsagePopup --title TEXT --icon 64|48|16 -- MESSAGE
// Shows one notice on top of other windows and ends when it is closed.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QString title, message;
    int icon = 64;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--title") && i + 1 < args.size()) {
            title = args[++i];
        } else if (args[i] == QLatin1String("--icon") && i + 1 < args.size()) {
            icon = args[++i].toInt();
        } else if (args[i] == QLatin1String("--")) {
            message = args.mid(i + 1).join(QLatin1Char(' '));
            break;
        }
    }
    QMessageBox::Icon kind = icon == 16   ? QMessageBox::Critical
                             : icon == 48 ? QMessageBox::Warning
                                          : QMessageBox::Information;
    QMessageBox box(kind, title, message, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    return 0;
}
