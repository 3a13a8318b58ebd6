#include "engineenvironment.h"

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

namespace {
#if !defined(Q_OS_WIN)
// Set when the program itself turned GL off for its X display.
bool s_glTurnedOff = false;

QtMessageHandler s_previousHandler = nullptr;

void dropEngineGraphicsNotice(QtMsgType type, const QMessageLogContext& context,
                              const QString& message)
{
    // The engine says so when the display offers it no GL, which is what we
    // arranged: our pages are never drawn.
    if (type == QtWarningMsg && message.startsWith(u"No suitable graphics backend found"_s))
        return;
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// Whether the engine's switches name this one (alone or with "=value").
bool hasSwitch(const QByteArray& flags, QByteArrayView name)
{
    for (const QByteArray& token : flags.split(' '))
        if (token == name || token.startsWith(name.toByteArray() + '='))
            return true;
    return false;
}
#endif
} // namespace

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
#if !defined(Q_OS_WIN)
    s_previousHandler = qInstallMessageHandler(dropEngineGraphicsNotice);
#endif
}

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

    // No GL for the X display either. The engine otherwise asks Qt's GLX
    // support about the display as it starts, which loads the system's GL
    // driver into the program: 30 MiB with a software renderer (the driver
    // and its shader compiler), for pages that are never drawn. Qt reads the
    // choice when GL is first asked about; finishBrowserEngineEnvironment()
    // makes it then and takes the variable back, so that programs we start
    // keep their GL. A choice the user made is kept.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        s_glTurnedOff = true;
    }
#endif
}

void finishBrowserEngineEnvironment()
{
#if !defined(Q_OS_WIN)
    if (!s_glTurnedOff)
        return;
    // Asking whether GL may run on threads makes Qt settle its GL support
    // for the display now, while the variable says none. (On another
    // platform the question would load that platform's GL: not asked.)
    if (QGuiApplication::platformName() == u"xcb"_s)
        QOpenGLContext::supportsThreadedOpenGL();
    else
        s_glTurnedOff = false;
    qunsetenv("QT_XCB_GL_INTEGRATION");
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
#if !defined(Q_OS_WIN)
    // Without GL on the display the context stays uncreated: it still tells
    // the engine the application set up its sharing (no warning that it was
    // loaded as a plugin), and the engine runs without GL.
    if (!s_glTurnedOff)
        context->create();
#else
    context->create();
#endif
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
