// The hidden browser box against a loopback HTTP server, with the real engine.

#include "demoserver.h"
#include "platform/browserbox.h"
#include "testmain.h"

#include <QFile>
#include <QOpenGLContext>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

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
        // Nor the GL driver that the engine's shared context brings, nor
        // libcurl with its TLS libraries: all of them cost every start.
        QVERIFY(!QOpenGLContext::globalShareContext());
        QVERIFY(!mapped("libcurl"));
        QVERIFY(!m_loader.isLoaded());
        QVERIFY(!box.view());
        // Building and laying out a box costs nothing.
        box.setGeometry(963, 300, 80, 72);
        QVERIFY(!webEngineMapped());
    }

    void aMissingEngineIsToldOnceAndLogged()
    {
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
        QVERIFY(QOpenGLContext::globalShareContext());
        QVERIFY(box.view());

        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 60000);
        QCOMPARE(loaded.first().first().toBool(), true);
        QVERIFY(m_server.waitForRequest(path.toStdString(), 5s));
        QVERIFY(!box.view()->isVisible());
        QVERIFY(!page.isVisible());
    }

    void eachAddressWriteNavigatesAgain()
    {
        m_server.clearRequests();
        QWidget page;
        BrowserBox box(m_loader, &page);
        QSignalSpy loaded(&box, &BrowserBox::loadFinished);
        const QString address = QString::fromStdString(m_server.baseAddress()) + u"/box/hello.html"_s;
        box.setAddress(address);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 60000);
        box.setAddress(address);
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 2, 60000);
        QVERIFY(m_server.waitForRequest("/box/hello.html", 5s));
    }
};

KIVO_TEST_MAIN(TestBrowserBox)
#include "tst_browserbox.moc"
