#pragma once

#include "answeringsavedialog.h"
#include "app/launcher.h"
#include "recordingservices.h"
#include "recordingshell.h"
#include "system/programexit.h"
#include "web/browserbox.h"
#include "web/downloads.h"
#include "windows/mainwindow.h"

#include <QtTest>

#include <memory>

// The whole program in-process: its state, its exit routines (the end of
// the program is recorded by the test's terminator, never carried out) and
// the Launcher with recording platform services.
struct ProgramFixture
{
    RecordingShell shell;
    RecordingSound sound;
    RecordingClipboard clipboard;
    RecordingScripts scripts;
    AnsweringSaveDialog saveDialog;
    Downloads downloads{saveDialog, shell};
    std::unique_ptr<AppState> state;
    std::unique_ptr<ProgramExit> exit;
    std::unique_ptr<Launcher> launcher;

    // browser: one per test process, since the engine loads once.
    void start(const BuildSettings& settings, BrowserEngineLoader& browser,
               const QString& musicConfigPath, ProgramExit::Terminator terminate,
               const QString& feedCacheFolder = {})
    {
        stop();
        state = std::make_unique<AppState>(settings);
        exit = std::make_unique<ProgramExit>(terminate);
        AppState* s = state.get();
        exit->registerRoutine([s] { s->ExitCleanup(); });
        launcher = std::make_unique<Launcher>(
            settings, *state, *exit,
            PlatformServices{shell, browser, sound, clipboard, scripts, downloads, musicConfigPath,
                             feedCacheFolder});
        launcher->start();
        QVERIFY(QTest::qWaitForWindowExposed(&launcher->mainWindow()));
    }

    void stop()
    {
        if (state && state->downloader)
            state->downloader->destroy();
        launcher.reset();
        exit.reset();
        state.reset();
        shell.opened.clear();
        shell.folders.clear();
        clipboard.texts.clear();
        scripts.scripts.clear();
        sound.played = 0;
    }

    MainWindow& main() const { return launcher->mainWindow(); }
};
