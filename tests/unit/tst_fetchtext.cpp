// fetchText and runInBackground against a loopback HTTP server.

#include "demoserver.h"
#include "system/background.h"
#include "transfer/fetchtext.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;

using namespace std::chrono_literals;
using namespace std::string_literals;

// Runs fetchText against pages served by a DemoServer in the same process and compares the text
// returned, the requests the server recorded and the time taken. initTestCase registers the shared
// pages and starts the shared server before the other slots run; tests that count requests clear
// the record first. Tests needing a special pace, size or port start servers of their own. The
// declaration here lets std::string serve as a column type in the data tables.
Q_DECLARE_METATYPE(std::string)

namespace {
// Counts calls of countPump, which is a free function and so can only reach a counter outside the
// test class. The test that uses it sets it to zero first.
std::atomic<int> g_pumps{0};
void countPump()
{
    ++g_pumps;
}

// The fixed seed makes each call return the same 307323 bytes, so a test can rebuild the expected
// body instead of storing it. Zero is left out of the range because fetchText cuts its text at the
// first zero byte.
std::string bigBody()
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(1, 255);
    std::string body(300 * 1024 + 123, '\0');
    for (char& c : body)
        c = char(byte(rng));
    return body;
}
} // namespace

class TestFetchText final : public QObject
{
    Q_OBJECT

    DemoServer m_server;
    std::string base() const { return m_server.baseAddress(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The loopback server must be reached directly.
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        qunsetenv("https_proxy");
        qunsetenv("all_proxy");
        m_server.addPage("/notes/plain.txt", "update notes", "text/plain");
        m_server.addPage("/notes/empty.txt", "", "text/plain");
        m_server.addPage("/notes/missing.txt", "<h1>not here</h1>", "text/html", 404);
        // The s suffix keeps the zero byte and what follows it. A plain literal turned into a
        // std::string would end at "before".
        m_server.addPage("/notes/zero.txt", "before\0after"s, "text/plain");
        m_server.addPage("/notes/big.bin", bigBody(), "application/octet-stream");
        m_server.addStallingPage("/notes/stall.txt", "partial", 10s);
        // A failure here makes Qt Test skip the remaining test functions, as they all depend on
        // this set-up.
        QVERIFY(m_server.start());
    }

    void bodies_data()
    {
        QTest::addColumn<std::string>("path");
        QTest::addColumn<std::string>("expected");
        QTest::newRow("a body") << "/notes/plain.txt"s << "update notes"s;
        QTest::newRow("an empty body") << "/notes/empty.txt"s << ""s;
        // The status does not matter to fetchText: the body of an error page is returned like any
        // other.
        QTest::newRow("a 404 with a body") << "/notes/missing.txt"s << "<h1>not here</h1>"s;
        QTest::newRow("cut at a zero byte") << "/notes/zero.txt"s << "before"s;
        QTest::newRow("no such page") << "/notes/nothing"s << ""s;
        QTest::newRow("many blocks") << "/notes/big.bin"s << bigBody();
    }

    void bodies()
    {
        QFETCH(std::string, path);
        QFETCH(std::string, expected);
        const std::string got = fetchText(base() + path);
        // Sizes go first, so a short fetch reports two numbers. The contents are then compared
        // with QVERIFY, which does not print 300 KB of binary data on failure.
        QCOMPARE(got.size(), expected.size());
        QVERIFY(got == expected);
    }

    void asksTheServerEveryTimeWithItsOwnAgent()
    {
        m_server.clearRequests();
        QCOMPARE(fetchText(base() + "/notes/plain.txt"), "update notes"s);
        QCOMPARE(fetchText(base() + "/notes/plain.txt"), "update notes"s);
        const auto requests = m_server.requests();
        // Two requests for two equal fetches show that the second was not answered from a cache.
        QCOMPARE(requests.size(), std::size_t(2));
        for (const auto& r : requests) {
            QCOMPARE(r.headers.find("User-Agent")->second, "rada.viz"s);
            QCOMPARE(r.headers.find("Cache-Control")->second, "no-cache"s);
        }
    }

    void backslashesBecomeSlashes()
    {
        m_server.clearRequests();
        // Each doubled backslash is a single one in the address. Those in the path and the one in
        // the query are both turned round, as the recorded target shows.
        QCOMPARE(fetchText(base() + "\\notes\\plain.txt?s=a\\b"), "update notes"s);
        const auto requests = m_server.requests();
        QCOMPARE(requests.size(), std::size_t(1));
        QCOMPARE(requests[0].target, "/notes/plain.txt?s=a/b"s);
    }

    void refusedConnectionGivesEmptyText()
    {
        DemoServer closed;
        QVERIFY(closed.start());
        // The address is taken while the server still runs. Stopping it afterwards leaves a port
        // that was just in use but where nothing listens any more.
        const std::string address = closed.baseAddress() + "/notes/plain.txt";
        closed.stop();
        QCOMPARE(fetchText(address), ""s);
    }

    void onlyWebAddressesAreFetched()
    {
        QTemporaryFile local;
        QVERIFY(local.open());
        local.write("secret");
        // Closing a QTemporaryFile does not delete it, so the file can still be read during the
        // fetch. Empty text therefore means the address was refused, not that the file was
        // missing.
        local.close();
        QCOMPARE(fetchText("file://" + local.fileName().toStdString()), ""s);
    }

    void stalledServerGivesUpWithWhatArrived()
    {
        QElapsedTimer timer;
        timer.start();
        const std::string got = fetchText(base() + "/notes/stall.txt", {2s, 2s});
        // Text that came before a stall is kept, whereas the whole-fetch limit and the abort
        // return nothing.
        QCOMPARE(got, "partial"s);
        // The server would go on stalling for 10 s.
        QVERIFY2(timer.elapsed() < 6000, "the stall limit did not end the fetch");
    }

    // A server that sends a byte now and then never stalls, so only the
    // whole-fetch limit and the caller's abort end the fetch, on time.
    void aTricklingServerIsStoppedByTheDeadlineOrTheAbort_data()
    {
        QTest::addColumn<bool>("abort");
        QTest::newRow("the deadline") << false;
        QTest::newRow("the abort") << true;
    }

    void aTricklingServerIsStoppedByTheDeadlineOrTheAbort()
    {
        QFETCH(bool, abort);
        DemoServer server;
        UpdateServiceOptions o;
        o.releaseText = std::string(2000, 'r'); // about ten minutes at this pace
        o.releaseTrickle = 300ms;
        server.addUpdateService(o);
        QVERIFY(server.start());
        std::atomic<bool> stop{false};
        FetchTimeouts limits{5s, 5s};
        // Each row leaves one way to end in time. With the abort, the total of 60 s is far off and
        // the flag is set after 1 s; otherwise the flag stays false and the total ends the fetch
        // after 2 s. Both fit under the 4 s checked below.
        limits.total = abort ? 60s : 2s;
        limits.abort = &stop;
        std::thread stopper([&stop, abort] {
            if (!abort)
                return;
            std::this_thread::sleep_for(1s);
            stop = true;
        });
        QElapsedTimer timer;
        timer.start();
        const std::string got =
            fetchText(server.baseAddress() + "/kivo/download/kivo-launcher.exe.release", limits);
        const qint64 took = timer.elapsed();
        // The join must come before the checks: a failing QCOMPARE returns from the function, and
        // destroying a thread that is still joinable ends the program. It also keeps the stop flag
        // alive until the thread is done with it.
        stopper.join();
        QCOMPARE(got, ""s); // cut short: no text
        QVERIFY2(took < 4000, qPrintable(u"the fetch went on for %1 ms"_s.arg(took)));
    }

    void pumpsEventsBetweenBlocks()
    {
        g_pumps = 0;
        const std::string got = fetchText(base() + "/notes/big.bin", {}, &countPump);
        QCOMPARE(got.size(), bigBody().size());
        // At least one call for every 2048 bytes: 307323 / 2048 gives 150.
        QVERIFY(g_pumps >= int(got.size() / 2048));
    }

    void runsInTheBackground()
    {
        std::atomic<bool> done{false};
        std::atomic<bool> otherThread{false};
        const auto caller = std::this_thread::get_id();
        std::string fetched;
        runInBackground([&] {
            otherThread = std::this_thread::get_id() != caller;
            fetched = fetchText(base() + "/notes/plain.txt");
            // Set last, so that once the test's thread sees it true, the plain string written
            // before it is complete and can be read without a lock.
            done = true;
        });
        // Keeps processing events while it waits, and fails if the flag is not set within the
        // macro's time limit.
        QTRY_VERIFY(done.load());
        QVERIFY(otherThread.load());
        QCOMPARE(fetched, "update notes"s);
    }

    // A second demo server on a port in use refuses to start and says which
    // port; before, both listened and shared the requests.
    void aSecondDemoServiceRefusesAPortInUse()
    {
        DemoServer first;
        QVERIFY(first.start());
        DemoServer second;
        QVERIFY(!second.start(first.port()));

        QProcess program;
        program.start(QCoreApplication::applicationDirPath() + u"/kivo-demo-services"_s,
                      {u"--port"_s, QString::number(first.port())});
        // A service that did start would run on, so a timeout is the sign that the port was not
        // refused.
        if (!program.waitForFinished(10000)) {
            program.kill(); // never left running on the machine
            program.waitForFinished();
            QFAIL("a second demo service started on a port in use");
        }
        QCOMPARE(program.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(said.contains(u"127.0.0.1:%1"_s.arg(first.port())), qPrintable(said));
    }

    // A fetch takes no more than its caller allows: past the limit it fails
    // and keeps nothing, however much the server sends.
    void aLimitStopsAnOversizedBody_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("kept");
        QTest::newRow("under the limit") << 900 << 1024 << true;
        // The limit is inclusive: 1024 bytes pass and 1025 give an empty result, not the first
        // 1024 bytes.
        QTest::newRow("exactly the limit") << 1024 << 1024 << true;
        QTest::newRow("one byte over") << 1025 << 1024 << false;
        QTest::newRow("40 MB against a signature's limit") << 40 * 1024 * 1024 << 1024 << false;
        // A limit of 0 means none, so the whole body is returned.
        QTest::newRow("no limit") << 300000 << 0 << true;
    }

    void aLimitStopsAnOversizedBody()
    {
        QFETCH(int, size);
        QFETCH(int, limit);
        QFETCH(bool, kept);
        DemoServer server;
        server.addPage("/big.sig", std::string(std::size_t(size), 'A'), "text/plain");
        QVERIFY(server.start());
        FetchTimeouts limits;
        limits.maxBytes = std::size_t(limit);
        const std::string body = fetchText(server.baseAddress() + "/big.sig", limits);
        QCOMPARE(body.size(), kept ? std::size_t(size) : std::size_t(0));
    }
};

// Creates a QCoreApplication without a GUI, which applicationDirPath, QProcess and the event loop
// behind QTRY_VERIFY rely on.
QTEST_GUILESS_MAIN(TestFetchText)
#include "tst_fetchtext.moc"
