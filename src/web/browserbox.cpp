#include "browserbox.h"

#include "web/browserengine.h"

#include <QPluginLoader>

using namespace Qt::StringLiterals;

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

BrowserEngine* BrowserEngineLoader::load()
{
    if (!m_tried) {
        m_tried = true;
        m_engine = loadSystemEngine();
    }
    return m_engine;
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
