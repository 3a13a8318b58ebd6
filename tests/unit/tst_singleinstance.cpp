// One launcher per user: the second start hands over to the first through
// the socket in the user's runtime folder.

#include "app/singleinstance.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A raw client of the socket, as a later start (or anything else) is.
bool sendRaw(const QString& path, const QByteArray& bytes)
{
    // The {} fills the structure with zeros, so the path, copied without its terminator, still
    // ends in a NUL.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(address.sun_path, p.constData(), std::size_t(p.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // True means that the bytes were handed to the socket, not that the launcher has read them.
    // With no bytes send() gives 0, which equals the size, so a connection closed in silence
    // counts as sent.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, bytes.constData(), std::size_t(bytes.size()), 0) == bytes.size();
    ::close(fd);
    return ok;
}

} // namespace

// Several SingleInstance objects in one process play the parts of several starts; the first to
// find nobody running becomes the listener.
class TestSingleInstance final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A new folder for each test: assigning it deletes the previous one with any socket still
        // in it.
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        QFile::setPermissions(m_runtime->path(), QFile::ReadOwner | QFile::WriteOwner
                                                     | QFile::ExeOwner);
        // Has to be set before a test asks for the socket path or makes an instance.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
        // If the path did not follow the variable, the tests would talk to the user's own running
        // launcher.
        QVERIFY(SingleInstance::socketPath().startsWith(m_runtime->path()));
    }

    void secondStartHandsOverToTheFirst()
    {
        SingleInstance first;
        // False means that nobody answered; from then on this instance listens, so it must be
        // called before the second one's.
        QVERIFY(!first.handOverToRunning());
        QSignalSpy shown(&first, &SingleInstance::activationRequested);
        // Only this user may reach the socket.
        struct stat made;
        QCOMPARE(::stat(QFile::encodeName(SingleInstance::socketPath()).constData(), &made), 0);
        QVERIFY(S_ISSOCK(made.st_mode));
        QCOMPARE(int(made.st_mode & (S_IRWXG | S_IRWXO)), 0);

        SingleInstance second;
        QVERIFY(second.handOverToRunning());
        // The first instance lives in this same thread and needs the event loop to notice the
        // connection, so the count is awaited and not read at once.
        QTRY_COMPARE(shown.count(), 1);
        SingleInstance third;
        QVERIFY(third.handOverToRunning());
        QTRY_COMPARE(shown.count(), 2);
    }

    void otherBytesBringNothingToTheFront()
    {
        SingleInstance first;
        QVERIFY(!first.handOverToRunning());
        QSignalSpy shown(&first, &SingleInstance::activationRequested);
        QVERIFY(sendRaw(SingleInstance::socketPath(), "hello\n"));
        QVERIFY(sendRaw(SingleInstance::socketPath(), QByteArray()));
        // Runs the event loop so that the bytes really are taken in; checked at once, the count
        // would be 0 even if "hello" were obeyed.
        QTest::qWait(300);
        QCOMPARE(shown.count(), 0);
        // Shows that the listener still works after the wrong bytes, and so that the 0 above was a
        // refusal and not silence.
        QVERIFY(sendRaw(SingleInstance::socketPath(), "show\n"));
        QTRY_COMPARE(shown.count(), 1);
    }

    void socketOfALauncherThatEndedIsTakenOver()
    {
        // A socket file nobody listens at, as a launcher that was killed
        // leaves it.
        {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray p = QFile::encodeName(SingleInstance::socketPath());
            std::memcpy(address.sun_path, p.constData(), std::size_t(p.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // bind() creates the file, and closing the descriptor does not remove it. As listen()
            // was never called, a connection to it is refused.
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
        }
        QVERIFY(QFile::exists(SingleInstance::socketPath()));
        SingleInstance first;
        // The file's presence alone must not pass for a running launcher: the instance has to take
        // the address over and listen, which the second one then proves.
        QVERIFY(!first.handOverToRunning());
        QSignalSpy shown(&first, &SingleInstance::activationRequested);
        SingleInstance second;
        QVERIFY(second.handOverToRunning());
        QTRY_COMPARE(shown.count(), 1);
    }

    void socketGoesWithItsLauncher()
    {
        {
            SingleInstance first;
            QVERIFY(!first.handOverToRunning());
            QVERIFY(QFile::exists(SingleInstance::socketPath()));
        }
        // The inner block has ended, so the first instance is destroyed and its socket file must
        // have gone with it.
        QVERIFY(!QFile::exists(SingleInstance::socketPath()));
        SingleInstance next;
        QVERIFY(!next.handOverToRunning()); // nobody left to hand over to
    }

private:
    // Outlives the instances, which are locals of the tests, so their sockets are closed before
    // the folder is deleted.
    std::unique_ptr<QTemporaryDir> m_runtime;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
