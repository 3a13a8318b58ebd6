// Time from the press of a catalogue icon to the browser engine offering
// the download: the first press of a fresh process (the engine module is
// loaded then) and the presses after it. The offer is refused, so nothing
// is saved. Prints the address, then
// "press <n> <seconds>" lines.
//
//   bench-first-download BUTTON PRESSES

#include "config/buildsettings.h"
#include "catalogue/catalogue.h"
#include "catalogue/categorynavigation.h"
#include "platform/browserbox.h"
#include "platform/controls.h"
#include "platform/downloads.h"
#include "platform/environment.h"
#include "platform/shell.h"
#include "windows/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace {

class RefusingSaveDialog final : public SaveFileDialog
{
public:
    QString askSavePath(QWidget*, const QString&) override { return {}; }
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-first-download BUTTON PRESSES\n");
        return 2;
    }
    prepareBrowserEngineEnvironment();
    QApplication app(argc, argv);
    const QString button = QString::fromUtf8(argv[1]);
    const int presses = std::max(1, std::atoi(argv[2]));

    const BuildSettings settings = BuildSettings::fromBuild();
    SystemShell shell;
    RefusingSaveDialog saveDialog;
    Downloads downloads(saveDialog, shell);
    BrowserEngineLoader browser;
    browser.setDownloadHandler(downloads.handler());
    MainWindow window(settings, shell, browser);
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

    // The address the press hands to the engine, for the reference run.
    if (const CatalogueEntry* entry = FindCatalogueEntry(button.toStdString()))
        std::printf("address %s\n", CatalogueAddress(*entry, settings).c_str());

    int offers = 0;
    QObject::connect(&downloads, &Downloads::offered, [&offers] { ++offers; });
    for (int i = 1; i <= presses; ++i) {
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(icon, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return offers >= i; }, 60000)) {
            std::fprintf(stderr, "bench-first-download: no offer within 60 s\n");
            return 1;
        }
        std::printf("press %d %.6f\n", i, double(clock.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
        QTest::qWait(200); // the dialogue of a person, and the engine settling
    }
    return 0;
}
