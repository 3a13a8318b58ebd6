#include "engineenvironment.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

using namespace Qt::StringLiterals;

bool wantsVerboseLogging(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("KIVO_VERBOSE"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--verbose") == 0)
            return true;
    return false;
}

void quietenBrowserEngine()
{
    // The engine reports its graphics set-up on every start, and Chromium
    // logs errors of services a desktop may not have (the session bus):
    // nothing a user can act on. Anything fatal is still printed.
    QLoggingCategory::setFilterRules(u"qt.webenginecontext.info=false\n"
                                     u"qt.webenginecontext.debug=false"_s);
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--log-level")) {
        flags += flags.isEmpty() ? "--log-level=3" : " --log-level=3";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    dropEngineGraphicsNotice();
}
