#include "launcher.h"

#include "app/cataloguefeedloader.h"

#include "catalogue/timedmessage.h"
#include "music/music.h"
#include "system/clipboard.h"
#include "system/programexit.h"
#include "system/shell.h"
#include "update/updater.h"
#include "web/browserbox.h"
#include "web/downloads.h"
#include "windows/aboutwindow.h"
#include "windows/closeconfirmwindow.h"
#include "windows/feedbackwindow.h"
#include "windows/mainwindow.h"
#include "windows/menuwindow.h"
#include "windows/settingswindow.h"
#include "windows/updatewindow.h"
#include "windows/videoparsewindow.h"

#include <QApplication>
#include <QTimer>

#include <utility>

Launcher::Launcher(const BuildSettings& settings, AppState& state, ProgramExit& exit,
                   PlatformServices services, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(state)
    , m_exit(exit)
    , m_services(services)
    , m_main(std::make_unique<MainWindow>(settings, services.shell, services.browser,
                                          services.downloads))
    , m_music(std::make_unique<Music>(settings, state.music, *m_main->musicBox(), services.sound,
                                      services.musicConfigPath))
    , m_updater(std::make_unique<Updater>(settings, state, exit, services.scripts,
                                          &services.downloads.proxyLogins()))
{
    // Music starts the browser engine (half a second on the user-interface
    // thread): the check of the first showing waits until the window is
    // painted, so that the window never waits for the engine.
    connect(m_main.get(), &FramelessWindow::sizeChanged, this, [this] {
        if (m_main->hasPainted())
            m_music->StartupMusicCheck();
        else
            m_musicCheckAfterPaint = true;
    });
    // A second press of a file still coming brings its dialogue back.
    connect(&services.downloads, &Downloads::dialogRecalled, this,
            [](DownloadDialog* dialog) { bringBack(dialog); });
    // The catalogue feed is fetched once the window is up: never a wait at
    // start-up, whatever the network does.
    m_feed = std::make_unique<CatalogueFeedLoader>(settings, *m_main, &services.downloads,
                                                   services.feedCacheFolder);
    connect(m_main.get(), &FramelessWindow::firstPainted, this, [this] {
        if (std::exchange(m_musicCheckAfterPaint, false))
            m_music->StartupMusicCheck();
        m_feed->start();
        // Once the events of the first showing are handled, so that the
        // window never waits for it.
        QTimer::singleShot(0, this, [this] { m_services.downloads.prepareSaveDialog(); });
    });
    connect(m_main.get(), &FramelessWindow::firstActivated, this, &Launcher::loadMenuWindow);
    connect(m_main.get(), &MainWindow::closeRequested, this, &Launcher::openCloseConfirm);
    connect(m_main.get(), &MainWindow::videoWindowRequested, this, &Launcher::openVideoParse);
    connect(m_main.get(), &MainWindow::usageNoteRequested, this, &Launcher::showUsageNote);
    connect(m_main.get(), &MainWindow::reminderRequested, this, &Launcher::showPasswordReminder);
}

Launcher::~Launcher()
{
    m_main->setMenuWindow(nullptr);
}

void Launcher::start()
{
    m_main->centreOnScreen();
    m_main->show();
    m_main->activateWindow();
}

void Launcher::loadMenuWindow()
{
    if (m_menu)
        return;
    m_menu = std::make_unique<MenuWindow>();
    m_menu->centreOnScreen();
    m_main->setMenuWindow(m_menu.get());
    connect(m_menu.get(), &MenuWindow::settingsClicked, this, &Launcher::openSettings);
    connect(m_menu.get(), &MenuWindow::updateClicked, this, [this] { openUpdate(true); });
    connect(m_menu.get(), &MenuWindow::feedbackClicked, this, &Launcher::openFeedback);
    connect(m_menu.get(), &MenuWindow::aboutClicked, this, &Launcher::openAbout);
}

void Launcher::RestoreMainWindow()
{
    m_main->setVisible(true);
    // Brought to the front without staying there: raised and made active,
    // its always-on-top state untouched (it is never on).
    m_main->raise();
    m_main->activateWindow();
}

void Launcher::bringToFront()
{
    QWidget* target = m_main.get();
    // While another window stands in for MainWindow (hidden or disabled
    // meanwhile), that one comes forward.
    if (!m_main->isVisible() || !m_main->isEnabled()) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_main.get() && w != m_menu.get() && w->isVisible()
                && qobject_cast<FramelessWindow*>(w))
                target = w;
    }
    bringBack(target);
}

void Launcher::showAuxiliary(FramelessWindow* window)
{
    connect(window, &QObject::destroyed, this, &Launcher::RestoreMainWindow);
    showCentred(window);
}

void Launcher::showCentred(FramelessWindow* window)
{
    window->centreOnScreen();
    window->show();
    window->activateWindow();
}

void Launcher::openCloseConfirm()
{
    auto* confirm = new CloseConfirmWindow;
    confirm->centreOnScreen();
    confirm->move(m_main->x() + m_main->width() - 600, confirm->y());
    confirm->setRunningDownloads(m_services.downloads.runningCount());
    connect(confirm, &CloseConfirmWindow::confirmed, this, [this] {
        // Running downloads are cancelled and their partial files removed
        // first; the exit routines then run as ever.
        m_services.downloads.cancelAll();
        m_exit.endProgram();
    });
    connect(confirm, &QObject::destroyed, this, [this] {
        m_main->setEnabled(true);
        RestoreMainWindow();
    });
    confirm->show();
    confirm->activateWindow();
    // This build uses no UI kit, so there is no kit runtime file to delete.
    m_main->setEnabled(false);
    m_main->setActivationHeir(confirm);
}

void Launcher::openSettings()
{
    auto* settings = new SettingsWindow(*m_music, m_services.clipboard);
    connect(settings, &QObject::destroyed, this, [this] { m_main->setEnabled(true); });
    connect(settings, &SettingsWindow::updateRequested, this, [this] { openUpdate(false); });
    showCentred(settings);
    m_main->setEnabled(false);
    m_main->setActivationHeir(settings);
}

void Launcher::openUpdate(bool fromMenu)
{
    showAuxiliary(new UpdateWindow(m_settings, m_state, *m_updater, m_services.shell, m_exit));
    if (fromMenu)
        m_main->setVisible(false);
}

void Launcher::openVideoParse()
{
    (new VideoParseWindow(m_settings, m_services.shell, m_main.get()))->open();
}

void Launcher::showUsageNote()
{
    showTimedMessage(usageNoteText(), MB_OK, QString::fromUtf8(REMINDER_TITLE));
}

void Launcher::showPasswordReminder()
{
    // The password is on the clipboard before the box says so; the search
    // page opens only once the box has closed.
    m_services.clipboard.setText(QString::fromStdString(m_settings.PackagePassword));
    showTimedMessage(QStringLiteral("密码复制成功"), MB_ICONINFORMATION,
                     QString::fromUtf8(REMINDER_TITLE));
    openInBrowser(m_services.shell, QString::fromStdString(m_settings.SearchHomeAddress));
}

void Launcher::openFeedback()
{
    // The new window first, MainWindow second.
    showAuxiliary(new FeedbackWindow);
    m_main->setVisible(false);
}

void Launcher::openAbout()
{
    showAuxiliary(new AboutWindow(m_settings, m_services.shell, m_services.browser));
    m_main->setVisible(false);
}
