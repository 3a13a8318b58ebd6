// The single-instance socket with the system's own AF_UNIX calls: Qt's
// local socket would load Qt Network (and Kerberos, libproxy with it) into
// every start for five bytes.

#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr char Show[] = "show\n";
constexpr int HandOverMs = 1000;

// False when the path does not fit an AF_UNIX address.
bool fillAddress(sockaddr_un& address, const QByteArray& path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

// Waits for fd to be ready for events, up to HandOverMs.
bool waitFor(int fd, short events)
{
    pollfd p{fd, events, 0};
    int n;
    do
        n = ::poll(&p, 1, HandOverMs);
    while (n < 0 && errno == EINTR);
    return n == 1 && (p.revents & events);
}

// Tells a launcher listening at path to come to the front; false when
// nobody takes the message within a second.
bool tellRunning(const QByteArray& path)
{
    sockaddr_un address;
    if (!fillAddress(address, path))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (rc < 0 && (errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT)) {
        int error = 0;
        socklen_t length = sizeof error;
        rc = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 ? 0 : -1;
    }
    if (rc == 0 && waitFor(fd, POLLOUT))
        sent = ::send(fd, Show, sizeof Show - 1, MSG_NOSIGNAL) == ssize_t(sizeof Show - 1);
    ::close(fd);
    return sent;
}

} // namespace

struct SingleInstance::Listening
{
    ~Listening()
    {
        delete notifier;
        if (fd >= 0) {
            ::close(fd);
            // The socket file goes with the launcher that made it, unless a
            // later one has taken the path meanwhile.
            struct stat now;
            if (::stat(path.constData(), &now) == 0 && now.st_ino == inode)
                ::unlink(path.constData());
        }
    }
    int fd = -1;
    QByteArray path;
    ino_t inode = 0;
    QSocketNotifier* notifier = nullptr;
};

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(u"kivo-launcher.socket"_s);
    return QDir(QDir::tempPath()).filePath(u"kivo-launcher-%1.socket"_s.arg(::getuid()));
}

void SingleInstance::markRunning() {}

bool SingleInstance::handOverToRunning()
{
    const QByteArray path = QFile::encodeName(socketPath());
    if (tellRunning(path))
        return true;
    markRunning();
    sockaddr_un address;
    if (!fillAddress(address, path))
        return false; // still one window here; only the hand-over is lost
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Nobody answers: a socket left by a launcher that ended is ours now.
    ::unlink(path.constData());
    // Only this user may connect: the socket file is made without rights
    // for anyone else.
    const mode_t mask = ::umask(0077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(mask);
    struct stat made;
    if (bound != 0 || ::listen(fd, 8) != 0 || ::stat(path.constData(), &made) != 0) {
        ::close(fd);
        return false;
    }
    m_listening = std::make_unique<Listening>();
    m_listening->fd = fd;
    m_listening->path = path;
    m_listening->inode = made.st_ino;
    m_listening->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(m_listening->notifier, &QSocketNotifier::activated, this, [this, fd] {
        int peer;
        while ((peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
            // Read when the message is there, then hang up; a peer that
            // closes without it is only hung up on.
            auto* reader = new QSocketNotifier(peer, QSocketNotifier::Read, this);
            connect(reader, &QSocketNotifier::activated, this, [this, reader, peer] {
                char bytes[16];
                const ssize_t n = ::recv(peer, bytes, sizeof bytes, 0);
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    return;
                reader->setEnabled(false);
                reader->deleteLater();
                ::close(peer);
                if (n >= 4 && std::memcmp(bytes, Show, 4) == 0)
                    Q_EMIT activationRequested();
            });
        }
    });
    return false;
}
