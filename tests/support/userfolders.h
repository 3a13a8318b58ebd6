#pragma once

// Gives the program the user folders a user of a new account has, rooted
// in a folder of the test's own: the program still finds them itself, the
// way it does on a desktop. On Linux that is HOME and XDG_CONFIG_HOME; on
// Windows the Downloads entry of the user's shell folders (what moving the
// folder in the file manager's properties writes).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QString>

class UserFolders final
{
public:
    explicit UserFolders(const QString& home)
    {
#ifdef Q_OS_WIN
        QSettings folders(QString::fromLatin1(ShellFolders), QSettings::NativeFormat);
        m_previous = folders.value(QString::fromLatin1(DownloadsId)).toString();
        folders.setValue(QString::fromLatin1(DownloadsId),
                         QDir::toNativeSeparators(QDir(home).filePath(QStringLiteral("Downloads"))));
#else
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
#endif
    }
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;
    ~UserFolders()
    {
#ifdef Q_OS_WIN
        // The prefix is shared by the suites: the user's folder goes back.
        QSettings folders(QString::fromLatin1(ShellFolders), QSettings::NativeFormat);
        if (m_previous.isEmpty())
            folders.remove(QString::fromLatin1(DownloadsId));
        else
            folders.setValue(QString::fromLatin1(DownloadsId), m_previous);
#endif
    }

private:
#ifdef Q_OS_WIN
    static constexpr const char* ShellFolders =
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    static constexpr const char* DownloadsId = "{374DE290-123F-4565-9164-39C4925E467B}";
    QString m_previous;
#endif
};

// The environment of a program the test starts as that user: the system's,
// with HOME and the XDG folders under home, so that the program keeps its
// feed, settings and data there, not in the home of whoever runs the tests.
inline QProcessEnvironment userEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    return env;
}
