// The transfer facility against the loopback server.

#include "config/contentrange.h"
#include "demoserver.h"
#include "scriptedservers.h"
#include "transfer/transfer.h"

#include <QProcess>
#include <QtTest>

#include <mutex>
#include <random>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Runs Downloader against local servers and, where a transfer should succeed, compares the saved
// file with what was served. A typical test starts a server through serve(), startLyingServer() or
// by hand, passes a task() with its address to addTask(), polls in waitFinished(), and then looks
// at the file, the byte count, the requests the server logged and the notifications. record()
// gathers those notifications in g_events under g_lock, and init() empties the list before each
// test. The tests share one temporary folder and mostly one file name, so what one leaves behind
// can still be there for the next.
std::mutex g_lock;
std::vector<std::pair<int, int>> g_events; // kind, value3

// Passed as the task's notify function. Only the kind and value3 are kept: the tests expect kind 3
// to carry the total size at the start and kind 4 to mark the end. The mutex lets a notification
// arrive while the test's own thread reads the list.
std::int32_t record(std::int32_t kind, std::int32_t, std::int32_t, std::int32_t value3,
                    std::int32_t)
{
    std::lock_guard lock(g_lock);
    g_events.emplace_back(kind, value3);
    return 0;
}

std::vector<std::pair<int, int>> events()
{
    // Returns a copy taken under the lock, so a caller can index it or take its last element while
    // record() goes on appending.
    std::lock_guard lock(g_lock);
    return g_events;
}

std::string build(std::size_t size)
{
    // The fixed seed gives the same bytes on every run, and their lack of pattern makes a segment
    // written at the wrong offset show up in the comparison.
    std::mt19937 rng(11);
    std::string b(size, '\0');
    for (char& c : b)
        c = char(rng());
    return b;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, which then fails the comparison with the
    // non-empty build.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestTransfer final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // 716817 bytes: a multiple neither of the five workers nor of the 10240-byte block size, so
    // the division into segments and blocks does not come out even.
    const std::string m_build = build(700 * 1024 + 17);

    TransferTask task(const std::string& address)
    {
        TransferTask t;
        t.options = TRANSFER_DOWNLOAD;
        t.address = address;
        t.local_file = m_dir.filePath(QStringLiteral("ZADUZI5.exe.tmp")).toStdString();
        t.worker_count = 5;
        t.connect_timeout_ms = 5000;
        t.send_timeout_ms = 5000;
        t.receive_timeout_ms = 10000;
        t.block_size = 10240;
        t.notify = &record;
        return t;
    }

    // Polls every 20 ms and keeps events running meanwhile. The state is asked afresh at the end,
    // so a finish during the last wait counts. False means that the time ran out, not that the
    // transfer failed.
    bool waitFinished(Downloader& d, int ms = 30000)
    {
        QElapsedTimer t;
        t.start();
        while (!d.finished() && t.elapsed() < ms)
            QTest::qWait(20);
        return d.finished();
    }

    // Starts tests/support/lying_server.py in a mode; its port, or 0.
    static int startLyingServer(QProcess& server, const QString& mode, int size)
    {
        server.start(u"python3"_s, {QFINDTESTDATA("../support/lying_server.py"), mode,
                                    QString::number(size)});
        // The script's first output line is its port. A failed start, ten seconds of silence or a
        // line that is no number all give 0, which callers catch with port > 0.
        if (!server.waitForStarted() || !server.waitForReadyRead(10000))
            return 0;
        return server.readLine().trimmed().toInt();
    }

    // Serves m_build whatever build the options carried. The caller owns the server and has to
    // keep the pointer for as long as the transfer needs it. A server that cannot start aborts the
    // whole run.
    std::unique_ptr<DemoServer> serve(UpdateServiceOptions o)
    {
        auto server = std::make_unique<DemoServer>();
        o.build = m_build;
        server->addUpdateService(o);
        if (!server->start())
            qFatal("cannot start the loopback server");
        return server;
    }

private Q_SLOTS:
    void init()
    {
        // QtTest calls init() before each test function and each data row, so the events a test
        // counts belong to its own transfer.
        std::lock_guard lock(g_lock);
        g_events.clear();
    }

    void segmentedWithRanges()
    {
        auto server = serve({});
        Downloader d;
        QVERIFY(d.addTask(task(server->baseAddress() + "/kivo/download/kivo-launcher.exe")));
        QVERIFY(waitFinished(d));
        QVERIFY(d.succeeded());
        QCOMPARE(d.bytesDone(), qint64(m_build.size()));
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("ZADUZI5.exe.tmp"))),
                 QByteArray::fromStdString(m_build));
        // Only GETs with a Range header count, which leaves out the HEAD probe.
        int ranged = 0;
        for (const auto& r : server->requests())
            if (r.method == "GET" && r.headers.count("Range"))
                ++ranged;
        QCOMPARE(ranged, 5); // five workers, one segment each
        const auto e = events();
        // Exactly two notifications for the whole transfer: five workers still give one start,
        // with the total size, and one end.
        QCOMPARE(e.size(), std::size_t(2));
        QCOMPARE(e[0], std::make_pair(3, int(m_build.size())));
        QCOMPARE(e[1].first, 4);
    }

    void oneStreamWithoutRanges()
    {
        UpdateServiceOptions o;
        o.ranges = false;
        auto server = serve(o);
        Downloader d;
        QVERIFY(d.addTask(task(server->baseAddress() + "/kivo/download/kivo-launcher.exe")));
        QVERIFY(waitFinished(d));
        QVERIFY(d.succeeded());
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("ZADUZI5.exe.tmp"))),
                 QByteArray::fromStdString(m_build));
        int gets = 0;
        for (const auto& r : server->requests())
            if (r.method == "GET")
                ++gets;
        // The task still asks for five workers; without range support they must come down to one
        // request, not five copies of the whole file.
        QCOMPARE(gets, 1);
    }

    // The program's folder is the user's choice: any name, whatever the
    // system's code page.
    void savesIntoAFolderOfAnyName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("ranges");
        // The blank and the percent sign would expose a path treated as an address or a format
        // string on its way. The two rows cover both the segmented and the single-stream way of
        // writing.
        QTest::newRow("Chinese, blank and percent, in parts") << u"设计 100% 程序"_s << true;
        QTest::newRow("Chinese, in one stream") << u"设计程序"_s << false;
    }

    void savesIntoAFolderOfAnyName()
    {
        QFETCH(QString, folder);
        QFETCH(bool, ranges);
        UpdateServiceOptions o;
        o.ranges = ranges;
        auto server = serve(o);
        QVERIFY(QDir(m_dir.path()).mkpath(folder));
        TransferTask t = task(server->baseAddress() + "/kivo/download/kivo-launcher.exe");
        const QString path = QDir(m_dir.filePath(folder)).filePath(u"ZADUZI5.exe.tmp"_s);
        t.local_file = path.toStdString();
        Downloader d;
        QVERIFY(d.addTask(t));
        QVERIFY(waitFinished(d));
        QVERIFY(d.succeeded());
        QCOMPARE(readAll(path), QByteArray::fromStdString(m_build));
    }

    void failures_data()
    {
        QTest::addColumn<bool>("ranges");
        QTest::addColumn<int>("dropAfter");
        QTest::addColumn<bool>("wrongLength");
        // Without ranges the rest cannot be asked for, so the drop is final. With ranges the same
        // 40000 ends in success, in brokenSegmentsAskForTheirRest().
        QTest::newRow("dropped part-way, one stream") << false << 40000 << false;
        QTest::newRow("announced more than sent") << true << 0 << true;
    }

    void failures()
    {
        QFETCH(bool, ranges);
        QFETCH(int, dropAfter);
        QFETCH(bool, wrongLength);
        UpdateServiceOptions o;
        o.ranges = ranges;
        o.dropAfter = std::size_t(dropAfter);
        o.wrongLength = wrongLength;
        auto server = serve(o);
        Downloader d;
        QVERIFY(d.addTask(task(server->baseAddress() + "/kivo/download/kivo-launcher.exe")));
        QVERIFY(waitFinished(d));
        QVERIFY(!d.succeeded());
        QCOMPARE(events().back().first, 4); // the end is still reported
    }

    // Segments broken part-way ask for the rest of their own range, again
    // and again while each try brings bytes: no byte is asked for twice.
    void brokenSegmentsAskForTheirRest()
    {
        UpdateServiceOptions o;
        o.dropAfter = 40000;
        auto server = serve(o);
        Downloader d;
        QVERIFY(d.addTask(task(server->baseAddress() + "/kivo/download/kivo-launcher.exe")));
        QVERIFY(waitFinished(d));
        QVERIFY(d.succeeded());
        QCOMPARE(d.bytesDone(), qint64(m_build.size()));
        QCOMPARE(readAll(m_dir.filePath(QStringLiteral("ZADUZI5.exe.tmp"))),
                 QByteArray::fromStdString(m_build));
        QList<qint64> starts;
        for (const auto& r : server->requests())
            if (r.method == "GET" && r.headers.count("Range")) {
                // The header has the form bytes=first-last. For bytes=100-199 the dash is at index
                // 9, so substr(6, 3) yields 100.
                const std::string range = r.headers.find("Range")->second;
                starts << QByteArray::fromStdString(range.substr(6, range.find('-') - 6)).toLongLong();
            }
        // Five segments of about 140 KiB; the server sends 16 KiB blocks and
        // drops a connection once 40000 bytes are out (48 KiB): three each.
        QCOMPARE(starts.size(), 5 * 3);
        // Once sorted, equal starts are neighbours, so adjacent_find spots a start that was asked
        // for twice.
        std::sort(starts.begin(), starts.end());
        QVERIFY(std::adjacent_find(starts.begin(), starts.end()) == starts.end());
    }

    // A task that failed part-way is continued by the next task of the same
    // file: its segments ask only for what they lack. A rejected result
    // (the caller found it unusable) is never continued.
    void aNewTaskContinuesWhatTheFailedOneHeld()
    {
        const std::size_t size = m_build.size();
        int port = 0;
        const std::string path = "/kivo/download/kivo-launcher.exe";
        Downloader d;
        {
            UpdateServiceOptions o;
            o.rateLimit = 100 * 1024;
            auto first = serve(o);
            port = first->port();
            QVERIFY(d.addTask(task(first->baseAddress() + path), std::int64_t(size)));
            // The host is stopped only once more than 238939 of the 716817 bytes are in, so there
            // is something to continue.
            QTRY_VERIFY_WITH_TIMEOUT(d.bytesDone() > qint64(size) / 3, 10000);
            first->stop(); // the host goes away part-way
            QVERIFY(waitFinished(d, 30000));
            QVERIFY(!d.succeeded());
        }
        // Read after the failed task has finished, so the count no longer moves; the second server
        // must be asked for exactly size - held.
        const qint64 held = d.bytesDone();
        QVERIFY(held > 0 && held < qint64(size));
        const auto again = [&](DemoServer& server) {
            QVERIFY(d.addTask(task(server.baseAddress() + path), std::int64_t(size)));
            QVERIFY(waitFinished(d));
            QVERIFY(d.succeeded());
            QCOMPARE(readAll(m_dir.filePath(QStringLiteral("ZADUZI5.exe.tmp"))),
                     QByteArray::fromStdString(m_build));
        };
        const auto asked = [&](DemoServer& server) {
            qint64 bytes = 0;
            for (const auto& r : server.requests())
                if (r.method == "GET" && r.headers.count("Range")) {
                    // Rewrites the requested range in the Content-Range form so that
                    // parseContentRange() can read it: bytes=0-99 becomes bytes 0-99/716817 and
                    // adds 99 - 0 + 1 = 100. A range it cannot read adds 0.
                    const auto range = parseContentRange(
                        "bytes " + r.headers.find("Range")->second.substr(6) + "/"
                        + std::to_string(size));
                    bytes += range ? range->last - range->first + 1 : 0;
                }
            return bytes;
        };
        DemoServer second;
        {
            UpdateServiceOptions o;
            o.build = m_build;
            second.addUpdateService(o);
        }
        // The old port gives the address the failed task had; the first server has released it,
        // having been stopped and destroyed with its scope. serve() takes no port, so this server
        // is set up by hand.
        QVERIFY(second.start(port));
        again(second);
        QCOMPARE(asked(second), qint64(size) - held);
        // The result rejected: the next task asks for all of it.
        d.rejectResult();
        // Otherwise the log would still hold the ranges of the continuation, and the sum would
        // exceed size.
        second.clearRequests();
        again(second);
        QCOMPARE(asked(second), qint64(size));
    }

    // Where the address fails, each mirror in turn continues the segments.
    void mirrorsContinueWhereTheAddressFails()
    {
        DemoServer closed;
        // Started and stopped just to get an address where nothing listens any more.
        QVERIFY(closed.start());
        const std::string dead = closed.baseAddress() + "/kivo/download/kivo-launcher.exe";
        closed.stop();
        auto mirror = serve({});
        TransferTask t = task(dead);
        // The dead address comes again as the first mirror, so the facility has to get past a
        // failing mirror too, not only past the failing address.
        t.mirrors = {dead, mirror->baseAddress() + "/kivo/download/kivo-launcher.exe"};
        Downloader d;
        QVERIFY(d.addTask(t, std::int64_t(m_build.size())));
        QVERIFY(waitFinished(d, 60000));
        QVERIFY(d.succeeded());
        QCOMPARE(readAll(QString::fromStdString(t.local_file)), QByteArray::fromStdString(m_build));
        const auto e = events();
        QCOMPARE(e.front(), std::make_pair(3, int(m_build.size()))); // started once
        QCOMPARE(std::count_if(e.begin(), e.end(), [](auto p) { return p.first == 3; }), 1);
    }

    // Servers that lie or lack features: a transfer either delivers exactly
    // the server's file or fails; servers that merely lack ranges deliver.
    void lyingAndPlainServers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("delivers");
        QTest::newRow("honest") << u"good"_s << true;
        QTest::newRow("206 from another offset") << u"wrong_offset"_s << true;
        QTest::newRow("206 naming another range") << u"wrong_range"_s << true;
        QTest::newRow("200 and the whole file to a range") << u"full_to_range"_s << true;
        QTest::newRow("HEAD refused, 405") << u"head_405"_s << true;
        QTest::newRow("HEAD refused, 501") << u"head_501"_s << true;
        QTest::newRow("no Accept-Ranges") << u"no_accept_ranges"_s << true;
        QTest::newRow("short body after a HEAD length") << u"short_body"_s << false;
        QTest::newRow("extra bytes") << u"extra_bytes"_s << false;
        QTest::newRow("stall") << u"stall"_s << false;
        QTest::newRow("drop") << u"drop"_s << false;
    }

    void lyingAndPlainServers()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        QFETCH(QString, mode);
        QFETCH(bool, delivers);
        const int size = 300 * 1024 + 5;
        QProcess server;
        const int port = startLyingServer(server, mode, size);
        QVERIFY(port > 0);
        TransferTask t = task("http://127.0.0.1:" + std::to_string(port) + "/kivo-launcher.exe");
        // Far below the 10 s of task(), so that the stall row ends well inside the 30 s that
        // waitFinished() allows.
        t.receive_timeout_ms = 1500;
        Downloader d;
        QVERIFY(d.addTask(t));
        QVERIFY(waitFinished(d));
        server.kill();
        server.waitForFinished();
        const QByteArray got = readAll(QString::fromStdString(t.local_file));
        QCOMPARE(d.succeeded(), delivers);
        if (delivers) {
            QByteArray expected(size, '\0');
            // The content expected from the script: 0, 7, 14 and so on, with 36 * 7 % 251 = 1. It
            // repeats every 251 bytes, which divides no power-of-two block size, so a block in the
            // wrong place shows.
            for (int i = 0; i < size; ++i)
                expected[i] = char(i * 7 % 251);
            QCOMPARE(got.size(), expected.size());
            QVERIFY(got == expected);
            QCOMPARE(d.bytesDone(), qint64(size));
        }
        QCOMPARE(events().back().first, 4); // the end is reported either way
    }

    // What continues a file is read strictly: numbers of digits only, in
    // order, within the total, and nothing after them.
    void contentRangeReader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<qint64>("total");
        QTest::newRow("range") << u"bytes 100-199/1000"_s << true << 100LL << 199LL << 1000LL;
        QTest::newRow("unknown total") << u"bytes 0-0/*"_s << true << 0LL << 0LL << -1LL;
        QTest::newRow("unit in capitals") << u"BYTES 5-9/10"_s << true << 5LL << 9LL << 10LL;
        // Offsets count from 0, so with a total of 10 the highest possible last byte is 9.
        QTest::newRow("last at the total") << u"bytes 5-10/10"_s << false << 0LL << 0LL << 0LL;
        QTest::newRow("reversed") << u"bytes 9-5/10"_s << false << 0LL << 0LL << 0LL;
        QTest::newRow("sign") << u"bytes +5-9/10"_s << false << 0LL << 0LL << 0LL;
        QTest::newRow("blank in a number") << u"bytes 5- 9/10"_s << false << 0LL << 0LL << 0LL;
        QTest::newRow("something after") << u"bytes 5-9/10x"_s << false << 0LL << 0LL << 0LL;
        // Twenty nines exceed the largest signed 64-bit number, 9223372036854775807; the text must
        // be refused, not wrapped to some other total.
        QTest::newRow("too large to hold")
            << u"bytes 0-1/99999999999999999999"_s << false << 0LL << 0LL << 0LL;
        QTest::newRow("unsatisfied form") << u"bytes */10"_s << false << 0LL << 0LL << 0LL;
        QTest::newRow("another unit") << u"items 0-1/2"_s << false << 0LL << 0LL << 0LL;
    }

    void contentRangeReader()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        const std::optional<ContentRange> r = parseContentRange(text.toStdString());
        QCOMPARE(r.has_value(), taken);
        // The zeros in the refused rows are fillers and are not compared.
        if (taken) {
            QFETCH(qint64, first);
            QFETCH(qint64, last);
            QFETCH(qint64, total);
            QCOMPARE(*r, (ContentRange { first, last, total }));
        }
    }

    // The probe gives way to destroy(): a server that never answers the HEAD
    // holds nobody up.
    void destroyDuringASilentProbe()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        QProcess server;
        const int port = startLyingServer(server, u"silent_head"_s, 1000);
        QVERIFY(port > 0);
        Downloader d;
        QVERIFY(d.addTask(task("http://127.0.0.1:" + std::to_string(port) + "/x.exe")));
        // Gives the probe time to send its HEAD, so destroy() meets it waiting. The receive
        // timeout from task() is 10 s, so an end within 2 s cannot be owed to that timeout.
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        d.destroy();
        // Taken before the server is killed, so the wait for its process does not count.
        const qint64 took = clock.elapsed();
        server.kill();
        server.waitForFinished();
        QVERIFY2(took < 2000, qPrintable(QString::number(took)));
    }

    void heldToTheSizeItWasTold_data()
    {
        QTest::addColumn<QString>("mode"); // of tests/support/lying_server.py
        QTest::addColumn<int>("told");     // against the server's 100000 bytes
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("announced and told alike") << u"good"_s << 100000 << true;
        QTest::newRow("announced one byte more than told") << u"good"_s << 99999 << false;
        QTest::newRow("announced one byte less than told") << u"good"_s << 100001 << false;
        QTest::newRow("nothing announced, alike") << u"head_405"_s << 100000 << true;
        // No length is known beforehand, so the transfer gets under way and has to fail at the
        // 100000th byte, one more than it was told.
        QTest::newRow("nothing announced, more sent") << u"head_405"_s << 99999 << false;
    }

    // Told the size (by a signed release), the facility keeps no file of any
    // other: an announcement of another length fails before any GET, and
    // without one the bytes beyond it are refused.
    void heldToTheSizeItWasTold()
    {
        SKIP_WITHOUT_SCRIPTED_SERVER();
        QFETCH(QString, mode);
        QFETCH(int, told);
        QFETCH(bool, succeeds);
        QProcess server;
        const int port = startLyingServer(server, mode, 100000);
        QVERIFY(port > 0);
        Downloader d;
        QVERIFY(d.addTask(task("http://127.0.0.1:" + std::to_string(port) + "/x.exe"), told));
        QVERIFY(waitFinished(d));
        server.kill();
        server.waitForFinished();
        QCOMPARE(d.succeeded(), succeeds);
        if (succeeds)
            QCOMPARE(readAll(m_dir.filePath(QStringLiteral("ZADUZI5.exe.tmp"))).size(), told);
        else
            QVERIFY(d.bytesDone() <= told);
    }

    void unreachableServerFails()
    {
        DemoServer closed;
        QVERIFY(closed.start());
        const std::string address = closed.baseAddress() + "/x.exe";
        closed.stop();
        Downloader d;
        QVERIFY(d.addTask(task(address)));
        QVERIFY(waitFinished(d));
        QVERIFY(!d.succeeded());
    }

    void stallFailsAfterTheReceiveTimeout()
    {
        DemoServer server;
        // The page stalls for 20 s, longer than the 10 s limit below, so only the client's own
        // timeout of 1.5 s can end the transfer in time.
        server.addStallingPage("/slow.exe", std::string(1000, 'x'), 20s,
                               "application/octet-stream");
        QVERIFY(server.start());
        TransferTask t = task(server.baseAddress() + "/slow.exe");
        t.receive_timeout_ms = 1500;
        Downloader d;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(d.addTask(t));
        QVERIFY(waitFinished(d));
        QVERIFY(!d.succeeded());
        QVERIFY2(clock.elapsed() < 10000, "the receive time-out did not end the transfer");
    }

    void secondAddIsRefusedAndLeftoversGo()
    {
        // A leftover from an earlier attempt never survives into the new download.
        const QString local = m_dir.filePath(QStringLiteral("ZADUZI5.exe.tmp"));
        {
            QFile f(local);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // More than the 716817 bytes of the build: a file written over without being cut would
            // keep a tail of L and fail the comparison.
            f.write(QByteArray(2000000, 'L'));
        }
        UpdateServiceOptions o;
        o.rateLimit = 400 * 1024; // slow enough to add again meanwhile
        auto server = serve(o);
        Downloader d;
        QVERIFY(d.addTask(task(server->baseAddress() + "/kivo/download/kivo-launcher.exe")));
        QVERIFY(!d.addTask(task(server->baseAddress() + "/other.exe")));
        QVERIFY(d.hasTask());
        QVERIFY(waitFinished(d));
        QVERIFY(d.succeeded());
        QCOMPARE(readAll(local), QByteArray::fromStdString(m_build));
        QVERIFY(!d.addTask(task(server->baseAddress() + "/other.exe"))); // still held
    }

    void destroyStopsARunningTransfer()
    {
        UpdateServiceOptions o;
        // Slow enough that the transfer is still running after the 300 ms wait; a finished one
        // would make the succeeded() check below fail.
        o.rateLimit = 50 * 1024;
        auto server = serve(o);
        Downloader d;
        QVERIFY(d.addTask(task(server->baseAddress() + "/kivo/download/kivo-launcher.exe")));
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        d.destroy();
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(d.isDestroyed());
        QVERIFY(!d.succeeded());
        QVERIFY(!d.addTask(task(server->baseAddress() + "/x")));
    }
};

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
