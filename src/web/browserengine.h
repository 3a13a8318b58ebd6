#pragma once

// Interface between the program and the browser-engine module. The module
// (kivo_browser_engine) is the only binary that links Qt WebEngine; the
// program loads it when a browser box first navigates (the music, the about
// window's box), so start-up and downloads never pay for the engine. This
// header must stay free of WebEngine types.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>

class QObject;
class QWidget;

class BrowserEngine
{
public:
    virtual ~BrowserEngine() = default;

    // A view for one browser box, never shown; parent may be null.
    // The returned object emits loadFinished(bool) and urlChanged(QUrl).
    virtual QWidget* createView(QWidget* parent) = 0;
    virtual void navigate(QWidget* view, const QUrl& url) = 0;
    // Lets the view's pages play media without a user gesture.
    virtual void allowAutoplay(QWidget* view) = 0;
    // Runs script in the view's page; result gets its value (on the
    // user-interface thread).
    virtual void runJavaScript(QWidget* view, const QString& script,
                               std::function<void(const QVariant&)> result) = 0;
};

#define KivoBrowserEngine_iid "org.kivo.launcher.BrowserEngine/4"
Q_DECLARE_INTERFACE(BrowserEngine, KivoBrowserEngine_iid)
