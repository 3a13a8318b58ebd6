#pragma once

#include "web/downloaddialog.h"
#include "web/downloadrequest.h"
#include "web/proxylogins.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

class Shell;

// The catalogue's downloads: each press of an entry is fetched by our own
// HTTP client; a file is offered in the save dialogue and followed in a
// DownloadDialog, a web page opens in the default browser.
class Downloads final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Downloads)
public:
    Downloads(SaveFileDialog& dialogs, Shell& shell, QObject* parent = nullptr);
    ~Downloads() override;

    // A press: the address written to the download box. A press of an
    // address whose file is still coming brings its dialogue to the front
    // instead; one whose answer is still awaited does nothing more.
    void fetch(const QUrl& address);

    // Files of these addresses (keyed by their encoded form) must have the
    // given SHA-256 and size; replaces the earlier list. Each press takes
    // its own address's entry, kept for that transfer whatever comes after.
    void setExpectedDigests(const QHash<QByteArray, ExpectedFile>& byEncodedUrl)
    {
        m_expected = byEncodedUrl;
    }

    // Lets the save dialogue get ready while the program is idle.
    void prepareSaveDialog() { m_dialogs.prepare(); }

    // Where the save dialogue opens: the folder the user chose last in this
    // run, else the user's download folder (made if missing), else home.
    QString saveFolder() const;
    // Transfers still running.
    int runningCount() const;
    // The logins proxies asked for in this run, shared with the program's
    // other requests.
    ProxyLogins& proxyLogins() { return m_logins; }
    // Cancels every running transfer and removes its partial file.
    void cancelAll();

Q_SIGNALS:
    void offered(const QString& suggestedPath);
    void dialogOpened(DownloadDialog* dialog);
    // A press of an address whose file is still coming: its dialogue is to
    // come to the front (done above us, where windows are brought back).
    void dialogRecalled(DownloadDialog* dialog);
    // A press whose answer was a web page, opened in the default browser.
    void pageOpened(const QUrl& address);
    // A press that came to nothing before any answer (no server, an error, a
    // refused redirect, no HTTP client).
    void unanswered(const QUrl& address, const QString& why);

private:
    void onOffered(DownloadRequest* request);
    // The cleaned name the server suggested (else the address's last part)
    // in the folder the save dialogue opens in.
    QString suggestedPath(const DownloadRequest& request) const;
    // The dialogue that shows this request, if one does yet.
    DownloadDialog* dialogOf(const DownloadRequest* request) const;
    // Shows a new dialogue where it hides no other, and tells of it.
    void showDialog(DownloadDialog* dialog);

    SaveFileDialog& m_dialogs;
    Shell& m_shell;
    std::unique_ptr<HttpSession> m_session; // made at the first press
    QList<QPointer<DownloadDialog>> m_running;
    QList<QPointer<DownloadRequest>> m_awaiting; // no answer yet, or being asked about
    QHash<QByteArray, ExpectedFile> m_expected;
    QString m_lastFolder;
    ProxyLogins m_logins;
};

// 超文本浏览框1: the hidden box catalogue downloads are written to. Writing
// its address hands it to Downloads; it shows nothing.
class DownloadBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadBox)
public:
    DownloadBox(Downloads& downloads, QWidget* parent = nullptr);
    // Addresses may hold blanks and Chinese characters as they stand.
    void setAddress(const QString& address);
    void setUrl(const QUrl& url);
    QString address() const { return m_address; }

Q_SIGNALS:
    void navigated(const QUrl& url);

private:
    Downloads& m_downloads;
    QString m_address;
};
