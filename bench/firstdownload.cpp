// Time from the press of a catalogue icon to the save dialogue being asked
// for, through the hidden download box: the first press of a fresh process
// and the presses after it. Each offer is saved into a scratch folder (the
// download runs to its end before the next press). The press comes with the
// pointer's arrival on the icon; the time counts from the moment the press
// is made. Prints the address, "pss_idle_kib <n>" (program and children,
// before the first press), "press <n> <seconds>" lines and "pss_kib <n>"
// (a second after the last download).
//
//   bench-first-download BUTTON PRESSES

#include "catalogue/catalogue.h"
#include "catalogue/categorynavigation.h"
#include "config/buildsettings.h"
#include "processtree.h"
#include "system/shell.h"
#include "ui/controls.h"
#include "web/browserbox.h"
#include "web/downloads.h"
#include "web/engineenvironment.h"
#include "web/httpclient.h"
#include "windows/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class ScratchSaveDialog final : public SaveFileDialog
{
public:
    QString askSavePath(QWidget*, const QString& suggested) override
    {
        return QDir(folder.path()).filePath(QFileInfo(suggested).fileName());
    }
    QTemporaryDir folder;
};

// Runs the event loop, as the program's own does, for at most ms or until
// quit. QTest::qWaitFor is no substitute: it sleeps 10 ms between rounds of
// events, and the engine hops through the user-interface thread a dozen
// times on its way to a download, so it measured its own sleeps.
void runLoop(QEventLoop& loop, int ms)
{
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-first-download BUTTON PRESSES\n");
        return 2;
    }
    prepareBrowserEngineEnvironment();
    QApplication app(argc, argv);
    finishBrowserEngineEnvironment();
    const QString button = QString::fromUtf8(argv[1]);
    const int presses = std::max(1, std::atoi(argv[2]));

    const BuildSettings settings = BuildSettings::fromBuild();
    SystemShell shell;
    ScratchSaveDialog saveDialog;
    Downloads downloads(saveDialog, shell);
    BrowserEngineLoader browser;
    MainWindow window(settings, shell, browser, downloads);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    auto* icon = window.findChild<SuperButton*>(button);
    if (!icon) {
        std::fprintf(stderr, "bench-first-download: no icon named %s\n", argv[1]);
        return 2;
    }
    // The icon's own page is shown, as a user would have it.
    for (int page = 0; page < int(window.categories().links.size()); ++page) {
        if (window.categories().pages->widget(page)->isAncestorOf(icon)) {
            auto* link = window.categories().links[std::size_t(page)];
            QTest::mousePress(link, Qt::LeftButton);
            QTest::mouseRelease(link, Qt::LeftButton);
            break;
        }
    }

    // The address the press hands to the box, for the reference run.
    if (const CatalogueEntry* entry = findCatalogueEntry(button.toStdString()))
        std::printf("address %s\n", catalogueAddress(*entry, settings).c_str());

    // By a user's first press the program has its HTTP client loaded, and
    // the system's proxy library with it: the feed's fetch after the first
    // paint did that. So has this, before any press.
    httpClient();
    {
        QEventLoop settle;
        runLoop(settle, 1000);
    }
    std::printf("pss_idle_kib %ld\n", treeProportionalKiB());

    int offers = 0;
    QEventLoop* waiting = nullptr;
    QObject::connect(&downloads, &Downloads::offered, [&] {
        ++offers;
        if (waiting)
            waiting->quit();
    });
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= presses; ++i) {
        // Away from the icon, then onto it.
        QTest::mouseMove(&window, QPoint(5, 5));
        QTest::mouseMove(icon, icon->rect().center());
        const qint64 pressAt = clock.nsecsElapsed();
        QTest::mouseClick(icon, Qt::LeftButton, {}, icon->rect().center());
        if (offers < i) {
            QEventLoop loop;
            waiting = &loop;
            runLoop(loop, 60000);
            waiting = nullptr;
        }
        if (offers < i) {
            std::fprintf(stderr, "bench-first-download: no offer within 60 s\n");
            return 1;
        }
        std::printf("press %d %.6f\n", i, double(clock.nsecsElapsed() - pressAt) / 1e9);
        std::fflush(stdout);
        QEventLoop pause; // the download runs to its end
        runLoop(pause, 200);
        if (downloads.runningCount() != 0) {
            std::fprintf(stderr, "bench-first-download: the download did not end\n");
            return 1;
        }
    }
    QEventLoop settle;
    runLoop(settle, 1000);
    std::printf("pss_kib %ld\n", treeProportionalKiB());
    return 0;
}
