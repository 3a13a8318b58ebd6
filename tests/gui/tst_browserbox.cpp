// The hidden browser box against a loopback HTTP server, with the real
// engine: Qt WebEngine's module on Linux, the system's web control on Windows.

#include "demoserver.h"
#include "testmain.h"
#include "web/browserbox.h"

#include <QFile>
#include <algorithm>
#include <QOpenGLContext>
#include <QSignalSpy>

#if defined(Q_OS_WIN)
#include <windows.h>
#include <exdisp.h>
#endif

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

#if defined(Q_OS_WIN)
bool webEngineMapped()
{
    // The web control's library is loaded when the first control is made.
    return GetModuleHandleW(L"ieframe.dll") != nullptr;
}

// Wine's web control loads pages but, without its HTML engine, never
// finishes one: only the requests can be checked there.
bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool systemHasWebControl()
{
    OleInitialize(nullptr);
    IUnknown* control = nullptr;
    const HRESULT hr = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IUnknown, reinterpret_cast<void**>(&control));
    if (control)
        control->Release();
    OleUninitialize();
    return SUCCEEDED(hr);
}
#else
bool mapped(const char* library)
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains(library);
}

bool webEngineMapped()
{
    return mapped("libQt6WebEngineCore");
}

bool underWine()
{
    return false;
}
#endif

int requestsFor(const DemoServer& server, const std::string& path)
{
    int n = 0;
    for (const RecordedRequest& r : server.requests())
        n += r.path == path;
    return n;
}

} // namespace

class TestBrowserBox final : public QObject
{
    Q_OBJECT

    DemoServer m_server;
    BrowserEngineLoader m_loader;

private Q_SLOTS:
    void initTestCase()
    {
        m_server.addPage("/box/hello.html", "<html><head><title>hello</title></head></html>");
        m_server.addPage("/box/页面 一.html", "<html><head><title>two</title></head></html>");
        QVERIFY(m_server.start());
    }

    void engineLoadsOnlyWithTheFirstNavigation()
    {
        QWidget page;
        BrowserBox box(m_loader, &page);
        QVERIFY(!webEngineMapped());
#if !defined(Q_OS_WIN)
        // Nor the GL driver that the engine's shared context brings, nor
        // libcurl with its TLS libraries: all of them cost every start.
        QVERIFY(!QOpenGLContext::globalShareContext());
        QVERIFY(!mapped("libcurl"));
#endif
        QVERIFY(!m_loader.isLoaded());
        QVERIFY(!box.view());
        // Building and laying out a box costs nothing.
        box.setGeometry(963, 300, 80, 72);
        QVERIFY(!webEngineMapped());
    }

    void aMissingEngineIsToldOnceAndLogged()
    {
#if defined(Q_OS_WIN)
        // Windows always has the engine; what can be missing is its control
        // (run again with the control's library switched off).
        if (systemHasWebControl())
            QSKIP("the system's web control is present here");
        BrowserEngineLoader missing;
        QStringList told;
        missing.setUnavailableNotice([&told](const QString& why) { told.append(why); });
        QWidget page;
        BrowserBox box(missing, &page);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"web control cannot be used: CoCreateInstance"_s));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"browser engine is unavailable: the web control"_s));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"web control cannot be used: CoCreateInstance"_s));
        box.setAddress(u"http://127.0.0.1:1/a"_s);
        box.setAddress(u"http://127.0.0.1:1/b"_s); // a second press: no second notice
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].contains(u"web control"_s));
        QVERIFY(!box.view());
#else
        BrowserEngineLoader missing({u"/nonexistent/kivo_browser_engine.so"_s});
        QStringList told;
        missing.setUnavailableNotice([&told](const QString& why) { told.append(why); });
        QWidget page;
        BrowserBox box(missing, &page);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"browser engine is unavailable.*not found"_s));
        box.setAddress(u"http://127.0.0.1:1/a"_s);
        box.setAddress(u"http://127.0.0.1:1/b"_s); // a second press: no second notice
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].contains(u"/nonexistent/kivo_browser_engine.so"_s));
        QVERIFY(!box.view());
#endif
    }

    void navigatesWhileHidden_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << u"/box/hello.html"_s;
        QTest::newRow("blank and Chinese") << u"/box/页面 一.html"_s;
    }

    void navigatesWhileHidden()
    {
        QFETCH(QString, path);
        m_server.clearRequests();
        QWidget page; // never shown, like a catalogue page that is not current
        BrowserBox box(m_loader, &page);
        box.setGeometry(963, 300, 80, 72);
        QSignalSpy loaded(&box, &BrowserBox::loadFinished);

        const QString address = QString::fromStdString(m_server.baseAddress()) + path;
        box.setAddress(address);
        QCOMPARE(box.address(), address);
        QVERIFY2(m_loader.isLoaded(), qPrintable(m_loader.errorString()));
        QVERIFY(webEngineMapped());
#if !defined(Q_OS_WIN)
        QVERIFY(QOpenGLContext::globalShareContext());
#endif
        QVERIFY(box.view());

        QTRY_VERIFY_WITH_TIMEOUT(requestsFor(m_server, path.toStdString()) == 1, 60000);
        if (!underWine()) {
            QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 60000);
            QCOMPARE(loaded.first().first().toBool(), true);
        }
        QVERIFY(!box.view()->isVisible());
        QVERIFY(!page.isVisible());
    }

    // The music stops by sending the box to an address that cannot load:
    // the load fails (the page is dropped) without a dialogue or a crash.
    void anAddressThatCannotLoadFails()
    {
        QWidget page;
        BrowserBox box(m_loader, &page);
        QSignalSpy loaded(&box, &BrowserBox::loadFinished);
        box.setAddress(QString::fromStdString(m_server.baseAddress()) + u"/box/hello.html"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_server.waitForRequest("/box/hello.html", 0ms), 60000);
        loaded.clear();
        box.setAddress(u"http://kivo-music-stop.invalid/"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 60000);
        QCOMPARE(loaded.last().first().toBool(), false);
        const QWidgetList windows = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(windows.begin(), windows.end(),
                             [](QWidget* w) { return w->isVisible(); }));
    }

    void eachAddressWriteNavigatesAgain()
    {
        m_server.clearRequests();
        QWidget page;
        BrowserBox box(m_loader, &page);
        QSignalSpy loaded(&box, &BrowserBox::loadFinished);
        const QString address = QString::fromStdString(m_server.baseAddress()) + u"/box/hello.html"_s;
        box.setAddress(address);
        QTRY_VERIFY_WITH_TIMEOUT(requestsFor(m_server, "/box/hello.html") == 1, 60000);
        if (underWine()) {
            // No load ever ends there: the second request is the proof.
            box.setAddress(address);
            QTRY_VERIFY_WITH_TIMEOUT(requestsFor(m_server, "/box/hello.html") == 2, 60000);
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 60000);
        box.setAddress(address);
        // The engine may answer the repeat from its cache: the load is the proof.
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 2, 60000);
    }
};

KIVO_TEST_MAIN(TestBrowserBox)
#include "tst_browserbox.moc"
