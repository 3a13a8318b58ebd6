// The browser-engine module: the one binary that links Qt WebEngine.

#include "../browserengine.h"

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Qt plugin through which the program drives web views while knowing them only as QWidget
// pointers. The methods that take a view cast it back first and do nothing when it is null or
// another kind of widget.
class WebEngineModule final : public QObject, public BrowserEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KivoBrowserEngine_iid)
    Q_INTERFACES(BrowserEngine)
public:
    QWidget* createView(QWidget* parent) override
    {
        // A parent owns the view; without one the caller must delete it.
        return new QWebEngineView(parent);
    }

    void navigate(QWidget* view, const QUrl& url) override
    {
        if (auto* v = qobject_cast<QWebEngineView*>(view))
            v->setUrl(url);
    }

    void allowAutoplay(QWidget* view) override
    {
        if (auto* v = qobject_cast<QWebEngineView*>(view))
            v->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    }

    void runJavaScript(QWidget* view, const QString& script,
                       std::function<void(const QVariant&)> result) override
    {
        // The script runs asynchronously: result is called later, so it must not refer to the
        // caller's locals.
        if (auto* v = qobject_cast<QWebEngineView*>(view))
            v->page()->runJavaScript(script, [result](const QVariant& value) {
                if (result)
                    result(value);
            });
    }
};

#include "webenginemodule.moc"
