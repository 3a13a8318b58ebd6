// The settings window on real widgets: opening, the music buttons, their
// waits, the file they write.

#include "music/music.h"
#include "recordingservices.h"
#include "system/profile.h"
#include "testmain.h"
#include "testsettings.h"
#include "ui/eventpump.h"
#include "web/browserbox.h"
#include "windows/settingswindow.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::StringLiterals;

// Drives the settings window over a real Music object and browser box by clicking its buttons,
// then checks the navigations, the sound count, the clipboard texts, the buttons' states and the
// value in the configuration file. A test that needs a certain value writes it before open(),
// since the value decides which buttons are enabled and whether a song starts. init() and
// cleanup() rebuild the window's surroundings for each test, while the build settings and the
// temporary folder last for the whole run. The copy and change handlers wait before they return,
// and timers set beforehand act inside those waits.
class TestSettings final : public QObject
{
    Q_OBJECT

    BuildSettings m_settings;
    BrowserEngineLoader m_browser;
    RecordingSound m_sound;
    RecordingClipboard m_clipboard;
    MusicState m_state;
    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_host;
    BrowserBox* m_box = nullptr;
    std::unique_ptr<Music> m_music;
    // Becomes null by itself when the window is destroyed, so tests can wait for a close and
    // cleanup() can delete it without knowing whether it is already gone.
    QPointer<SettingsWindow> m_window;
    std::unique_ptr<QSignalSpy> m_navigations;

    QString configPath() const { return m_dir.filePath(u"Music configuration.ini"_s); }

    // A failed write is recorded as a test failure, but QVERIFY returns only from this helper.
    void writeConfig(const char* value)
    {
        QVERIFY(writeProfileString(configPath().toStdString(), "Music configuration",
                                   "configuration", value));
    }

    int configValue() const
    {
        const auto v = readProfileString(configPath().toStdString(), "Music configuration",
                                         "configuration");
        // -1 stands for a missing value, which keeps it apart from the settings 0, 1 and 2.
        return v ? profileInt(*v) : -1;
    }

    QAbstractButton* button(const char* name)
    {
        // Looks up the object name, not the caption, so 复制音乐 is still found while its text reads
        // 复制完成. The result is null if no such button exists.
        return m_window->findChild<QAbstractButton*>(QString::fromUtf8(name));
    }

    void open()
    {
        m_window = new SettingsWindow(*m_music, m_clipboard);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    QString lastNavigation() const
    {
        // The address is the first argument of the newest recorded signal. With no navigation yet
        // the result is a null string, as last() must not be called on an empty list.
        return m_navigations->isEmpty() ? QString()
                                        : m_navigations->last().first().toUrl().toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_settings = testSettings();
        // Nothing here should reach a network: hosts that cannot exist.
        m_settings.MusicSiteBase = "http://music.kivo-test.invalid";
        m_settings.StopAddress = "http://stop.kivo-test.invalid/";
    }

    void init()
    {
        // Runs before every test function and every data row. All of them share one file path, so
        // a value left by the previous one would change how the next window opens.
        QFile::remove(configPath());
        m_state = {};
        m_clipboard.texts.clear();
        m_sound.played = 0;
        m_host = std::make_unique<QWidget>();
        m_box = new BrowserBox(m_browser, m_host.get());
        // The spy is attached before Music gets the box, so no navigation that Music causes can be
        // missed.
        m_navigations = std::make_unique<QSignalSpy>(m_box, &BrowserBox::navigated);
        m_music = std::make_unique<Music>(m_settings, m_state, *m_box, m_sound, configPath());
    }

    void cleanup()
    {
        // The window goes first because it was built on *m_music, and Music goes before the host
        // because it was given the box made with that host. Deleting a null pointer does nothing,
        // which covers tests that closed the window themselves.
        delete m_window;
        m_navigations.reset();
        m_music.reset();
        m_host.reset();
    }

    void opening_data()
    {
        QTest::addColumn<QString>("file");       // "none" or the value in the file
        QTest::addColumn<bool>("startEnabled");  // 开启音乐
        QTest::addColumn<bool>("stopEnabled");   // 关闭音乐
        QTest::addColumn<int>("songsStarted");
        QTest::addColumn<int>("setting");        // music_setting afterwards
        QTest::newRow("1: a new song, start disabled") << u"1"_s << false << true << 1 << 1;
        QTest::newRow("0: music left alone, stop disabled") << u"0"_s << true << false << 0 << 0;
        QTest::newRow("2: all four enabled") << u"2"_s << true << true << 0 << 2;
        QTest::newRow("no file: a song, start and stop disabled") << u"none"_s << false << false
                                                                  << 1 << 0;
    }

    void opening()
    {
        QFETCH(QString, file);
        QFETCH(bool, startEnabled);
        QFETCH(bool, stopEnabled);
        QFETCH(int, songsStarted);
        QFETCH(int, setting);
        // "none" is a marker and is never written; that row opens with the file absent, as init()
        // left it.
        if (file != u"none"_s)
            writeConfig(file.toUtf8().constData());
        open();
        QCOMPARE(button("开启音乐")->isEnabled(), startEnabled);
        QCOMPARE(button("关闭音乐")->isEnabled(), stopEnabled);
        QVERIFY(button("更换音乐")->isEnabled());
        QVERIFY(button("复制音乐")->isEnabled());
        QCOMPARE(m_navigations->count(), songsStarted);
        QCOMPARE(m_state.music_setting, setting);
        // Rows that start no song have no navigation to compare.
        if (songsStarted)
            QCOMPARE(lastNavigation(), QString::fromStdString(m_state.current_song_address));
        QCOMPARE(QFile::exists(configPath()), file != u"none"_s); // opening writes nothing
    }

    void startAndStop()
    {
        // 0 opens with start enabled and stop disabled. A disabled button ignores clicks, so the
        // start click has to come before the stop click.
        writeConfig("0");
        open();
        QTest::mouseClick(button("开启音乐"), Qt::LeftButton);
        QCOMPARE(m_sound.played, 1);
        QCOMPARE(m_navigations->count(), 1);
        QVERIFY(!button("开启音乐")->isEnabled());
        QVERIFY(button("关闭音乐")->isEnabled() && button("复制音乐")->isEnabled()
                && button("更换音乐")->isEnabled());
        QCOMPARE(configValue(), 1);

        QTest::mouseClick(button("关闭音乐"), Qt::LeftButton);
        QCOMPARE(m_sound.played, 2);
        // Stopping is itself a navigation, to the stop address.
        QCOMPARE(lastNavigation(), QString::fromStdString(m_settings.StopAddress));
        QVERIFY(button("开启音乐")->isEnabled());
        QVERIFY(!button("关闭音乐")->isEnabled() && !button("复制音乐")->isEnabled()
                && !button("更换音乐")->isEnabled());
        QCOMPARE(configValue(), 0);
        QVERIFY(!m_state.current_song_address.empty()); // kept after stopping
    }

    void copyPutsTheAddressOnTheClipboardAndWritesOne()
    {
        writeConfig("0");
        open();
        QVERIFY(m_state.current_song_address.empty());
        QTest::mouseClick(button("复制音乐"), Qt::LeftButton);
        // Compares the whole list, so exactly one text may have been copied so far.
        QCOMPARE(m_clipboard.texts, QStringList{u"音乐地址："_s}); // no song drawn yet
        QCOMPARE(button("复制音乐")->text(), u"复制音乐"_s);
        QVERIFY(button("复制音乐")->isEnabled());
        QCOMPARE(configValue(), 1);

        QTest::mouseClick(button("开启音乐"), Qt::LeftButton);
        // Look at the button while the copy handler waits.
        QString duringText;
        // Starts as true so that a timer that never fired inside the wait fails the check below.
        bool duringEnabled = true;
        QTimer::singleShot(300, this, [&] {
            duringText = button("复制音乐")->text();
            duringEnabled = button("复制音乐")->isEnabled();
        });
        // This call returns only after the handler's wait has ended. The timer therefore fires
        // during the call, 300 ms after it was set, and the checks after it see the restored
        // caption.
        QTest::mouseClick(button("复制音乐"), Qt::LeftButton);
        QCOMPARE(duringText, u"复制完成"_s);
        QVERIFY(!duringEnabled);
        QCOMPARE(m_clipboard.texts.last(),
                 u"音乐地址："_s + QString::fromStdString(m_state.current_song_address));
        QCOMPARE(button("复制音乐")->text(), u"复制音乐"_s);
        QVERIFY(button("复制音乐")->isEnabled());
    }

    void stopDuringTheChangeWait()
    {
        writeConfig("1");
        open();
        const int before = m_navigations->count();
        // The second click is delivered from inside the first one's handler, while 更换音乐 is still
        // waiting.
        QTimer::singleShot(300, this, [&] { QTest::mouseClick(button("关闭音乐"), Qt::LeftButton); });
        QTest::mouseClick(button("更换音乐"), Qt::LeftButton);
        // 更换音乐: stop; 关闭音乐 inside the wait: stop; then the change's new song.
        QCOMPARE(m_navigations->count(), before + 3);
        QCOMPARE(lastNavigation(), QString::fromStdString(m_state.current_song_address));
        // 关闭音乐 writes 0, as startAndStop() shows, so a final 1 means the change wrote after it.
        QCOMPARE(configValue(), 1);
        // The buttons keep what 关闭音乐 gave them.
        QVERIFY(button("开启音乐")->isEnabled());
        QVERIFY(!button("关闭音乐")->isEnabled());
        QVERIFY(!button("更换音乐")->isEnabled());
    }

    void closingDuringTheCopyWaitIsSafe()
    {
        writeConfig("0");
        open();
        QPointer<SettingsWindow> window = m_window;
        // Closes the window while its own copy handler is still running further up the call stack.
        QTimer::singleShot(300, this, [&] { QTest::mouseClick(button("关闭"), Qt::LeftButton); });
        QTest::mouseClick(button("复制音乐"), Qt::LeftButton);
        // Keeps processing events until the window is gone, so a deferred deletion has time to
        // happen.
        QTRY_VERIFY(window.isNull());
        // The file held 0 before the copy, so 1 can only come from the handler.
        QCOMPARE(configValue(), 1); // the write still happens
    }

    void restoreDefaultsDeletesTheFile()
    {
        writeConfig("1");
        open();
        // Opening with 1 has already started one song, so the count goes from 1 to 2 on the click.
        const int before = m_navigations->count();
        QTest::mouseClick(button("恢复默认"), Qt::LeftButton);
        QVERIFY(!QFile::exists(configPath()));
        QCOMPARE(m_navigations->count(), before + 1);
        QVERIFY(!button("开启音乐")->isEnabled());
        QCOMPARE(m_sound.played, 0); // no click for this one
        // Without the file, the next start of the program plays nothing.
        m_music->StartupMusicCheck();
        // Opening with 1 had set this to 1, so 0 shows that the old setting did not survive.
        QCOMPARE(m_state.music_setting, 0);
        QCOMPARE(m_navigations->count(), before + 1);
    }

    void theOtherButtons()
    {
        // With 2, opening starts no song, so any navigation counted below would come from the two
        // tool buttons. An unchanged 2 shows that they do not write the file either.
        writeConfig("2");
        open();
        QSignalSpy update(m_window.data(), &SettingsWindow::updateRequested);
        QTest::mouseClick(button("修复工具"), Qt::LeftButton);
        QTest::mouseClick(button("图标创建"), Qt::LeftButton);
        QVERIFY(m_window);
        QCOMPARE(m_navigations->count(), 0);
        QCOMPARE(configValue(), 2);
        QTest::mouseClick(button("更新"), Qt::LeftButton);
        // The request is counted before the wait, and the window then goes away without a click on
        // 关闭.
        QCOMPARE(update.count(), 1);
        QTRY_VERIFY(m_window.isNull());
    }
};

KIVO_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
