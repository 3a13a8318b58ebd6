#pragma once

#include "ui/localisation.h"
#include "web/engineenvironment.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

// Deletes the windows that delete themselves on close and are still open:
// what a test left behind. Deleting one may delete others, so each is
// checked just before.
inline void deleteLeftoverWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->testAttribute(Qt::WA_DeleteOnClose))
            windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
}

// QTEST_MAIN with the program's own process preparations, so that widgets
// use the same fonts and the browser engine starts as it does in the program.
#define KIVO_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char** argv)                                                               \
    {                                                                                             \
        prepareBrowserEngineEnvironment();                                                        \
        QApplication app(argc, argv);                                                             \
        finishBrowserEngineEnvironment();                                                         \
        installFontSubstitutions();                                                               \
        TestObject tc;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                \
        return QTest::qExec(&tc, argc, argv);                                                     \
    }
