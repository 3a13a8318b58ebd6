#include "launcher.h"

#include "platform/browserbox.h"
#include "platform/programexit.h"
#include "platform/shell.h"
#include "windows/aboutwindow.h"
#include "windows/closeconfirmwindow.h"
#include "windows/feedbackwindow.h"
#include "windows/mainwindow.h"
#include "windows/menuwindow.h"

Launcher::Launcher(const BuildSettings& settings, AppState& state, ProgramExit& exit, Shell& shell,
                   BrowserEngineLoader& browser, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_state(state)
    , m_exit(exit)
    , m_shell(shell)
    , m_browser(browser)
    , m_main(std::make_unique<MainWindow>(settings, shell, browser))
{
    connect(m_main.get(), &FramelessWindow::firstActivated, this, &Launcher::loadMenuWindow);
    connect(m_main.get(), &MainWindow::closeRequested, this, &Launcher::openCloseConfirm);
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
    // Settings and update come with their windows.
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

void Launcher::showAuxiliary(QWidget* window)
{
    connect(window, &QObject::destroyed, this, &Launcher::RestoreMainWindow);
    if (auto* frameless = qobject_cast<FramelessWindow*>(window))
        frameless->centreOnScreen();
    window->show();
    window->activateWindow();
}

void Launcher::openCloseConfirm()
{
    auto* confirm = new CloseConfirmWindow;
    confirm->centreOnScreen();
    confirm->move(m_main->x() + m_main->width() - 600, confirm->y());
    connect(confirm, &CloseConfirmWindow::confirmed, this, [this] { m_exit.endProgram(); });
    connect(confirm, &QObject::destroyed, this, [this] {
        m_main->setEnabled(true);
        RestoreMainWindow();
    });
    confirm->show();
    confirm->activateWindow();
    // This build uses no UI kit, so there is no kit runtime file to delete.
    m_main->setEnabled(false);
}

void Launcher::openFeedback()
{
    // The new window first, MainWindow second.
    showAuxiliary(new FeedbackWindow);
    m_main->setVisible(false);
}

void Launcher::openAbout()
{
    showAuxiliary(new AboutWindow(m_settings, m_shell, m_browser));
    m_main->setVisible(false);
}
