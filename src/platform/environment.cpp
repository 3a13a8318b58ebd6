#include "environment.h"

#include <QCoreApplication>
#include <QFont>

#if !defined(Q_OS_WIN)
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

void prepareBrowserEngineEnvironment()
{
    // The engine is loaded from a module later on; it shares its GL context
    // with the application, which must be set up before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#if !defined(Q_OS_WIN)
    // Chromium refuses to run as root with its sandbox on. Only then is it
    // switched off; a normal user keeps the sandbox.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

void installFontSubstitutions()
{
    const QStringList cjkSans = {u"Microsoft YaHei"_s, u"WenQuanYi Micro Hei"_s,
                                 u"Noto Sans CJK SC"_s, u"Droid Sans Fallback"_s};
    const QStringList cjkSerif = {u"SimSun"_s, u"NSimSun"_s, u"WenQuanYi Micro Hei"_s,
                                  u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s};
    QFont::insertSubstitutions(u"微软雅黑"_s, cjkSans);
    QFont::insertSubstitutions(u"宋体"_s, cjkSerif);
    QFont::insertSubstitutions(u"新宋体"_s, cjkSerif);
}
