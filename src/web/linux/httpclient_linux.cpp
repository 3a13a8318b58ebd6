// The HTTP client on Linux: a module of its own, loaded at the first press or
// feed fetch, so that no start pays for Qt Network and what it loads.

#include "web/httpclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <mutex>

using namespace Qt::StringLiterals;

HttpClient* httpClient(QString* whyNot)
{
    // One module for the process, loaded once (the updater asks from its
    // worker thread) and never unloaded: its replies and threads live as
    // long as the program.
    static std::once_flag once;
    static HttpClient* client = nullptr;
    // Held here, not dropped: what the module made stays reachable, as a
    // process-lifetime object is (the leak checker took it for lost).
    [[maybe_unused]] static QPluginLoader* loader = nullptr;
    static QString error;
    std::call_once(once, [] {
        const QString name = u"kivo_http_client.so"_s;
        const QString appDir = QCoreApplication::applicationDirPath();
        const QStringList candidates{QDir(appDir).filePath(name),
                                     QDir(appDir).filePath(u"../lib/kivo-launcher/"_s + name)};
        for (const QString& path : candidates) {
            if (!QFileInfo::exists(path))
                continue;
            auto* candidate = new QPluginLoader(path);
            if (auto* found = qobject_cast<HttpClient*>(candidate->instance())) {
                loader = candidate;
                client = found;
                return;
            }
            error = candidate->errorString();
            delete candidate;
        }
        if (error.isEmpty())
            error = u"HTTP client module not found (%1)"_s.arg(candidates.join(u", "_s));
        qWarning("kivo: the HTTP client is unavailable: %s", qPrintable(error));
    });
    if (!client && whyNot)
        *whyNot = error;
    return client;
}
