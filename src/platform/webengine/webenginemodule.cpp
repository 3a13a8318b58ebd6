// The browser-engine module: the one binary that links Qt WebEngine.

#include "../browserengine.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

class EngineDownload final : public DownloadRequest
{
public:
    explicit EngineDownload(QWebEngineDownloadRequest* request)
        : m_request(request)
        , m_url(request->url())
        , m_suggested(request->suggestedFileName())
        , m_directory(request->downloadDirectory())
    {
    }

    ~EngineDownload() override
    {
        for (const auto& c : m_connections)
            QObject::disconnect(c);
    }

    QUrl url() const override { return m_url; }
    QString suggestedFileName() const override { return m_suggested; }
    QString defaultDirectory() const override { return m_directory; }
    qint64 totalBytes() const override { return m_request ? m_request->totalBytes() : -1; }
    qint64 receivedBytes() const override { return m_request ? m_request->receivedBytes() : 0; }

    State state() const override
    {
        if (!m_request)
            return m_accepted ? State::Interrupted : State::Cancelled;
        switch (m_request->state()) {
        case QWebEngineDownloadRequest::DownloadRequested: return State::Requested;
        case QWebEngineDownloadRequest::DownloadInProgress: return State::InProgress;
        case QWebEngineDownloadRequest::DownloadCompleted: return State::Completed;
        case QWebEngineDownloadRequest::DownloadCancelled: return State::Cancelled;
        case QWebEngineDownloadRequest::DownloadInterrupted: return State::Interrupted;
        }
        return State::Interrupted;
    }

    QString interruptReason() const override
    {
        return m_request ? m_request->interruptReasonString() : QString();
    }

    void accept(const QString& directory, const QString& fileName) override
    {
        if (!m_request || m_accepted)
            return;
        m_accepted = true;
        m_request->setDownloadDirectory(directory);
        m_request->setDownloadFileName(fileName);
        m_request->accept();
    }

    void cancel() override
    {
        if (m_request)
            m_request->cancel();
    }

    void setObserver(std::function<void()> observer) override
    {
        for (const auto& c : m_connections)
            QObject::disconnect(c);
        m_connections.clear();
        if (!m_request || !observer)
            return;
        auto* r = m_request.data();
        m_connections = {
            QObject::connect(r, &QWebEngineDownloadRequest::receivedBytesChanged, r, observer),
            QObject::connect(r, &QWebEngineDownloadRequest::totalBytesChanged, r, observer),
            QObject::connect(r, &QWebEngineDownloadRequest::stateChanged, r, observer),
            QObject::connect(r, &QObject::destroyed, r, observer),
        };
    }

private:
    QPointer<QWebEngineDownloadRequest> m_request;
    QUrl m_url;
    QString m_suggested;
    QString m_directory;
    bool m_accepted = false;
    QList<QMetaObject::Connection> m_connections;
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
        connectProfile();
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
        if (auto* v = qobject_cast<QWebEngineView*>(view))
            v->page()->runJavaScript(script, [result](const QVariant& value) {
                if (result)
                    result(value);
            });
    }

    void setDownloadHandler(DownloadHandler handler) override
    {
        m_handler = std::move(handler);
        connectProfile();
    }

private:
    void connectProfile()
    {
        if (m_profileConnected)
            return;
        m_profileConnected = true;
        connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested, this,
                [this](QWebEngineDownloadRequest* request) {
                    // A download nobody accepts here is dropped by the engine.
                    if (m_handler)
                        m_handler(std::make_shared<EngineDownload>(request));
                });
    }

    DownloadHandler m_handler;
    bool m_profileConnected = false;
};

#include "webenginemodule.moc"
