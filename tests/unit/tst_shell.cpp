// Opening addresses in the default browser, and the addresses we build.

#include "config/siteaddresses.h"
#include "recordingshell.h"
#include "testsettings.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// A RecordingShell takes the place of the real one, so the tests can see what would have been
// opened without starting a browser.
class TestShell final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyWebAddressesAreOpened_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << u"http://127.0.0.1:8/forum.php?a=1#p"_s << true;
        QTest::newRow("https") << u"https://example.org/"_s << true;
        // The scheme is compared without regard to case, but the address is handed on with its
        // capitals.
        QTest::newRow("upper-case scheme") << u"HTTPS://example.org/"_s << true;
        // Blanks and Chinese in the path do not matter, as the rule judges the scheme and the
        // host.
        QTest::newRow("blanks and Chinese") << u"http://h/cy/【10】a b.exe"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("bare path") << u"/usr/bin/xterm"_s << false;
        QTest::newRow("option-like") << u"--help"_s << false;
        QTest::newRow("script") << u"javascript:alert(1)"_s << false;
        QTest::newRow("ftp") << u"ftp://example.org/file"_s << false;
        QTest::newRow("no host") << u"http://"_s << false;
        QTest::newRow("scheme inside") << u"xhttp://example.org/"_s << false;
        // Hosts no reader can resolve the same way: refused, not guessed at.
        QTest::newRow("comma in the host") << u"http://127.,.0:18088/f"_s << false;
        // %61 is an encoded "a": one reader would go to example.org, another would look for the
        // host as written.
        QTest::newRow("percent in the host") << u"http://ex%61mple.org/"_s << false;
        QTest::newRow("IPv6") << u"http://[::1]:18088/f"_s << true;
        // The last 32 bits of an IPv6 address may be written as a dotted IPv4 address.
        QTest::newRow("IPv6 with IPv4 tail") << u"http://[::ffff:127.0.0.1]/"_s << true;
        // "::" may stand only once in an address, or the number of zeros it replaces would be
        // open.
        QTest::newRow("not IPv6") << u"http://[::::]/"_s << false;
        // Eight groups of 16 bits make up the 128 bits, so a ninth is too many.
        QTest::newRow("IPv6, nine groups") << u"http://[1:2:3:4:5:6:7:8:9]/"_s << false;
        QTest::newRow("underscore and hyphen") << u"http://my_files-1.example/"_s << true;
        // A hyphen may stand inside a label, as in the row above, but not at its end.
        QTest::newRow("label ending in a hyphen") << u"http://files-.example/"_s << false;
        QTest::newRow("empty label") << u"http://files..example/"_s << false;
    }

    void onlyWebAddressesAreOpened()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        // The scheme-and-host rule alone, shared with the Windows fetch and shell.
        QCOMPARE(isWebAddress(address.toStdString()), opened);
        // New for each row, so the list compared below holds this address or nothing.
        RecordingShell shell;
        QCOMPARE(openInBrowser(shell, address), opened);
        // A refused address never reaches the shell; an accepted one goes as it stands.
        QCOMPARE(shell.opened, opened ? QStringList{address} : QStringList{});
    }

    void forumPageAddressIsBuilt_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        // The thread and post numbers are not set by the rows. The test replaces only ForumHost,
        // so everything else has to agree with testSettings().
        const QString tail = u"/forum.php?mod=viewthread&tid=123&page=1&ordertype=1#pid456"_s;
        QTest::newRow("plain host") << u"http://forum.example"_s
                                    << u"http://forum.example"_s + tail;
        // The host's own slash and the path's must come out as one, giving the same address as the
        // plain host.
        QTest::newRow("trailing slash") << u"http://forum.example/"_s
                                        << u"http://forum.example"_s + tail;
        QTest::newRow("with port") << u"http://127.0.0.1:18088"_s
                                   << u"http://127.0.0.1:18088"_s + tail;
    }

    void forumPageAddressIsBuilt()
    {
        QFETCH(QString, host);
        QFETCH(QString, expected);
        BuildSettings s = testSettings();
        s.ForumHost = host.toStdString();
        QCOMPARE(QString::fromStdString(forumPageAddress(s)), expected);
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
