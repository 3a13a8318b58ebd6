#pragma once

#include "app/appstate.h"
#include "config/buildsettings.h"

#include <QObject>
#include <QPointer>

#include <memory>

#include <QString>

class BrowserEngineLoader;
class Clipboard;
class CloseConfirmWindow;
class Downloads;
class FramelessWindow;
class MainWindow;
class MenuWindow;
class Music;
class ProgramExit;
class Shell;
class ScriptRunner;
class SoundPlayer;
class Updater;

// The platform services the windows use.
struct PlatformServices
{
    Shell& shell;
    BrowserEngineLoader& browser;
    SoundPlayer& sound;
    Clipboard& clipboard;
    ScriptRunner& scripts;
    Downloads& downloads;          // the catalogue's transfers
    QString musicConfigPath;       // "Music configuration.ini"
    QString feedCacheFolder = {};  // the last good catalogue feed; empty: none kept
};

// Who opens whom: the windows of the program and the few rules that tie
// them to MainWindow (disabled or hidden while another window is open, and
// brought back when that window goes).
class CatalogueFeedLoader;

class Launcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Launcher)
public:
    Launcher(const BuildSettings& settings, AppState& state, ProgramExit& exit,
             PlatformServices services, QObject* parent = nullptr);
    ~Launcher() override;

    MainWindow& mainWindow() const { return *m_main; }
    MenuWindow* menuWindow() const { return m_menu.get(); }
    Music& music() const { return *m_music; }
    Updater& updater() const { return *m_updater; }

    // Shows MainWindow centred on the screen.
    void start();

    // MainWindow visible, raised above the other windows and active, and
    // not left always on top.
    void RestoreMainWindow();
    // Another start asked for the launcher: MainWindow restored if minimised,
    // or the open window that stands in its place, to the front and active.
    void bringToFront();

    void openCloseConfirm();
    void openSettings();
    // From the menu MainWindow is hidden meanwhile; from the settings window not.
    void openUpdate(bool fromMenu);
    void openVideoParse();
    void showUsageNote();
    void showPasswordReminder();
    void openFeedback();
    void openAbout();

private:
    void loadMenuWindow();
    // Shows a newly loaded window centred; it brings MainWindow back when it goes.
    void showAuxiliary(FramelessWindow* window);
    void showCentred(FramelessWindow* window);

    const BuildSettings& m_settings;
    AppState& m_state;
    ProgramExit& m_exit;
    PlatformServices m_services;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<Music> m_music;
    std::unique_ptr<CatalogueFeedLoader> m_feed;
    bool m_musicCheckAfterPaint = false;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<MenuWindow> m_menu;
};
