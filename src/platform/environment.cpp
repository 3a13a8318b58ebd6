#include "environment.h"

#include <QCoreApplication>
#include <QFont>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#if !defined(Q_OS_WIN)
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

#if QT_CONFIG(opengl)
// Exported by Qt GUI for the engine's own use; not in its public headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
#endif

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
}

#if !defined(Q_OS_WIN)
namespace {
// Whether the engine's switches name this one (alone or with "=value").
bool hasSwitch(const QByteArray& flags, QByteArrayView name)
{
    for (const QByteArray& token : flags.split(' '))
        if (token == name || token.startsWith(name.toByteArray() + '='))
            return true;
    return false;
}
} // namespace
#endif

void prepareBrowserEngineEnvironment()
{
#if !defined(Q_OS_WIN)
    // Chromium refuses to run as root with its sandbox on. Only then is it
    // switched off; a normal user keeps the sandbox.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // Our pages are never shown (the music box plays, the others load out
    // of sight): no GPU, the engine's low-memory mode, and the audio output
    // in the engine's main process rather than a process of its own.
    // Measured with the music on, 10 s after the first sound: 226 MiB of
    // program and engine processes without them, 208 MiB with them. A
    // switch the user set already is left as it is.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const auto add = [&flags](QByteArrayView name, QByteArrayView value) {
        if (hasSwitch(flags, name))
            return;
        if (!flags.isEmpty())
            flags += ' ';
        flags += value.toByteArray();
    };
    add("--disable-gpu", "--disable-gpu");
    add("--enable-low-end-device-mode", "--enable-low-end-device-mode");
    add("--disable-features", "--disable-features=AudioServiceOutOfProcess");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
#endif
}

void prepareSharedGraphicsContext()
{
    // What the application would make at its start with
    // Qt::AA_ShareOpenGLContexts set, made only now: creating a GL context
    // loads the system's GL driver, tens of MB that a program which never
    // navigates should not carry. (Qt for Windows is built without OpenGL:
    // the system's web control needs no shared context.)
#if QT_CONFIG(opengl)
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(qApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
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

bool installQtTranslations(const QLocale& locale)
{
    // Qt's translations folder, or one beside the program (a deployed copy).
    const QStringList folders = {
        QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QDir(QCoreApplication::applicationDirPath()).filePath(u"translations"_s),
    };
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(locale, u"qtbase"_s, u"_"_s, folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

bool folderAcceptsNewFiles(const QString& folder)
{
#if defined(Q_OS_WIN)
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("kivo-write-test-XXXXXX")));
    return probe.open();
#else
    return QFileInfo(folder).isWritable();
#endif
}
