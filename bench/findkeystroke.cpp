// Type to find, keystroke to list: the real main window with a catalogue
// feed in every slot a feed may fill (195 of them; the feed takes download
// and placeholder slots only, so 200 cannot be reached); queries typed a key
// at a time into it, each key timed from its arrival to the strip's list updated and the resulting
// layout and paint requests handled. Prints one line per key:
// "first <ms>" for the key that opens the strip (the finder is made then),
// "key <ms>" for the others, after a line "slots <n>".
//
//   bench-find-keystroke ROUNDS

#include "catalogue/catalogue.h"
#include "catalogue/cataloguefeed.h"
#include "config/buildsettings.h"
#include "system/shell.h"
#include "web/browserbox.h"
#include "web/downloaddialog.h"
#include "web/downloads.h"
#include "windows/mainwindow.h"

#include <QApplication>
#include <QKeyEvent>

#include <chrono>
#include <cstdio>

namespace {

class QuietShell final : public Shell
{
public:
    bool openAddress(const QString&) override { return true; }
    bool openFolder(const QString&) override { return true; }
    bool openFile(const QString&) override { return true; }
};

class CancellingDialog final : public SaveFileDialog
{
public:
    QString askSavePath(QWidget*, const QString&) override { return {}; }
};

// Up to 200 slots, in catalogue order, with captions of the kind operators give.
CatalogueFeed bigFeed()
{
    const char* const words[] = {"画图工具", "视频剪辑", "办公套件", "解压助手", "音乐播放器",
                                 "浏览器", "输入法", "录屏大师", "看图软件", "网盘同步"};
    CatalogueFeed feed;
    for (const CatalogueEntry& e : catalogueTable()) {
        if (feed.entries.size() == 200)
            break;
        if (e.action != CatalogueAction::None && e.action != CatalogueAction::NavigateDownload)
            continue;
        const std::size_t n = feed.entries.size();
        feed.entries.push_back({e.button, std::string(words[n % 10]) + std::to_string(n),
                                "http://127.0.0.1:9/feed/" + std::to_string(n) + ".zip", {}, -1,
                                {}});
    }
    return feed;
}

double sendKey(QWidget* to, int key, const QString& text)
{
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &release);
    QApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const BuildSettings settings = BuildSettings::fromBuild();
    QuietShell shell;
    CancellingDialog dialog;
    Downloads downloads(dialog, shell);
    BrowserEngineLoader browser;
    MainWindow window(settings, shell, browser, downloads);
    const CatalogueFeed feed = bigFeed();
    std::printf("slots %zu\n", feed.entries.size());
    window.applyCatalogueFeed(feed);
    window.show();
    window.activateWindow();
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();

    const QString queries[] = {QStringLiteral("huatugongju1"), QStringLiteral("txqq"),
                               QStringLiteral("yyboq"), QStringLiteral("windows"),
                               QStringLiteral("zzzz")};
    for (int r = 0; r < rounds; ++r) {
        for (const QString& q : queries) {
            for (qsizetype i = 0; i < q.size(); ++i) {
                QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
                const QChar c = q.at(i);
                const int key =
                    c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.unicode() - u'a');
                const double ms = sendKey(to, key, QString(c));
                std::printf("%s %.3f\n", i == 0 ? "first" : "key", ms);
            }
            sendKey(QApplication::focusWidget(), Qt::Key_Escape, QString());
        }
    }
    return 0;
}
