#include "downloads.h"

#include "system/shell.h"
#include "web/filename.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

Downloads::Downloads(SaveFileDialog& dialogs, Shell& shell, QObject* parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_shell(shell)
{
}

Downloads::~Downloads()
{
    cancelAll();
}

QString Downloads::saveFolder() const
{
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    // The desktop's own download folder (user-dirs.dirs on Linux), made if
    // the user has none yet. Nothing a server says has a part in it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!folder.isEmpty() && QDir().mkpath(folder))
        return folder;
    return QDir::homePath();
}

QString Downloads::suggestedPath(const DownloadRequest& request) const
{
    const std::string name =
        safeDownloadName(request.suggestedFileName().toStdString(),
                         request.finalUrl().path(QUrl::FullyDecoded).toStdString());
    return QDir(saveFolder()).filePath(QString::fromStdString(name));
}

void Downloads::fetch(const QUrl& address)
{
    for (const QPointer<DownloadDialog>& d : std::as_const(m_running)) {
        if (d && d->outcome() == DownloadDialog::Outcome::Running && d->url() == address) {
            // Its file is still coming (or being checked): one transfer,
            // its dialogue to the front.
            Q_EMIT dialogRecalled(d);
            return;
        }
    }
    for (const QPointer<DownloadRequest>& r : std::as_const(m_awaiting))
        if (r && r->url() == address)
            return; // asked already; its answer is on the way

    if (!m_session) {
        // The client's module is loaded at the first press, not at start.
        QString why;
        if (HttpClient* client = httpClient(&why)) {
            m_session = client->newSession(m_logins.source());
        } else {
            Q_EMIT unanswered(address, why);
            auto* dialog =
                new DownloadDialog(QDir(saveFolder()).filePath(address.fileName()),
                                   u"下载失败：无法加载下载组件（%1）"_s.arg(why), m_shell);
            showDialog(dialog);
            return;
        }
    }
    // The catalogue's expectation is bound to this press, whatever the
    // address redirects to and whatever is pressed later.
    auto* request =
        new DownloadRequest(*m_session, address, m_expected.value(address.toEncoded()), this);
    m_awaiting.removeAll(nullptr);
    m_awaiting.append(request);
    connect(request, &DownloadRequest::offered, this, [this, request] { onOffered(request); });
    connect(request, &DownloadRequest::pageFound, this, [this, request] {
        m_awaiting.removeAll(request);
        openInBrowser(m_shell, QString::fromLatin1(request->url().toEncoded()));
        Q_EMIT pageOpened(request->url());
        request->deleteLater();
    });
    connect(request, &DownloadRequest::changed, this, [this, request] {
        if (!m_awaiting.contains(request))
            return;
        const QUrl pressed = request->url();
        const auto again = [box = QPointer<Downloads>(this), pressed] {
            if (box)
                box->fetch(pressed);
        };
        DownloadDialog* shown = dialogOf(request);
        if (request->state() == DownloadRequest::State::Connecting && request->retryInSeconds() > 0
            && !shown) {
            // Every source failed once: the wait before the next try is
            // shown, counting down, with 取消.
            auto* dialog = new DownloadDialog(request, suggestedPath(*request), m_shell);
            dialog->offerRetry(again);
            showDialog(dialog);
            return;
        }
        if (request->state() != DownloadRequest::State::Failed)
            return;
        m_awaiting.removeAll(request);
        Q_EMIT unanswered(pressed, request->failure());
        if (shown)
            return; // its dialogue says why and offers 重试
        // Nothing was offered: said with its reason, never left as a press
        // that did nothing, and 重试 presses again.
        auto* dialog = new DownloadDialog(suggestedPath(*request), request->failure(), m_shell);
        dialog->offerRetry(again);
        showDialog(dialog);
        request->deleteLater();
    });
    request->start();
}

DownloadDialog* Downloads::dialogOf(const DownloadRequest* request) const
{
    for (const QPointer<DownloadDialog>& d : m_running)
        if (d && d->request() == request)
            return d;
    return nullptr;
}

void Downloads::onOffered(DownloadRequest* offer)
{
    QPointer<DownloadRequest> request(offer);
    disconnect(offer, &DownloadRequest::changed, this, nullptr);
    // The dialogue that showed the waits, if the file came after some.
    QPointer<DownloadDialog> waited = dialogOf(offer);
    const QString suggested = suggestedPath(*request);
    Q_EMIT offered(suggested);
    const QString chosen = m_dialogs.askSavePath(QApplication::activeWindow(), suggested);
    m_awaiting.removeAll(request);
    if (!request)
        return; // ended meanwhile (the program is closing)
    if (chosen.isEmpty()) {
        request->cancel(); // the user said no: nothing is written
        if (waited)
            waited->close();
        else
            request->deleteLater();
        return;
    }

    const QFileInfo target(chosen);
    const QString folder = target.absolutePath();
    m_lastFolder = folder;
    DownloadDialog* dialog = nullptr;
    if (!QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
        request->cancel();
        request->deleteLater();
        dialog = new DownloadDialog(
            chosen, u"下载失败：无法写入文件夹 %1"_s.arg(QDir::toNativeSeparators(folder)), m_shell);
    } else if (waited) {
        waited->setTargetPath(target.absoluteFilePath());
        request->accept(target.absoluteFilePath());
        waited->show();
        Q_EMIT dialogRecalled(waited);
        return;
    } else {
        request->accept(target.absoluteFilePath());
        dialog = new DownloadDialog(request, target.absoluteFilePath(), m_shell);
    }
    if (waited) {
        waited->close(); // its request is gone: the new dialogue says why
    }
    showDialog(dialog);
}

void Downloads::showDialog(DownloadDialog* dialog)
{
    m_running.removeAll(nullptr);
    // Each new dialogue stands a step below and right of the last one still
    // open, inside the screen, so that none hides another.
    QPointer<DownloadDialog> last;
    for (const QPointer<DownloadDialog>& d : std::as_const(m_running))
        if (d && d->isVisible())
            last = d;
    m_running.append(dialog);
    if (last) {
        dialog->adjustSize();
        const QRect area = last->screen()->availableGeometry();
        QPoint place = last->pos() + QPoint(32, 32);
        if (place.x() + dialog->frameGeometry().width() > area.right()
            || place.y() + dialog->frameGeometry().height() > area.bottom())
            place = area.topLeft() + QPoint(32, 32);
        dialog->move(place);
    }
    dialog->show();
    Q_EMIT dialogOpened(dialog);
}

int Downloads::runningCount() const
{
    int n = 0;
    for (const QPointer<DownloadDialog>& d : m_running)
        if (d && d->outcome() == DownloadDialog::Outcome::Running)
            ++n;
    return n;
}

void Downloads::cancelAll()
{
    for (const QPointer<DownloadDialog>& d : std::as_const(m_running))
        if (d && d->outcome() == DownloadDialog::Outcome::Running)
            d->cancelTransfer();
    for (const QPointer<DownloadRequest>& r : std::as_const(m_awaiting))
        if (r)
            r->cancel();
}

DownloadBox::DownloadBox(Downloads& downloads, QWidget* parent)
    : QWidget(parent)
    , m_downloads(downloads)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DownloadBox::setAddress(const QString& address)
{
    setUrl(QUrl(address, QUrl::TolerantMode));
    m_address = address;
}

void DownloadBox::setUrl(const QUrl& url)
{
    m_address = url.toString();
    Q_EMIT navigated(url);
    m_downloads.fetch(url);
}
