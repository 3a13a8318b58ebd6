#pragma once

// A real caching proxy (Debian's squid) on a loopback port, for tests of the
// program behind a proxy. It resolves the host names it is given to
// 127.0.0.1 from a hosts file of its own: an address on such a name reaches
// the test's servers only through the proxy (the system cannot resolve it),
// and Qt, like every browser, sends loopback addresses past any proxy. Its
// access log is the proof of what went through it.
//
// A Windows suite under Wine cannot start a Linux program: there the proxy
// is the one tests/win/with_proxy.sh started around the suite, named by
// KIVO_TEST_PROXY_PORT and KIVO_TEST_PROXY_LOG (its names are fixed there).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <string>

#ifdef Q_OS_WIN
// The registry alone: the window functions would hide classes of ours of
// the same name (UpdateWindow).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#define NOUSER
#include <windows.h>
#undef NOUSER
#endif


class ProxyServer final
{
public:
    ProxyServer() = default;
    ProxyServer(const ProxyServer&) = delete;
    ProxyServer& operator=(const ProxyServer&) = delete;
    ~ProxyServer() { stop(); }

    static bool available()
    {
#ifdef Q_OS_WIN
        return qEnvironmentVariableIsSet("KIVO_TEST_PROXY_PORT");
#else
        return !squid().isEmpty();
#endif
    }

    // With a user and password, the proxy asks for them (basic
    // authentication, 407) before it serves anything.
    bool start(const QStringList& hostNames, const QString& user = {}, const QString& password = {})
    {
        if (!available())
            return false;
#ifdef Q_OS_WIN
        // The wrapper's squid resolves its own names and asks for no login.
        static const QStringList itsNames{QStringLiteral("files.kivo.test"),
                                          QStringLiteral("update.kivo.test")};
        for (const QString& name : hostNames)
            if (!itsNames.contains(name))
                return false;
        if (!user.isEmpty())
            return false;
        m_port = quint16(qEnvironmentVariableIntValue("KIVO_TEST_PROXY_PORT"));
        m_log = qEnvironmentVariable("KIVO_TEST_PROXY_LOG");
        // What went through it before this test is not this test's.
        QFile(m_log).resize(0);
        return m_port > 0;
#endif
        if (!m_dir.isValid())
            return false;
        m_log = path(u"access.log");
        // Run as root, squid drops to its own user, which must write here.
        QFile::setPermissions(m_dir.path(), QFileDevice::Permission(0x7777));
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        m_port = probe.serverPort();
        probe.close();
        QFile hosts(path(u"hosts"));
        if (!hosts.open(QIODevice::WriteOnly))
            return false;
        for (const QString& name : hostNames)
            hosts.write("127.0.0.1 " + name.toUtf8() + "\n");
        hosts.close();
        QString access = QStringLiteral("http_access allow localhost\n");
        if (!user.isEmpty()) {
            QProcess hash;
            hash.start(QStringLiteral("openssl"), {QStringLiteral("passwd"), QStringLiteral("-apr1"),
                                                   QStringLiteral("-stdin")});
            hash.write(password.toUtf8() + "\n");
            hash.closeWriteChannel();
            if (!hash.waitForFinished(10000) || hash.exitCode() != 0)
                return false;
            QFile passwords(path(u"passwords"));
            if (!passwords.open(QIODevice::WriteOnly))
                return false;
            passwords.write(user.toUtf8() + ":" + hash.readAllStandardOutput());
            passwords.close();
            QFile::setPermissions(path(u"passwords"), QFileDevice::Permission(0x4444));
            access = QStringLiteral("auth_param basic program %1 %2\n"
                                    "auth_param basic realm kivo-test\n"
                                    "acl users proxy_auth REQUIRED\n"
                                    "http_access allow localhost users\n")
                         .arg(QStringLiteral("/usr/lib/squid/basic_ncsa_auth"), path(u"passwords"));
        }
        QFile conf(path(u"squid.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(QStringLiteral("http_port 127.0.0.1:%1\n"
                                  "hosts_file %2\n"
                                  "dns_nameservers 127.0.0.1\n"
                                  "access_log stdio:%3\n"
                                  "cache_log %4\n"
                                  "pid_filename %5\n"
                                  "coredump_dir %6\n"
                                  "cache deny all\n"
                                  "cache_mem 8 MB\n"
                                  "pinger_enable off\n"
                                  "strip_query_terms off\n"
                                  "shutdown_lifetime 0 seconds\n")
                       .arg(m_port)
                       .arg(path(u"hosts"), path(u"access.log"), path(u"cache.log"),
                           path(u"squid.pid"), m_dir.path())
                       .toUtf8()
                   + access.toUtf8() + "http_access deny all\n");
        conf.close();
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(
            squid(), { QStringLiteral("-N"), QStringLiteral("-f"), path(u"squid.conf") });
        if (!m_process.waitForStarted(5000))
            return false;
        // Ready once it takes connections.
        return QTest::qWaitFor(
            [this] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, m_port);
                return s.waitForConnected(200);
            },
            20000);
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // The addresses of the requests the proxy has served so far, as they
    // went on the wire (percent-encoded); connections that asked nothing
    // (the readiness probe) and requests it refused for want of a login
    // (407) are left out. refused: those refused alone.
    QStringList requests(bool refused = false) const
    {
        QFile log(m_log);
        QStringList out;
        if (!log.open(QIODevice::ReadOnly))
            return out;
        // time elapsed client code/status bytes method address ...
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 6 && fields[6].startsWith("http")
                && fields[3].endsWith("/407") == refused)
                out << QString::fromUtf8(fields[6]);
        }
        return out;
    }

private:
    static QString squid()
    {
        return QStandardPaths::findExecutable(
            QStringLiteral("squid"), { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin") });
    }

    QString path(QStringView name) const { return QDir(m_dir.path()).filePath(name.toString()); }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_log;
};

#ifdef Q_OS_WIN
// For its lifetime, the user's Internet settings name the proxy (host:port
// of proxyAddress) for every address but the exempted ones, or name none,
// as the system's Internet Options write them: the connection's settings
// (version, counter, flags, then the proxy and the names that go direct,
// each a length and its bytes, and no script). Direct again at its end.
class ProxyEnvironment final
{
public:
    explicit ProxyEnvironment(const QString& proxyAddress, const QString& exempt = {})
    {
        const QString hostPort = QUrl(proxyAddress).authority();
        set(proxyAddress.isEmpty() ? connection(1, {}, {})
                                   : connection(1 | 2, hostPort.toStdString(),
                                                (exempt.isEmpty() ? QStringLiteral("<local>")
                                                                  : exempt + QStringLiteral(";<local>"))
                                                    .toStdString()));
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;
    ~ProxyEnvironment() { set(connection(1, {}, {})); }

    bool isSet() const { return m_set; }

private:
    static std::string connection(DWORD flags, const std::string& proxy, const std::string& bypass)
    {
        std::string b;
        const auto word = [&b](DWORD v) { b.append(reinterpret_cast<const char*>(&v), 4); };
        word(0x46);
        word(1);
        word(flags);
        word(DWORD(proxy.size()));
        b += proxy;
        word(DWORD(bypass.size()));
        b += bypass;
        word(0); // no configuration script
        b.append(32, '\0');
        return b;
    }
    void set(const std::string& value)
    {
        HKEY key = nullptr;
        m_set = RegCreateKeyExW(HKEY_CURRENT_USER,
                                L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet "
                                L"Settings\\Connections",
                                0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)
                == ERROR_SUCCESS
            && RegSetValueExW(key, L"DefaultConnectionSettings", 0, REG_BINARY,
                              reinterpret_cast<const BYTE*>(value.data()), DWORD(value.size()))
                == ERROR_SUCCESS;
        if (key)
            RegCloseKey(key);
    }

    bool m_set = false;
};
#else
// For its lifetime, the process's environment names the proxy for http
// addresses as a desktop session does (http_proxy), or names none; no_proxy
// holds the exempted names. What was there before comes back at its end.
class ProxyEnvironment final
{
public:
    explicit ProxyEnvironment(const QString& proxyAddress, const QString& exempt = {})
    {
        exempt.isEmpty() ? qunsetenv("no_proxy") : qputenv("no_proxy", exempt.toUtf8());
        if (proxyAddress.isEmpty())
            qunsetenv("http_proxy");
        else
            qputenv("http_proxy", proxyAddress.toUtf8());
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;
    ~ProxyEnvironment()
    {
        m_http.isNull() ? qunsetenv("http_proxy") : qputenv("http_proxy", m_http);
        m_no.isNull() ? qunsetenv("no_proxy") : qputenv("no_proxy", m_no);
    }

    bool isSet() const { return true; }

private:
    const QByteArray m_http = qgetenv("http_proxy");
    const QByteArray m_no = qgetenv("no_proxy");
};

// For its lifetime, the desktop's proxy settings name a proxy script (the
// automatic mode with its address), set as a user sets them, through
// GSettings in this session; then the desktop's settings are reset.
class DesktopProxyScript final
{
public:
    explicit DesktopProxyScript(const QString& scriptAddress)
    {
        // The settings service keeps them in the user's folders, the ones
        // this process was given, as a desktop session tells the bus at login.
        m_set = run(QStringLiteral("dbus-update-activation-environment"),
                    {QStringLiteral("HOME"), QStringLiteral("XDG_CONFIG_HOME")})
            && gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"),
                           QStringLiteral("autoconfig-url"), scriptAddress})
            && gsettings({QStringLiteral("set"), QStringLiteral("org.gnome.system.proxy"),
                          QStringLiteral("mode"), QStringLiteral("auto")});
    }
    DesktopProxyScript(const DesktopProxyScript&) = delete;
    DesktopProxyScript& operator=(const DesktopProxyScript&) = delete;
    ~DesktopProxyScript()
    {
        gsettings({QStringLiteral("reset-recursively"), QStringLiteral("org.gnome.system.proxy")});
    }

    bool isSet() const { return m_set; }

private:
    static bool gsettings(const QStringList& arguments)
    {
        return run(QStringLiteral("gsettings"), arguments);
    }
    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, arguments);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit
            && p.exitCode() == 0;
    }
    bool m_set = false;
};
#endif
