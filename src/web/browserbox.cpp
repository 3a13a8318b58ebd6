#include "browserbox.h"

#include "web/browserengine.h"
#include "web/engineenvironment.h"
#if defined(Q_OS_WIN)
#include "web/win/browserengine_win.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

using namespace Qt::StringLiterals;

namespace {

QString moduleFileName()
{
#if defined(Q_OS_WIN)
    return u"kivo_browser_engine.dll"_s;
#elif defined(Q_OS_MACOS)
    return u"kivo_browser_engine.dylib"_s;
#else
    return u"kivo_browser_engine.so"_s;
#endif
}

} // namespace

BrowserEngineLoader::BrowserEngineLoader(QStringList candidates)
    : m_candidates(std::move(candidates))
{
}
BrowserEngineLoader::~BrowserEngineLoader() = default;

BrowserEngine* BrowserEngineLoader::engine()
{
    BrowserEngine* engine = load();
    if (!engine)
        tell();
    return engine;
}

void BrowserEngineLoader::tell()
{
    if (m_told)
        return;
    m_told = true;
    if (m_notice)
        m_notice(m_error);
}

void BrowserEngineLoader::reportUnusable(const QString& why)
{
    if (m_error.isEmpty()) {
        m_error = why;
        qWarning("kivo: the browser engine is unavailable: %s", qPrintable(m_error));
    }
    tell();
}

QStringList BrowserEngineLoader::candidates() const
{
    const QString appDir = QCoreApplication::applicationDirPath();
    return !m_candidates.isEmpty() ? m_candidates : QStringList{
        QDir(appDir).filePath(moduleFileName()),
        QDir(appDir).filePath(u"../lib/kivo-launcher/"_s + moduleFileName()),
    };
}

BrowserEngine* BrowserEngineLoader::load()
{
    if (m_tried)
        return m_engine;
    m_tried = true;
#if defined(Q_OS_WIN)
    m_engine = systemWebBrowserEngine();
    return m_engine;
#endif
    const QStringList candidates = this->candidates();
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        // The module is never unloaded (Chromium does not support it): a
        // QPluginLoader leaves its library loaded when it goes.
        prepareSharedGraphicsContext();
        m_plugin = std::make_unique<QPluginLoader>(path);
        QObject* instance = m_plugin->instance();
        if (auto* e = qobject_cast<BrowserEngine*>(instance)) {
            m_engine = e;
            return m_engine;
        }
        m_error = m_plugin->errorString();
    }
    if (m_error.isEmpty())
        m_error = u"browser engine module not found (%1)"_s.arg(candidates.join(u", "_s));
    qWarning("kivo: the browser engine is unavailable: %s", qPrintable(m_error));
    return nullptr;
}

BrowserBox::BrowserBox(BrowserEngineLoader& loader, QWidget* parent)
    : QWidget(parent)
    , m_loader(loader)
{
    // The box has nothing to show; its page works out of sight.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool BrowserBox::ensureView()
{
    if (m_view)
        return true;
    BrowserEngine* engine = m_loader.engine();
    if (!engine)
        return false;
    // The view is a top-level of its own that is never shown, owned by this
    // box. As a child inside a visible window, the engine's first render
    // would make Qt re-create that window's native window (a new X window:
    // flicker, the taskbar entry gone and back, the keyboard focus lost).
    m_view = engine->createView(nullptr);
    if (!m_view) {
        m_loader.reportUnusable(u"the web control could not be created"_s);
        return false;
    }
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->hide();
    if (m_autoplay)
        engine->allowAutoplay(m_view);
    connect(m_view, SIGNAL(loadFinished(bool)), this, SIGNAL(loadFinished(bool)));
    return true;
}

BrowserBox::~BrowserBox()
{
    delete m_view.data();
}

void BrowserBox::setAddress(const QString& address)
{
    setUrl(QUrl(address, QUrl::TolerantMode));
    m_address = address;
}

void BrowserBox::setUrl(const QUrl& url)
{
    m_address = url.toString();
    Q_EMIT navigated(url);
    if (!ensureView())
        return; // no engine: the navigation is lost, as any failed load is
    BrowserEngine* engine = m_loader.engine();
    engine->navigate(m_view, url);
}

void BrowserBox::runJavaScript(const QString& script, std::function<void(const QVariant&)> result)
{
    if (!m_view)
        return;
    m_loader.engine()->runJavaScript(m_view, script, std::move(result));
}
