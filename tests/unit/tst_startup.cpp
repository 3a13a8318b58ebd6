// Program-wide state at start-up and the exit clean-up.

#include "app/appstate.h"
#include "system/programexit.h"
#include "testsettings.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {
// Checks the state a program starts with and how it is wound down. The first two tests build an
// AppState from settings and look at its transfer task and downloader, before and after
// ExitCleanup(). The next two drive ProgramExit with recordTermination() as the terminator, so
// endProgram() returns and the test can go on to count routine runs and exit codes. Those codes
// gather in one global list, which both of these tests empty first. The last test checks the form
// of the built-in settings.
std::mutex g_terminationsMutex;
std::vector<int> g_terminations;
void recordTermination(int code)
{
    // Eight threads may call the terminator at once in
    // exitRoutinesRunOnceWhenEndedFromManyThreads(), so push_back needs the lock.
    std::lock_guard lock(g_terminationsMutex);
    g_terminations.push_back(code);
}
} // namespace

class TestStartup final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void transferTaskStartsWithFacilityDefaults()
    {
        BuildSettings settings = testSettings();
        // Set here rather than taken from testSettings(), so the checks below can show that this
        // very value reaches the task's password.
        settings.TransferPassword = "guest@example.com";
        AppState state(settings);
        const TransferTask& t = state.transfer_task;
        QCOMPARE(t.options, 1);
        QVERIFY(t.address.empty());
        QVERIFY(t.local_file.empty());
        QCOMPARE(t.user, std::string("anonymous"));
        QCOMPARE(t.password, std::string("guest@example.com"));
        QCOMPARE(t.password.size(), std::size_t(17));
        QCOMPARE(t.worker_count, 1);
        QCOMPARE(t.reserved7, 0);
        QCOMPARE(t.connect_timeout_ms, 20000);
        QCOMPARE(t.send_timeout_ms, 20000);
        QCOMPARE(t.receive_timeout_ms, 20000);
        QCOMPARE(t.interval_ms, 1000);
        QCOMPARE(t.block_size, 20480);
        QCOMPARE(t.min_block_size, 1024);
        QCOMPARE(t.reserved14, 0);
        QVERIFY(t.notify == nullptr);
        QVERIFY(t.reserved16.empty());
        QCOMPARE(t.reserved17, 1);
        QCOMPARE(t.file_endings, std::string(".exe|.rar|.zip|.gif|.jpg|.mp3|.rm"));
        QVERIFY(!t.reserved19.has_value());
        QVERIFY(!t.reserved20.has_value());
        QVERIFY(state.downloader);
        QVERIFY(!state.downloader->hasTask());
    }

    void exitCleanupReleasesStateWithoutAnyUpdate()
    {
        AppState state(testSettings());
        state.ExitCleanup();
        QVERIFY(!state.downloader);
        QVERIFY(state.transfer_task.user.empty());
        QVERIFY(state.transfer_task.password.empty());
        state.ExitCleanup(); // a second call finds nothing left to release
        QVERIFY(!state.downloader);
    }

    void exitRoutinesRunOnceHoweverTheProgramEnds()
    {
        g_terminations.clear();
        ProgramExit exit(&recordTermination);
        int first = 0;
        int second = 0;
        std::vector<int> order;
        exit.registerRoutine([&] { ++first; order.push_back(1); });
        exit.registerRoutine([&] { ++second; order.push_back(2); });

        exit.endProgram();   // the end-the-program command
        exit.runRoutines();  // the message loop returning afterwards
        exit.endProgram();   // and a second command from another handler

        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
        QCOMPARE(order, (std::vector<int>{1, 2}));
        // Both endProgram() calls reach the terminator with code 0, while runRoutines() adds no
        // entry: two entries for three calls.
        QCOMPARE(g_terminations, (std::vector<int>{0, 0}));
    }

    void exitRoutinesRunOnceWhenEndedFromManyThreads()
    {
        g_terminations.clear();
        ProgramExit exit(&recordTermination);
        std::atomic<int> runs{0};
        std::atomic<bool> finished{false};
        std::atomic<int> endedEarly{0};
        exit.registerRoutine([&] {
            ++runs;
            // The pause holds the first caller inside the routine while the other threads arrive.
            // An endProgram() that let them through without waiting would return with finished
            // still false, and endedEarly would count it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] {
                exit.endProgram();
                // The terminator returned: the clean-up must be complete by now.
                if (!finished)
                    ++endedEarly;
            });
        // After the joins no thread can still append, so g_terminations is read below without its
        // mutex.
        for (auto& t : threads)
            t.join();
        QCOMPARE(runs.load(), 1);
        QCOMPARE(endedEarly.load(), 0);
        QCOMPARE(g_terminations, std::vector<int>(8, 0));
    }

    void buildSettingsHaveTheirFixedForms()
    {
        const BuildSettings s = BuildSettings::fromBuild();
        // The transport key: 26 characters, upper-case letters and one comma.
        QCOMPARE(s.default_transport_key.size(), std::size_t(26));
        int commas = 0;
        for (char c : s.default_transport_key) {
            if (c == ',')
                ++commas;
            else
                QVERIFY2(c >= 'A' && c <= 'Z', s.default_transport_key.c_str());
        }
        QCOMPARE(commas, 1);
        // The stop address must never load anything: a reserved, unresolvable name.
        QVERIFY(QUrl(QString::fromStdString(s.StopAddress)).host().endsWith(u".invalid"));
        // Eight distinct video sites.
        std::set<std::string> sites(s.VideoSiteAddresses.begin(), s.VideoSiteAddresses.end());
        QCOMPARE(sites.size(), std::size_t(8));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
