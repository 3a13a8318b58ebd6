// The floor the launcher's start-up is measured against: a bare Qt Widgets
// program showing a 950 x 650 frameless window with a given number of
// widgets (the window included), all labels. Given the texts the launcher
// showed at its first paint (the probe's KIVO_PROBE_TEXTS file), its first
// labels show those, each in its place and font, and the rest stay empty:
// the same glyphs are shaped and drawn. Without them, labels in a grid show
// Chinese text, so that at least the same CJK font is loaded.
//
//   bench-bare-window WIDGETS [TEXTS-FILE]

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QWidget>

#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int widgets = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    QList<QByteArray> shown;
    if (argc > 2) {
        QFile texts(QString::fromLocal8Bit(argv[2]));
        if (!texts.open(QIODevice::ReadOnly))
            return 2;
        shown = texts.readAll().split('\n');
        if (!shown.isEmpty() && shown.last().isEmpty())
            shown.removeLast();
    }

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setObjectName(QStringLiteral("MainWindow"));
    window.resize(950, 650);
    for (int i = 1; i < widgets; ++i) {
        auto* label = new QLabel(&window);
        if (argc <= 2) {
            label->setText(QStringLiteral("软件 %1").arg(i));
            label->setGeometry(10 + (i % 10) * 93, 10 + (i / 10 % 30) * 21, 88, 20);
            continue;
        }
        if (i > shown.size())
            continue; // an empty label: a widget with nothing to draw
        const QList<QByteArray> f = shown.at(i - 1).split('\t');
        if (f.size() != 6)
            return 2;
        label->setGeometry(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt());
        QFont font;
        font.fromString(QString::fromUtf8(f[4]));
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
        label->setText(QString::fromUtf8(QByteArray::fromPercentEncoding(f[5])));
    }
    window.show();
    return app.exec();
}
