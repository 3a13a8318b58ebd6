#pragma once

// tests/support/download_server.py as a test uses it: started with its
// options, its port read, its request log parsed, ended with the test.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include "scriptedservers.h"


class ScriptedDownloadServer final
{
public:
    ScriptedDownloadServer() = default;
    ScriptedDownloadServer(const ScriptedDownloadServer&) = delete;
    ScriptedDownloadServer& operator=(const ScriptedDownloadServer&) = delete;
    ~ScriptedDownloadServer() { stop(); }

    // size: the bytes of every file; options as the script takes them. A
    // fixed port (--port) that another test's server still holds is waited
    // for, a bounded time.
    bool start(const QString& script, int size, const QStringList& options = {})
    {
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (startOnce(script, size, options))
                return true;
            if (!options.contains(QStringLiteral("--port")))
                return false;
            QTest::qWait(250);
        }
        return false;
    }

private:
    bool startOnce(const QString& script, int size, const QStringList& options)
    {
        stop();
        m_size = size;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"),
                        QStringList{script, QString::number(size)} + options);
        if (!m_process.waitForStarted(5000)) {
            qWarning("the test's server did not start: %s", qPrintable(m_process.errorString()));
            return false;
        }
        if (!m_process.waitForReadyRead(10000)) {
            stop(); // it could not listen
            return false;
        }
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0;
    }

public:
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000); // nothing of the test outlives it
    }

    int port() const { return m_port; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Every request answered so far, in order.
    QList<QJsonObject> requests()
    {
        while (m_process.canReadLine())
            m_log.append(QJsonDocument::fromJson(m_process.readLine()).object());
        return m_log;
    }
    // The answered GETs of a path (as decoded, hops and redirects left out).
    QList<QJsonObject> filesServed(const QString& path)
    {
        QList<QJsonObject> out;
        for (const QJsonObject& r : requests())
            if (r.value(QStringLiteral("path")).toString() == path
                && r.value(QStringLiteral("status")).toInt() != 302)
                out.append(r);
        return out;
    }

    // What the server sends for a path (version 1: after --changed).
    QByteArray body(const QString& path, int version = 0) const { return bodyFor(path, m_size, version); }
    static QByteArray bodyFor(const QString& path, int size, int version = 0)
    {
        int seed = version;
        for (const char c : path.toUtf8())
            seed += static_cast<unsigned char>(c);
        seed %= 251;
        QByteArray out(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            out[i] = char((qint64(i) * 7 + seed) % 251);
        return out;
    }

private:
    QProcess m_process;
    QList<QJsonObject> m_log;
    int m_port = 0;
    int m_size = 0;
};
