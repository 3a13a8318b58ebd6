// The reference for the memory with music on: a bare Qt WebEngine view,
// never shown (as the launcher's music box), playing the same song page
// with the same permission to play without a gesture. Prints "first_sound
// <seconds since start>" when the engine's audio monitor first says the page
// is audible, then, HOLD seconds later, "pss_kib <n>" (program and engine
// processes), and ends; "first_sound none" after 30 s without a sound.
//
//   bench-bare-engine-music ADDRESS HOLD

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "processtree.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-bare-engine-music ADDRESS HOLD\n");
        return 2;
    }
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    const int hold = std::max(0, std::atoi(argv[2]));

    QWebEngineView view;
    view.settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    bool heard = false;
    QObject::connect(view.page(), &QWebEnginePage::recentlyAudibleChanged, &app,
                     [&](bool audible) {
                         if (!audible || heard)
                             return;
                         heard = true;
                         std::printf("first_sound %.3f\n", clock.elapsed() / 1000.0);
                         std::fflush(stdout);
                         QTimer::singleShot(hold * 1000, &app, [] {
                             std::printf("pss_kib %ld\n", treeProportionalKiB());
                             std::fflush(stdout);
                             _exit(0);
                         });
                     });
    QTimer::singleShot(30000, &app, [&] {
        if (!heard) {
            std::printf("first_sound none\n");
            std::fflush(stdout);
            _exit(1);
        }
    });
    view.load(QUrl(QString::fromUtf8(argv[1])));
    return app.exec();
}
