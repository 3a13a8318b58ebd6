// The browser-engine module: the one binary that links Qt WebEngine.

#include "../browserengine.h"

#include <QObject>
#include <QUrl>
#include <QWebEngineView>

class WebEngineModule final : public QObject, public BrowserEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KivoBrowserEngine_iid)
    Q_INTERFACES(BrowserEngine)
public:
    QWidget* createView(QWidget* parent) override
    {
        auto* view = new QWebEngineView(parent);
        return view;
    }

    void navigate(QWidget* view, const QUrl& url) override
    {
        if (auto* v = qobject_cast<QWebEngineView*>(view))
            v->setUrl(url);
    }
};

#include "webenginemodule.moc"
