/*
 * Starts the launcher: it prepares the browser engine, gives way to a running instance, then
 * builds settings, state, exit routines and services, and hands them to Launcher before entering
 * the event loop. The objects are locals of main that refer to one another, so their order of
 * declaration matters: they are destroyed in reverse, the launcher before what it was given.
 */
#include "app/appstate.h"
#include "app/launcher.h"
#include "app/singleinstance.h"
#include "config/buildsettings.h"
#include "music/music.h"
#include "system/childprocesses.h"
#include "system/clipboard.h"
#include "system/programexit.h"
#include "system/shell.h"
#include "system/sound.h"
#include "system/termination.h"
#include "ui/accessibility.h"
#include "ui/localisation.h"
#include "update/updater.h"
#include "web/browserbox.h"
#include "web/downloads.h"
#include "web/engineenvironment.h"

#include <QStandardPaths>
#include <QApplication>
#include <QLocale>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    prepareBrowserEngineEnvironment();
    if (!wantsVerboseLogging(argc, argv))
        quietenBrowserEngine();
    QApplication app(argc, argv);
    finishBrowserEngineEnvironment();
    // Set before the cache folder is asked for further down, because Qt builds that path from the
    // application name.
    app.setApplicationName(QStringLiteral("kivo-launcher"));
    app.setApplicationVersion(QStringLiteral("1.0.1"));

    // A second start brings the running launcher to the front and ends.
    SingleInstance instance;
    // Comes before settings, state and windows exist, so a second start leaves without creating
    // any of them.
    if (instance.handOverToRunning())
        return 0;
    installFontSubstitutions();
    installAccessibleControls();
    // The program speaks Chinese; Qt's own dialogues speak the user's language.
    installQtTranslations(QLocale::system());

    const BuildSettings settings = BuildSettings::fromBuild();
    AppState state(settings);
    ProgramExit exit;
    // The routine holds state by reference; state is declared before exit and therefore outlives
    // it.
    exit.registerRoutine([&state] { state.ExitCleanup(); });
    // However the program ends, the browser engine's helper processes end
    // with it.
    exit.registerRoutine([] { endChildProcesses(std::chrono::seconds(2)); });
    handleTerminationRequests(&app, [&exit] { exit.endProgram(); });

    SystemShell shell;
    SystemSaveFileDialog saveDialog;
    Downloads downloads(saveDialog, shell);
    BrowserEngineLoader browser;
    browser.setUnavailableNotice([](const QString& why) {
        // Said once, without holding up the press that found it out.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("提示"),
                                    QStringLiteral("无法加载网页组件，背景音乐暂时不能使用。"),
                                    QMessageBox::Ok);
        box->setInformativeText(why);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    });
    SystemSoundPlayer sound;
    SystemClipboard clipboard;
    SystemScriptRunner scripts;
    Launcher launcher(settings, state, exit,
                      {shell, browser, sound, clipboard, scripts, downloads,
                       Music::defaultConfigPath(),
                       QStandardPaths::writableLocation(QStandardPaths::CacheLocation)});
    launcher.start();
    // Naming launcher as the context object ends the connection when it is destroyed, which
    // happens before instance goes.
    QObject::connect(&instance, &SingleInstance::activationRequested, &launcher,
                     [&launcher] { launcher.bringToFront(); });

    app.exec();
    // Reached when the event loop returns, so that the registered clean-up also runs on this way
    // out, while state and the services still exist.
    exit.runRoutines();
    return 0;
}
