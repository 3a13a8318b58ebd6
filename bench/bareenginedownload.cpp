// The reference for the first-download figure: a bare Qt WebEngine view,
// created at the first request as the launcher's box is, asked to load the
// same address; time until the engine offers the download, which is then
// refused. Prints "press <n> <seconds>" lines, then "pss_kib <n>" (program
// and engine processes, a second after the last).
//
//   bench-bare-engine-download ADDRESS PRESSES

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "processtree.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-bare-engine-download ADDRESS PRESSES\n");
        return 2;
    }
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    const QUrl address(QString::fromUtf8(argv[1]));
    const int presses = std::max(1, std::atoi(argv[2]));

    std::unique_ptr<QWebEngineView> view;
    int offers = 0;
    QEventLoop* waiting = nullptr;
    for (int i = 1; i <= presses; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!view) {
            view = std::make_unique<QWebEngineView>();
            view->resize(1, 1);
            QObject::connect(view->page()->profile(), &QWebEngineProfile::downloadRequested,
                             [&](QWebEngineDownloadRequest* request) {
                                 ++offers;
                                 request->cancel();
                                 if (waiting)
                                     waiting->quit();
                             });
        }
        view->load(address);
        // A real event loop, as in the launcher's benchmark (see there).
        if (offers < i) {
            QEventLoop loop;
            waiting = &loop;
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
            waiting = nullptr;
        }
        if (offers < i) {
            std::fprintf(stderr, "bench-bare-engine-download: no offer within 60 s\n");
            return 1;
        }
        std::printf("press %d %.6f\n", i, double(clock.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
        QEventLoop pause;
        QTimer::singleShot(200, &pause, &QEventLoop::quit);
        pause.exec();
    }
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();
    std::printf("pss_kib %ld\n", treeProportionalKiB());
    return 0;
}
