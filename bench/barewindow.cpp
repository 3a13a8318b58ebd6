// The floor the launcher's start-up is measured against: a bare Qt Widgets
// program showing a 950 x 650 frameless window with a given number of
// widgets (the window included): labels in a grid, with Chinese text as the
// launcher's captions have, so the same CJK font is loaded.

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdlib>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const int widgets = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setObjectName(QStringLiteral("MainWindow"));
    window.resize(950, 650);
    for (int i = 1; i < widgets; ++i) {
        auto* label = new QLabel(QStringLiteral("软件 %1").arg(i), &window);
        label->setGeometry(10 + (i % 10) * 93, 10 + (i / 10 % 30) * 21, 88, 20);
    }
    window.show();
    return app.exec();
}
