#pragma once

// A second start of the manager for a folder whose manager runs raises the
// running window instead of opening another. The running manager (the one
// holding the folder's lock) listens on a local socket beside that lock file;
// the second start connects, asks for "raise" and ends. The socket belongs to
// the folder, never to a process name, so managers of different folders run
// side by side.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace cronsage {

class clsRaiseChannel : public QObject {
    Q_OBJECT

public:
    // The socket of the manager of appFolder (ending in "/"): beside its lock
    // file, or, where that path is too long for a socket, in the user's
    // runtime folder under a name made from the folder.
    static QString SocketPath(const std::string& appFolder);

    // The second start: asks the running manager of appFolder to raise its
    // window. False when none listens (it may still be starting).
    static bool AskToRaise(const std::string& appFolder);

    // The running manager, which holds the folder's lock: listens, and calls
    // raise for each request. A socket left by a manager that ended is
    // replaced (the lock says no manager of the folder runs).
    clsRaiseChannel(const std::string& appFolder, std::function<void()> raise,
                    QObject* parent = nullptr);
    ~clsRaiseChannel() override;

    bool Listening() const;
    // Why it does not listen; empty while it does.
    QString Error() const { return error_; }
    // How many requests it answered.
    int Requests() const { return requests_; }

private:
    void TakeConnection();

    std::unique_ptr<QLocalServer> server_;
    std::function<void()> raise_;
    QString error_;
    int requests_ = 0;
};

} // namespace cronsage
