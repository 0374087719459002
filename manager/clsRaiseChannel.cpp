#include "manager/clsRaiseChannel.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <sys/un.h>

namespace cronsage {

namespace {

constexpr std::string_view kSocketFile = "cronsage-manager.sock";
const QByteArray kRaiseRequest = QByteArrayLiteral("raise\n");
constexpr int kConnectWaitMs = 2000;

} // namespace

QString clsRaiseChannel::SocketPath(const std::string& appFolder) {
    const std::string beside = appFolder + std::string(kSocketFile);
    if (beside.size() < sizeof(sockaddr_un::sun_path)) return QString::fromStdString(beside);
    // A socket's path has a small limit; the folder's own name then picks one.
    const QByteArray name =
        QCryptographicHash::hash(QByteArray::fromStdString(appFolder), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + QStringLiteral("/cronsage-manager-") + QString::fromLatin1(name) +
           QStringLiteral(".sock");
}

bool clsRaiseChannel::AskToRaise(const std::string& appFolder) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath(appFolder), QIODevice::WriteOnly);
    if (!socket.waitForConnected(kConnectWaitMs)) return false;
    // The request waits in the socket for the running manager's event loop,
    // which answers it whenever it next runs: nothing to wait for here.
    socket.write(kRaiseRequest);
    const bool sent = socket.waitForBytesWritten(kConnectWaitMs);
    socket.disconnectFromServer();
    return sent;
}

clsRaiseChannel::clsRaiseChannel(const std::string& appFolder, std::function<void()> raise,
                                 QObject* parent)
    : QObject(parent), server_(std::make_unique<QLocalServer>()), raise_(std::move(raise)) {
    const QString path = SocketPath(appFolder);
    // Only this user may ask; the caller holds the folder's lock, so a socket
    // already there is one a manager that ended left behind.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(path);
    if (!server_->listen(path)) {
        error_ = QStringLiteral("a second start cannot raise this window: ") + path +
                 QStringLiteral(": ") + server_->errorString();
        return;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &clsRaiseChannel::TakeConnection);
}

clsRaiseChannel::~clsRaiseChannel() {
    // The socket file goes with the listener.
    if (server_) server_->close();
}

bool clsRaiseChannel::Listening() const {
    return server_ && server_->isListening();
}

void clsRaiseChannel::TakeConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto read = [this, socket] {
            // One short request; anything else is ignored.
            if (socket->bytesAvailable() < kRaiseRequest.size()) return;
            const QByteArray request = socket->read(kRaiseRequest.size());
            socket->disconnectFromServer();
            if (request != kRaiseRequest) return;
            ++requests_;
            if (raise_) raise_();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read(); // what came before the connection was taken
    }
}

} // namespace cronsage
