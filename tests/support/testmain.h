#pragma once

#include "platform/environment.h"

#include <QApplication>
#include <QtTest>

// QTEST_MAIN with the program's own process preparations, so that widgets
// use the same fonts and the browser engine starts as it does in the program.
#define KIVO_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char** argv)                                                               \
    {                                                                                             \
        prepareBrowserEngineEnvironment();                                                        \
        QApplication app(argc, argv);                                                             \
        installFontSubstitutions();                                                               \
        TestObject tc;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                \
        return QTest::qExec(&tc, argc, argv);                                                     \
    }
