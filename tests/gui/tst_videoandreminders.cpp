// The video parse window, the timed reminder box and their callers.

#include "app/launcher.h"
#include "catalogue/timedmessage.h"
#include "desktop.h"
#include "programfixture.h"
#include "system/codepage.h"
#include "system/programexit.h"
#include "testmain.h"
#include "testsettings.h"
#include "ui/controls.h"
#include "ui/localisation.h"
#include "web/browserbox.h"
#include "windows/mainwindow.h"
#include "windows/menuwindow.h"
#include "windows/videoparsewindow.h"

#include <QUrlQuery>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {
// Given to the program's start as its last argument in init; it takes an int and drops it, so the
// test process carries on.
void noEnd(int) {}

// Presses the button of the timed box once it is up (after delayMs).
void answerBoxLater(QObject* context, int delayMs, QMessageBox::StandardButton which,
                    std::function<void()> whileShown = {})
{
    QTimer::singleShot(delayMs, context, [which, whileShown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no modal message box up at that moment nothing is pressed and whileShown does not
        // run, so variables it should fill keep their starting values.
        if (!box)
            return;
        // Runs before the click, while the box is still open, so a caller can record what has
        // happened up to that point and what has not.
        if (whileShown)
            whileShown();
        // The box must have the button asked for: button() gives null for a standard button that
        // was not added.
        QTest::mouseClick(box->button(which), Qt::LeftButton);
    });
}
} // namespace

// Drives the real windows with simulated mouse and key input and checks what reaches the recording
// shell and clipboard of the fixture. The program is started anew for each test function and each
// data row, so no test relies on windows left by another. Tests that meet a modal box set a timer
// first and then trigger the box, since the triggering call returns only after the box has closed.
class TestVideoAndReminders final : public QObject
{
    Q_OBJECT

    BuildSettings m_settings;
    // This and the directory are declared before m_program, which is started with them. Members
    // are destroyed in reverse order, so both outlive the fixture.
    BrowserEngineLoader m_browser;
    QTemporaryDir m_dir;
    ProgramFixture m_program;

    // Asks the launcher at each call instead of keeping the window, because init starts the
    // program again for every row and an earlier reference would be stale.
    MainWindow& main() { return m_program.launcher->mainWindow(); }

    // Goes the user's way: category 12, then the button on its page. Gives null when the page did
    // not change or no visible parse window turned up, so callers check the result before using
    // it.
    VideoParseWindow* openVideoWindow()
    {
        auto* pages = main().categories().pages;
        // A press without a release is enough to switch the page; the next check relies on that.
        QTest::mousePress(main().categories().links[12], Qt::LeftButton);
        if (pages->currentIndex() != 12)
            return nullptr;
        QTest::mouseClick(main().findChild<SuperButton*>(u"vip视频解析"_s), Qt::LeftButton);
        // The window is looked up among the top-level widgets because the click hands nothing
        // back. Hidden ones are passed over, so a closed window that still awaits deletion is not
        // taken for the new one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<VideoParseWindow*>(w); v && v->isVisible())
                return v;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Starts from the shared test settings and replaces the values that the tests compare
        // with. The site addresses are in button order: entry 0 belongs to query1, entry 7 to
        // query8.
        m_settings = testSettings();
        m_settings.ParseServiceAddress = "https://parse.example";
        m_settings.SearchHomeAddress = "http://search.example";
        m_settings.PackagePassword = "设计";
        m_settings.VideoSiteAddresses = {"https://v1.example/", "https://v2.example/",
                                         "https://v3.example/", "http://v4.example/",
                                         "https://v5.example/", "https://v6.example/",
                                         "https://v7.example/", "https://v8.example/"};
    }

    void init()
    {
        // The recordings are emptied before the start, since tests compare the whole lists and an
        // entry from an earlier row would make them fail.
        m_program.shell.opened.clear();
        m_program.clipboard.texts.clear();
        m_program.start(m_settings, m_browser,
                        m_dir.filePath(u"Music configuration.ini"_s), &noEnd);
    }

    void cleanup()
    {
        // Several tests end with the parse window still open, siteButtons among them. Such windows
        // are deleted before the program is stopped. Qt Test calls cleanup after a failed test
        // too.
        deleteLeftoverWindows();
        m_program.stop();
    }

    void openParsePage_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        // Holds the characters that have a meaning of their own in an address. Put in raw, "&t=3"
        // would become a second query item and "#top" a fragment.
        const QString video = u"https://video.example/play?id=7&t=3#top"_s;
        for (int node = 0; node < 5; ++node)
            QTest::addRow("node %d", node) << node << video << true;
        // Index -1 clears the combo box's selection. This is the one row that expects no page; an
        // empty text with a node chosen still opens one.
        QTest::newRow("no node") << -1 << video << false;
        QTest::newRow("empty text") << 0 << QString() << true;
        QTest::newRow("blanks, & and # kept") << 2 << u"  a b&c#d  "_s << true;
        QTest::newRow("a film's name") << 4 << u"流浪地球 2"_s << true;
        QTest::newRow("percent and plus") << 1 << u"100% a+b=c"_s << true;
    }

    // Enters a node and a text, presses the query button and takes the recorded address apart
    // again, so the check is on what the service would decode and not on one particular way of
    // escaping.
    void openParsePage()
    {
        QFETCH(int, node);
        QFETCH(QString, text);
        QFETCH(bool, opens);
        VideoParseWindow* window = openVideoWindow();
        QVERIFY(window);
        auto* nodes = window->findChild<QComboBox*>(u"组合框EX1"_s);
        QCOMPARE(nodes->currentText(), u"节点1(高清)"_s);
        QCOMPARE(nodes->count(), 5);
        auto* edit = window->findChild<QLineEdit*>(u"Edit_box_2"_s);
        QVERIFY(edit->text().isEmpty()); // the prompt is only a hint
        QCOMPARE(edit->placeholderText(), u"       电影粘贴链接或者名字"_s);
        // The window comes up with the first of five nodes chosen, so the index has to be set even
        // for the row without a node.
        nodes->setCurrentIndex(node);
        edit->setText(text);
        QTest::mouseClick(window->findChild<SuperButton*>(u"query"_s), Qt::LeftButton);
        if (!opens) {
            QVERIFY(m_program.shell.opened.isEmpty());
            return;
        }
        // The service gets the whole text as its "url" value: nothing cut
        // at "&" or "#", nothing changed.
        QCOMPARE(m_program.shell.opened.size(), 1);
        const QString address = m_program.shell.opened[0];
        QVERIFY2(address.startsWith(u"https://parse.example/?url="_s), qPrintable(address));
        const QUrl url(address);
        // These checks split the work: no fragment means "#" was escaped, and a single query item
        // means "&" was. For "  a b&c#d  " a raw address would give the items "  a b" and "c" and
        // the fragment "d  ".
        QVERIFY(!url.hasFragment());
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems().size(), 1);
        // FullyDecoded turns percent codes back into characters, so "100%" has to have been sent
        // with its percent sign escaped. Leading and trailing blanks count in the comparison.
        QCOMPARE(query.queryItemValue(u"url"_s, QUrl::FullyDecoded), text);
    }

    void siteButtons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QPoint>("place");
        const char* captions[] = {"腾讯", "爱奇艺", "优酷", "乐视", "芒果", "土豆", "搜狗", "PPTV"};
        const int xs[] = {20, 116, 212, 316};
        // Two rows of four buttons: i % 4 picks the column and i < 4 the row. For i = 5 that is
        // button query6 at x = 116, y = 292.
        for (int i = 0; i < 8; ++i)
            QTest::addRow("query%d", i + 1) << i << QString::fromUtf8(captions[i])
                                            << QPoint(xs[i % 4], i < 4 ? 236 : 292);
    }

    void siteButtons()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QPoint, place);
        VideoParseWindow* window = openVideoWindow();
        // Object names count from 1 while the settings list counts from 0, hence the added one.
        auto* b = window->findChild<SuperButton*>(u"query%1"_s.arg(index + 1));
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->geometry(), QRect(place, QSize(80, 40)));
        QTest::mouseClick(b, Qt::LeftButton);
        // The whole list is compared, so the click must open exactly one address, unchanged from
        // the settings.
        QCOMPARE(m_program.shell.opened,
                 QStringList{QString::fromStdString(m_settings.VideoSiteAddresses[std::size_t(index)])});
        QVERIFY(window->isVisible());
    }

    void modalUntilClosed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("btn_close") << u"button"_s;
        QTest::newRow("Esc") << u"escape"_s;
    }

    void modalUntilClosed()
    {
        QFETCH(QString, how);
        // The activation has to come first: the menu window does not exist before it, and the test
        // needs that window to see it being disabled.
        main().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main()));
        MenuWindow* menu = m_program.launcher->menuWindow(); // loaded at the first activation
        QVERIFY(menu);
        // A QPointer turns null when its object is deleted. That lets the test tell a destroyed
        // window from one that is merely hidden.
        QPointer<VideoParseWindow> window = openVideoWindow();
        QVERIFY(window);
        QCOMPARE(window->size(), QSize(413, 340));
        QVERIFY(!main().isEnabled());
        QVERIFY(!menu->isEnabled());
        QVERIFY(window->isEnabled());

        // Despite its name, btn_close1 minimises the window; btn_close is the one that closes it.
        QTest::mouseClick(window->findChild<SuperButton*>(u"btn_close1"_s), Qt::LeftButton);
        QTRY_VERIFY(window->isMinimized());
        QVERIFY(!main().isEnabled()); // still modal while minimised
        window->showNormal();

        if (how == u"button"_s)
            QTest::mouseClick(window->findChild<SuperButton*>(u"btn_close"_s), Qt::LeftButton);
        else
            QTest::keyClick(window, Qt::Key_Escape);
        // The deletion need not have happened when the click or key returns, so the check is
        // repeated while events are processed.
        QTRY_VERIFY(window.isNull());
        QVERIFY(main().isEnabled());
        QVERIFY(menu->isEnabled());
        // It opens again, from its form's own content.
        QVERIFY(openVideoWindow());
    }

    // The expected results are the Windows button ids less one: IDOK is 1 and gives 0, IDNO is 7
    // and gives 6, IDRETRY is 4 and gives 3.
    void timedBoxResults()
    {
        // Left alone, it closes by itself.
        QElapsedTimer t;
        t.start();
        QCOMPARE(showTimedMessage(u"x"_s, {}, {}, nullptr, 150), TIMED_OUT);
        // Shows that the box really waited. The 10 ms below the timeout leave room for a timer
        // that fires a little early.
        QVERIFY(t.elapsed() >= 140);
        // The click comes after 100 ms and the timeout is 10000 ms, so the result below comes from
        // the button and not from the clock.
        answerBoxLater(this, 100, QMessageBox::Ok);
        QCOMPARE(showTimedMessage(u"x"_s, MB_OK, u"温馨提醒"_s, nullptr, 10000), 0);
        answerBoxLater(this, 100, QMessageBox::No);
        QCOMPARE(showTimedMessage(u"x"_s, MB_YESNO, {}, nullptr, 10000), 6);
        answerBoxLater(this, 100, QMessageBox::Retry);
        QCOMPARE(showTimedMessage(u"x"_s, MB_ABORTRETRYIGNORE, {}, nullptr, 10000), 3);
        // Defaults: title and one OK button; owner found among our windows.
        QString title;
        QWidget* owner = nullptr;
        // Capturing locals by reference works here because showTimedMessage does not return until
        // the box is closed, and the locals are still alive then.
        QTimer::singleShot(100, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            title = box->windowTitle();
            owner = box->parentWidget();
            QCOMPARE(box->buttons().size(), 1);
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(showTimedMessage(u"x"_s), 0);
        QCOMPARE(title, u"友情提醒"_s);
        QCOMPARE(owner, static_cast<QWidget*>(&main()));
    }

    // The reminder's fixed values as the program's description gives them.
    void reminderDefaults()
    {
        QCOMPARE(DEFAULT_TIMED_TIMEOUT_MS, 5000);
        QCOMPARE(OWNER_SEARCH_LIMIT_MS, 1000);
        QCOMPARE(TIMED_OUT, 31999);
        QCOMPARE(QString::fromUtf8(DEFAULT_TIMED_TITLE), u"友情提醒"_s);
        QCOMPARE(QString::fromUtf8(REMINDER_TITLE), u"温馨提醒"_s);
        // The search's limit: left out or negative is a year, in ms.
        QCOMPARE(windowSearchLimitMs(std::nullopt), 31536000.0);
        QCOMPARE(windowSearchLimitMs(-1), 31536000.0);
        // Zero counts as a limit that was given, so it comes back as zero and is not replaced by
        // the default.
        QCOMPARE(windowSearchLimitMs(0), 0.0);
        QCOMPARE(windowSearchLimitMs(250), 250.0);
    }

    // With no visible window of the program the box has no owner.
    void timedBoxWithoutAVisibleWindowHasNoOwner()
    {
        main().hide();
        // Starts out as the main window on purpose: the null expected at the end then proves that
        // the timer's code ran and read the box's parent.
        QWidget* owner = &main();
        QTimer::singleShot(300, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            owner = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(showTimedMessage(u"x"_s), 0);
        QCOMPARE(owner, nullptr);
        main().show();
    }

    void usageNote()
    {
        const QString expected = u"功效:\r\n防撤回带提示, 且不影响自己撤回+编辑任意多开\r\n接收文件只读属性去除\r\n"
                                 u"应该通用在3.9.x上, 未来应该可用, 除非wx做重大改变的升级\r\n用法:\r\n"
                                 u"复制压缩包里的dll到WeChatWin.dll所在目录, 重开微信\r\n注意:\r\n"
                                 u"只适用于原版没用过任何补丁/破解的x64的版\r\n原创, 全网独一的处理方式\r\n更新:\r\n"
                                 u"2024.07.07 \u2013 3.9.11.19\r\n2024.07.28 \u2013 3.9.11.25\r\n"
                                 u"2024.07.31 \u2013 3.9.x universal\r\n2024.09.14 \u2013 3.9.12.15 working\r\n"
                                 u"2024.09.28 \u2013 3.9.12.17 working"_s;
        QCOMPARE(usageNoteText(), expected);
        // Fifteen lines have fourteen breaks between them. A break at the end would add an empty
        // sixteenth piece.
        QCOMPARE(usageNoteText().split(u"\r\n"_s).size(), 15);
        // In the system's code page the en dash is the two bytes A8 43.
        const auto gbk = utf8ToGbk(usageNoteText().toStdString());
        QVERIFY(gbk);
        // The blank after \x43 also ends the escape; a hex digit standing directly there would be
        // read as part of it.
        QVERIFY(QByteArray::fromStdString(*gbk).contains("2024.07.07 \xA8\x43 3.9.11.19"));
        QVERIFY(!QByteArray::fromStdString(*gbk).endsWith("\r\n"));

        // 按钮1 shows it with type 0 and the reminder title.
        QTest::mousePress(main().categories().links[12], Qt::LeftButton);
        QString shownTitle;
        QString shownText;
        // Set before the click on 按钮1, which does not return while the box is open. The title and
        // text are kept in locals and compared afterwards.
        QTimer::singleShot(150, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            shownTitle = box->windowTitle();
            shownText = box->text();
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseClick(main().findChild<QPushButton*>(u"按钮1"_s), Qt::LeftButton);
        QCOMPARE(shownTitle, u"温馨提醒"_s);
        // The note has CR LF line ends, but the box's text carries a plain line feed for each, so
        // the expected text is converted before comparing.
        QCOMPARE(shownText, QString(expected).replace(u"\r\n"_s, u"\n"_s));
    }

    // Fixes the order of the steps: the password is on the clipboard while the box is up, and the
    // search page opens after the box is answered. The copies taken during the box show the first
    // half, the final list the second.
    void passwordReminderOrder()
    {
        QTest::mousePress(main().categories().links[1], Qt::LeftButton);
        QStringList clipboardWhileShown;
        QStringList openedWhileShown;
        // Starts at NoIcon, so finding Information later shows that the box was really read.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        answerBoxLater(this, 150, QMessageBox::Ok, [&] {
            clipboardWhileShown = m_program.clipboard.texts;
            openedWhileShown = m_program.shell.opened;
            icon = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->icon();
        });
        QTest::mouseClick(main().findChild<SuperButton*>(u"me1"_s), Qt::LeftButton);
        QCOMPARE(clipboardWhileShown, QStringList{u"设计"_s});
        QVERIFY(openedWhileShown.isEmpty());
        QCOMPARE(icon, QMessageBox::Information);
        QCOMPARE(m_program.shell.opened, QStringList{u"http://search.example"_s});
    }

    // The frame shows the box's title whole: the box is at least as wide as
    // the title in a title bar's bold font beside the frame's icon, its
    // three buttons and the title's margins, each about as wide as the
    // manager's title bar is tall. (Measured under openbox: a box 145 pixels
    // wide showed "温… 醒".)
    void theReminderBoxIsWideEnoughForItsTitle()
    {
        if (!desktop::isX11Desktop())
            QSKIP("reads the X window manager (an X display with one: scripts/with-desktop.sh)");
        QTest::mousePress(main().categories().links[1], Qt::LeftButton);
        QString title;
        int width = 0;
        int titleBar = 0;
        // Waits longer than the other tests, because the window manager adds its frame and sets
        // the property after the box has been mapped.
        answerBoxLater(this, 1500, QMessageBox::Ok, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            title = box->windowTitle();
            width = box->width();
            // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
            const QStringList extents =
                desktop::windowProperty(box, "_NET_FRAME_EXTENTS").section(u'=', 1).split(u',');
            // The third number is the top border, the title bar's height: "= 1, 1, 20, 5" gives
            // 20. Without four numbers titleBar stays 0 and the check below reports it.
            if (extents.size() == 4)
                titleBar = extents[2].trimmed().toInt();
        });
        QTest::mouseClick(main().findChild<SuperButton*>(u"me1"_s), Qt::LeftButton);
        QCOMPARE(title, u"温馨提醒"_s);
        QVERIFY2(titleBar > 0, "the manager gave the box no title bar");
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        // Five bar heights cover the icon, the three buttons and the margins. A title 60 pixels
        // wide under a 20 pixel bar needs 60 + 5 * 20 = 160.
        const int needed = QFontMetrics(bold).horizontalAdvance(title) + 5 * titleBar;
        QVERIFY2(width >= needed, qPrintable(u"the box is %1 pixels wide; its title needs %2"_s
                                                 .arg(width)
                                                 .arg(needed)));
    }

    // The box's buttons speak the user's language through Qt's own texts,
    // which the program finds for itself on every platform (inside the
    // Windows program, which has no Qt folder beside it).
    void theReminderBoxsButtonSpeaksChinese()
    {
        // The locale is named outright, so the result does not depend on the language of the
        // machine running the test.
        QVERIFY(installQtTranslations(QLocale(QLocale::Chinese, QLocale::China)));
        QTest::mousePress(main().categories().links[1], Qt::LeftButton);
        QString ok;
        answerBoxLater(this, 500, QMessageBox::Ok, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The ampersand marks the shortcut letter and is not part of the word. text() returns
            // a copy, so the button keeps its own.
            ok = box->button(QMessageBox::Ok)->text().remove(u'&');
        });
        QTest::mouseClick(main().findChild<SuperButton*>(u"me1"_s), Qt::LeftButton);
        // The application object lives on through the later tests, so the translators come out
        // again. This is done before the comparison, because a failing QCOMPARE leaves the
        // function at once.
        for (QTranslator* t : qApp->findChildren<QTranslator*>())
            QCoreApplication::removeTranslator(t);
        QCOMPARE(ok, u"确定"_s);
    }

    // Each row starts from the candidate that passes and changes one fact or filter at a time. "-"
    // stands for a filter left out, which is distinct from an empty one, though both let the
    // candidate through.
    void filterRules_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("ownProcess");
        QTest::addColumn<bool>("hasParent");
        QTest::addColumn<QString>("titleFilter"); // "-": left out
        QTest::addColumn<QString>("classFilter");
        QTest::addColumn<bool>("visibleOnly");
        QTest::addColumn<bool>("matches");
        // The candidate: class "MainWindow", title "设计师UI软件".
        QTest::newRow("no filter") << true << true << false << u"-"_s << u"-"_s << true << true;
        QTest::newRow("hidden, visible only") << false << true << false << u"-"_s << u"-"_s << true
                                              << false;
        QTest::newRow("hidden, any") << false << true << false << u"-"_s << u"-"_s << false << true;
        QTest::newRow("other process") << true << false << false << u"-"_s << u"-"_s << true
                                       << false;
        QTest::newRow("has a parent") << true << true << true << u"-"_s << u"-"_s << true << false;
        QTest::newRow("class contained") << true << true << false << u"-"_s << u"Window"_s << true
                                         << true;
        QTest::newRow("class is case-sensitive") << true << true << false << u"-"_s << u"window"_s
                                                 << true << false;
        QTest::newRow("title contained") << true << true << false << u"UI软件"_s << u"-"_s << true
                                         << true;
        QTest::newRow("title not contained") << true << true << false << u"Kivo"_s << u"-"_s
                                             << true << false;
        QTest::newRow("both") << true << true << false << u"设计"_s << u"Main"_s << true << true;
        // The title fits and the class does not: one failing filter is enough to reject the
        // window.
        QTest::newRow("both, class fails") << true << true << false << u"设计"_s << u"Menu"_s
                                           << true << false;
        QTest::newRow("empty filters match") << true << true << false << QString() << QString()
                                             << true << true;
    }

    void filterRules()
    {
        QFETCH(bool, visible);
        QFETCH(bool, ownProcess);
        QFETCH(bool, hasParent);
        QFETCH(QString, titleFilter);
        QFETCH(QString, classFilter);
        QFETCH(bool, visibleOnly);
        QFETCH(bool, matches);
        // Titles and filters are compared as GBK bytes, so both sides go through the same
        // conversion. The result is used unchecked, so the rows must hold text that GBK can
        // express.
        const auto gbk = [](const QString& s) { return *utf8ToGbk(s.toStdString()); };
        // The search below is for process 42, so an owner of 43 makes the candidate a window of
        // another process.
        const WindowFacts window{visible, ownProcess ? 42 : 43, hasParent, "MainWindow",
                                 gbk(u"设计师UI软件"_s)};
        const auto filter = [&](const QString& f) -> std::optional<std::string> {
            if (f == u"-"_s)
                return std::nullopt;
            return gbk(f);
        };
        QCOMPARE(windowFilterMatches(window, 42, filter(titleFilter), filter(classFilter),
                                     visibleOnly),
                 matches);
    }

    void findsTheProcessWindow()
    {
        const qint64 pid = QCoreApplication::applicationPid();
        QWidget titled;
        titled.setWindowTitle(u"Kivo 测试窗口"_s);
        titled.show();
        QVERIFY(QTest::qWaitForWindowExposed(&titled));
        const QByteArray title = readWindowTitle(&titled);
        QCOMPARE(title, QByteArray::fromStdString(*utf8ToGbk("Kivo 测试窗口")));
        // A part of the title that no other window of ours holds (the main
        // window's title holds "Kivo" too).
        QCOMPARE(findProcessWindow(pid, title.right(4), {}, 2000), &titled);
        QCOMPARE(findProcessWindow(pid, {}, QByteArray("MainWindow"), 2000), &main());
        QCOMPARE(findProcessWindow(pid, QByteArray("no such title"), {}, 2000), nullptr);
        // The windows on screen belong to this process, so asking for another process id must find
        // none, even with both filters left out.
        QCOMPARE(findProcessWindow(pid + 1, {}, {}, 2000), nullptr);
        QWidget untitled;
        QCOMPARE(readWindowTitle(&untitled), QByteArray()); // an empty title is empty text
        // A character GBK lacks comes out as "?", as the system's conversion
        // writes it; the rest of the title stays.
        QWidget foreign;
        foreign.setWindowTitle(u"Kivo 한국 窗口"_s);
        // Each of the two Korean characters becomes one question mark, and the blanks around them
        // stay.
        QCOMPARE(readWindowTitle(&foreign), QByteArray::fromStdString("Kivo ?? " + *utf8ToGbk("窗口")));
        QCOMPARE(readWindowClass(&main()), QByteArray("MainWindow"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would not be compiled in.
KIVO_TEST_MAIN(TestVideoAndReminders)
#include "tst_videoandreminders.moc"
