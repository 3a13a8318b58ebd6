// The floor the press to the save dialogue is measured against: a bare Qt
// Widgets program whose 950 x 650 frameless window holds one button where
// the launcher's first catalogue icon sits on page 1; a click opens the same
// save dialogue the download box opens (the system's on Windows, Qt's own on
// Linux), with the same title and a suggested name in the user's Downloads
// folder, with no request made first.
//
//   bench-bare-save-dialog NAME

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QWidget>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"file.bin"_s;

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setObjectName(u"MainWindow"_s);
    window.resize(950, 650);
    // Page 1's first icon: 120 x 120 at 41, 13 of the pages' area at 4, 75.
    auto* icon = new QPushButton(u"软件"_s, &window);
    icon->setGeometry(4 + 41, 75 + 13, 120, 120);
    QObject::connect(icon, &QPushButton::clicked, &window, [&window, name] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QFileDialog::getSaveFileName(&window, u"保存文件"_s, QDir(folder).filePath(name));
    });
    window.show();
    return app.exec();
}
