#include "app/singleinstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace {
constexpr QByteArrayView Show = "show\n";
} // namespace

// The Windows program is one file with Qt Network linked in: its local
// socket (a named pipe) costs nothing more to load here.
struct SingleInstance::Listening
{
    QLocalServer server;
};

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath()
{
    // A named pipe of this user's.
    return u"kivo-launcher-"_s + qEnvironmentVariable("USERNAME");
}

void SingleInstance::markRunning()
{
    // Held until the process ends, when the system closes it; never owned,
    // only its existence counts.
    static const HANDLE mark = CreateMutexW(nullptr, FALSE, L"Local\\KivoLauncherRunning");
    (void)mark;
}

bool SingleInstance::handOverToRunning()
{
    const QString path = socketPath();
    QLocalSocket other;
    other.connectToServer(path);
    if (other.waitForConnected(1000)) {
        other.write(Show.data(), Show.size());
        const bool sent = other.waitForBytesWritten(1000);
        other.disconnectFromServer();
        if (sent)
            return true;
    }
    markRunning();
    // Nobody answers: a pipe left by a launcher that ended is ours now.
    QLocalServer::removeServer(path);
    m_listening = std::make_unique<Listening>();
    QLocalServer* server = &m_listening->server;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path))
        return false; // still one window here; only the hand-over is lost
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket* s = server->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().startsWith(QByteArray(Show.data(), Show.size() - 1)))
                    Q_EMIT activationRequested();
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return false;
}
