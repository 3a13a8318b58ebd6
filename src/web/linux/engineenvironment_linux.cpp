// The engine's environment on Linux: Chromium's switches for pages that
// are never drawn, and no GL for the X display.

#include "web/engineenvironment.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <unistd.h>

using namespace Qt::StringLiterals;

#if QT_CONFIG(opengl)
// Exported by Qt GUI for the engine's own use; not in its public headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
#endif

namespace {

// Set when the program itself turned GL off for its X display.
bool s_glTurnedOff = false;

QtMessageHandler s_previousHandler = nullptr;

void filterEngineGraphicsNotice(QtMsgType type, const QMessageLogContext& context,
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

} // namespace

void dropEngineGraphicsNotice()
{
    s_previousHandler = qInstallMessageHandler(filterEngineGraphicsNotice);
}

void prepareBrowserEngineEnvironment()
{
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
}

void finishBrowserEngineEnvironment()
{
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
}

void prepareSharedGraphicsContext()
{
    // What the application would make at its start with
    // Qt::AA_ShareOpenGLContexts set, made only now: creating a GL context
    // loads the system's GL driver, tens of MB that a program which never
    // navigates should not carry.
#if QT_CONFIG(opengl)
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(qApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    // Without GL on the display the context stays uncreated: it still tells
    // the engine the application set up its sharing (no warning that it was
    // loaded as a plugin), and the engine runs without GL.
    if (!s_glTurnedOff)
        context->create();
    qt_gl_set_global_share_context(context);
#endif
}
