// The browser engine on Linux: Qt WebEngine in a module of its own, loaded
// on first use so that the program binary never links it.

#include "web/browserbox.h"

#include "web/browserengine.h"
#include "web/engineenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

using namespace Qt::StringLiterals;

namespace {

QString moduleFileName()
{
    return u"kivo_browser_engine.so"_s;
}

QStringList moduleCandidates(const QStringList& given)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    return !given.isEmpty() ? given : QStringList{
        QDir(appDir).filePath(moduleFileName()),
        QDir(appDir).filePath(u"../lib/kivo-launcher/"_s + moduleFileName()),
    };
}

} // namespace

BrowserEngine* BrowserEngineLoader::loadSystemEngine()
{
    const QStringList candidates = moduleCandidates(m_candidates);
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // The module is never unloaded (Chromium does not support it): a
        // QPluginLoader leaves its library loaded when it goes.
        prepareSharedGraphicsContext();
        m_plugin = std::make_unique<QPluginLoader>(path);
        QObject* instance = m_plugin->instance();
        if (auto* engine = qobject_cast<BrowserEngine*>(instance))
            return engine;
        m_error = m_plugin->errorString();
    }
    if (m_error.isEmpty())
        m_error = u"browser engine module not found (%1)"_s.arg(candidates.join(u", "_s));
    qWarning("kivo: the browser engine is unavailable: %s", qPrintable(m_error));
    return nullptr;
}
