// One file through the catalogue's download box, as a press fetches it:
// our HTTP client, the save question answered with FOLDER, the progress
// dialogue, the file written under its temporary name and renamed. Prints
// "offered <s>" when the save question comes (the first answer's headers:
// its first byte is on its way) and "seconds <s>" from the press to the
// file's completion (the program's own start is left out; it is paid once
// per run, not per download). As a feed entry, the file may carry its
// SHA-256 and mirrors; --until-offer ends at the save question.
//
//   bench-box-transfer URL FOLDER [--sha256 HEX] [--mirror URL]... [--until-offer]

#include "system/shell.h"
#include "web/downloads.h"
#include "web/httpclient.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

class FolderSaveDialog final : public SaveFileDialog
{
public:
    FolderSaveDialog(QString folder, const QElapsedTimer& clock, bool untilOffer)
        : m_folder(std::move(folder))
        , m_clock(clock)
        , m_untilOffer(untilOffer)
    {
    }
    QString askSavePath(QWidget*, const QString& suggested) override
    {
        std::printf("offered %.6f\n", double(m_clock.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
        if (m_untilOffer) {
            QCoreApplication::exit(0);
            return {};
        }
        return QDir(m_folder).filePath(QFileInfo(suggested).fileName());
    }

private:
    QString m_folder;
    const QElapsedTimer& m_clock;
    bool m_untilOffer;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench-box-transfer URL FOLDER [--sha256 HEX] [--mirror URL]..."
                             " [--until-offer]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QUrl address(QString::fromLocal8Bit(argv[1]));
    ExpectedFile expected;
    bool untilOffer = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--until-offer")
            untilOffer = true;
        else if (option == "--sha256" && i + 1 < argc)
            expected.sha256Hex = argv[++i];
        else if (option == "--mirror" && i + 1 < argc)
            expected.mirrors.append(QUrl(QString::fromLocal8Bit(argv[++i])));
        else
            return 2;
    }
    SystemShell shell;
    QElapsedTimer clock;
    FolderSaveDialog dialog(QString::fromLocal8Bit(argv[2]), clock, untilOffer);
    Downloads downloads(dialog, shell);
    if (!expected.sha256Hex.isEmpty())
        downloads.setExpectedDigests({{address.toEncoded(), expected}});
    int status = untilOffer ? 0 : 1;
    QObject::connect(&downloads, &Downloads::dialogOpened, &app, [&](DownloadDialog* d) {
        QObject::connect(d, &DownloadDialog::finished, &app, [&, d](DownloadDialog::Outcome o) {
            if (o == DownloadDialog::Outcome::Completed) {
                std::printf("seconds %.6f\n", double(clock.nsecsElapsed()) / 1e9);
                status = 0;
            } else {
                std::fprintf(stderr, "bench-box-transfer: %s\n", qPrintable(d->statusText()));
            }
            app.quit();
        });
    });
    QObject::connect(&downloads, &Downloads::unanswered, &app, [&](const QUrl&, const QString& why) {
        std::fprintf(stderr, "bench-box-transfer: %s\n", qPrintable(why));
        status = 1;
        app.quit();
    });
    QTimer::singleShot(0, &app, [&] {
        // By a user's press the program has its HTTP client loaded, and the
        // system's proxy library with it: the feed's fetch after the first
        // paint did that. So has this, before the clock starts.
        httpClient();
        clock.start();
        downloads.fetch(address);
    });
    QTimer::singleShot(600000, &app, &QApplication::quit);
    app.exec();
    return status;
}
