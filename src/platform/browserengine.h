#pragma once

// Interface between the program and the browser-engine module. The module
// (kivo_browser_engine) is the only binary that links Qt WebEngine; the
// program loads it when a browser box first navigates, so start-up never pays
// for the engine. This header must stay free of WebEngine types.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>
#include <memory>

class QObject;
class QWidget;

// A file the engine offers for download. It must be accepted (or left)
// while the download handler runs; afterwards it reports its progress.
class DownloadRequest
{
public:
    enum class State
    {
        Requested,
        InProgress,
        Completed,
        Cancelled,
        Interrupted,
    };

    virtual ~DownloadRequest() = default;
    virtual QUrl url() const = 0;
    virtual QString suggestedFileName() const = 0;
    virtual QString defaultDirectory() const = 0;
    virtual qint64 totalBytes() const = 0; // -1 while unknown
    virtual qint64 receivedBytes() const = 0;
    virtual State state() const = 0;
    // Why an interrupted download stopped, in the engine's words.
    virtual QString interruptReason() const = 0;
    virtual void accept(const QString& directory, const QString& fileName) = 0;
    virtual void cancel() = 0;
    // Called on the user-interface thread at every change of progress or state.
    virtual void setObserver(std::function<void()> observer) = 0;
};

using DownloadHandler = std::function<void(std::shared_ptr<DownloadRequest>)>;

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
    // Receives every download the engine offers, in any view.
    virtual void setDownloadHandler(DownloadHandler handler) = 0;
};

#define KivoBrowserEngine_iid "org.kivo.launcher.BrowserEngine/3"
Q_DECLARE_INTERFACE(BrowserEngine, KivoBrowserEngine_iid)
