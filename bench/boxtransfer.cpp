// One file through the catalogue's download box, as a press fetches it:
// our HTTP client, the save question answered with FOLDER, the progress
// dialogue, the file written under its temporary name and renamed. Prints
// "seconds <s>" from the press to the file's completion (the program's own
// start is left out; it is paid once per run, not per download).
//
//   bench-box-transfer URL FOLDER

#include "system/shell.h"
#include "web/downloads.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

class FolderSaveDialog final : public SaveFileDialog
{
public:
    explicit FolderSaveDialog(QString folder)
        : m_folder(std::move(folder))
    {
    }
    QString askSavePath(QWidget*, const QString& suggested) override
    {
        return QDir(m_folder).filePath(QFileInfo(suggested).fileName());
    }

private:
    QString m_folder;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-box-transfer URL FOLDER\n");
        return 2;
    }
    QApplication app(argc, argv);
    SystemShell shell;
    FolderSaveDialog dialog(QString::fromLocal8Bit(argv[2]));
    Downloads downloads(dialog, shell);
    QElapsedTimer clock;
    int status = 1;
    QObject::connect(&downloads, &Downloads::dialogOpened, &app, [&](DownloadDialog* d) {
        QObject::connect(d, &DownloadDialog::finished, &app, [&](DownloadDialog::Outcome o) {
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
        app.quit();
    });
    QTimer::singleShot(0, &app, [&] {
        clock.start();
        downloads.fetch(QUrl(QString::fromLocal8Bit(argv[1])));
    });
    QTimer::singleShot(600000, &app, &QApplication::quit);
    app.exec();
    return status;
}
