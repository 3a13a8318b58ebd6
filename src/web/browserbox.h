#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

class QPluginLoader;

#include "web/browserengine.h"

// Finds and loads the browser-engine module once, on first demand.
class BrowserEngineLoader final
{
    Q_DISABLE_COPY_MOVE(BrowserEngineLoader)
public:
    // Looks for the module in the given files; by default beside the running
    // program, then in ../lib/kivo-launcher. On Windows the engine is the
    // system's web control: there is no module, and candidates are unused.
    explicit BrowserEngineLoader(QStringList candidates = {});
    ~BrowserEngineLoader();
    // Loads the module on first use; a failure is logged and told (once).
    BrowserEngine* engine();
    bool isLoaded() const { return m_engine != nullptr; }
    // The engine is there but cannot make a view (the system's web control
    // is missing or broken): logged, and told once like a missing engine.
    void reportUnusable(const QString& why);
    QString errorString() const { return m_error; }
    // Told once, with the reason, when the module cannot be loaded; the
    // failure is logged too.
    void setUnavailableNotice(std::function<void(const QString& why)> notice)
    {
        m_notice = std::move(notice);
    }

private:
    BrowserEngine* load();
    // The system's engine: the module on Linux, the web control on Windows.
    BrowserEngine* loadSystemEngine();
    void tell();

    std::unique_ptr<QPluginLoader> m_plugin;
    BrowserEngine* m_engine = nullptr;
    std::function<void(const QString&)> m_notice;
    QStringList m_candidates;
    bool m_tried = false;
    bool m_told = false;
    QString m_error;
};

// An embedded browser that is never seen. Writing its address navigates it,
// also while the box or its page is hidden. The engine view is created on
// the first navigation.
class BrowserBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowserBox)
public:
    BrowserBox(BrowserEngineLoader& loader, QWidget* parent = nullptr);
    ~BrowserBox() override;

    // Addresses may hold blanks and Chinese characters as they stand.
    void setAddress(const QString& address);
    void setUrl(const QUrl& url);
    QString address() const { return m_address; }
    // The engine's view, or null before the first navigation (or when the
    // engine module could not be loaded). A hidden top-level of its own.
    QWidget* view() const { return m_view; }
    // Pages of this box may play media without a user gesture (the music box).
    void setAutoplay(bool on) { m_autoplay = on; }
    // Runs script in the current page; result gets nothing when there is no page.
    void runJavaScript(const QString& script, std::function<void(const QVariant&)> result);

Q_SIGNALS:
    void loadFinished(bool ok);
    // Every address write, before the engine starts on it.
    void navigated(const QUrl& url);

private:
    bool ensureView();

    BrowserEngineLoader& m_loader;
    QPointer<QWidget> m_view;
    QString m_address;
    bool m_autoplay = false;
};
