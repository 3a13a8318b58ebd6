// The browser-engine module: the one binary that links Qt WebEngine.

#include "web/browserengine.h"

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWidget>

namespace {

// A browser box's page, held by a widget that is never shown. Our boxes
// only load and play out of sight, so no web view is made: a view brings
// the scene graph and, with it, the system's GL driver into the program
// (about 30 MiB with a software driver) to draw pages nobody sees.
class PageHolder final : public QWidget
{
    Q_OBJECT
public:
    explicit PageHolder(QWidget* parent)
        : QWidget(parent)
        , m_page(new QWebEnginePage(this))
    {
        connect(m_page, &QWebEnginePage::loadFinished, this, &PageHolder::loadFinished);
        connect(m_page, &QWebEnginePage::urlChanged, this, &PageHolder::urlChanged);
    }
    QWebEnginePage* page() const { return m_page; }

Q_SIGNALS:
    void loadFinished(bool ok);
    void urlChanged(const QUrl& url);

private:
    QWebEnginePage* m_page;
};

} // namespace

class WebEngineModule final : public QObject, public BrowserEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KivoBrowserEngine_iid)
    Q_INTERFACES(BrowserEngine)
public:
    QWidget* createView(QWidget* parent) override
    {
        return new PageHolder(parent);
    }

    void navigate(QWidget* view, const QUrl& url) override
    {
        if (auto* v = qobject_cast<PageHolder*>(view))
            v->page()->setUrl(url);
    }

    void allowAutoplay(QWidget* view) override
    {
        if (auto* v = qobject_cast<PageHolder*>(view))
            v->page()->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture,
                                                false);
    }

    void runJavaScript(QWidget* view, const QString& script,
                       std::function<void(const QVariant&)> result) override
    {
        if (auto* v = qobject_cast<PageHolder*>(view))
            v->page()->runJavaScript(script, [result](const QVariant& value) {
                if (result)
                    result(value);
            });
    }
};

#include "browserengine_linux.moc"
