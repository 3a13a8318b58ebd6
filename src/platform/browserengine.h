#pragma once

// Interface between the program and the browser-engine module. The module
// (kivo_browser_engine) is the only binary that links Qt WebEngine; the
// program loads it when a browser box first navigates, so start-up never pays
// for the engine. This header must stay free of WebEngine types.

#include <QtPlugin>

class QObject;
class QUrl;
class QWidget;

class BrowserEngine
{
public:
    virtual ~BrowserEngine() = default;

    // A view for one browser box, a child of parent that is never shown.
    // The returned object emits loadFinished(bool) and urlChanged(QUrl).
    virtual QWidget* createView(QWidget* parent) = 0;
    virtual void navigate(QWidget* view, const QUrl& url) = 0;
};

#define KivoBrowserEngine_iid "org.kivo.launcher.BrowserEngine/1"
Q_DECLARE_INTERFACE(BrowserEngine, KivoBrowserEngine_iid)
