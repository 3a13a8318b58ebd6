// MainWindow on real widgets: start-up state, category navigation, the
// title strip's buttons and dragging.

#include "answeringsavedialog.h"
#include "catalogue/categorynavigation.h"
#include "desktop.h"
#include "music/music.h"
#include "recordingservices.h"
#include "recordingshell.h"
#include "testmain.h"
#include "testsettings.h"
#include "ui/controls.h"
#include "web/browserbox.h"
#include "windows/aboutwindow.h"
#include "windows/closeconfirmwindow.h"
#include "windows/feedbackwindow.h"
#include "windows/mainwindow.h"
#include "windows/menuwindow.h"
#include "windows/settingswindow.h"

#include <QAbstractButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QSignalSpy>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

class TestMainWindow final : public QObject
{
    Q_OBJECT

    BuildSettings m_settings = testSettings();
    RecordingShell m_shell;
    BrowserEngineLoader m_browser;
    AnsweringSaveDialog m_saveDialog;
    Downloads m_downloads{m_saveDialog, m_shell};
    std::unique_ptr<MainWindow> m_window;

    MainWindow& window() { return *m_window; }

    template <class T>
    T* control(const QString& name)
    {
        auto* w = m_window->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }

    HyperlinkBox* link(int page)
    {
        return control<HyperlinkBox>(QString::fromUtf8(CategoryLinks[std::size_t(page)].name));
    }

    // The left-button press on a control, delivered like a real one: through
    // the window, so that whatever lies on top at that point receives it.
    void pressAt(QWidget* w, QPoint local, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(window().windowHandle(), b, {}, w->mapTo(&window(), local));
    }
    void releaseAt(QWidget* w, QPoint local, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(window().windowHandle(), b, {}, w->mapTo(&window(), local));
    }

    void verifySelected(int page)
    {
        int highlighted = 0;
        for (int p = 0; p < 13; ++p) {
            const QColor bg = link(p)->backgroundColour();
            if (bg == QColor::fromRgb(SELECTED_LINK_COLOUR)) {
                ++highlighted;
                QCOMPARE(p, page);
            } else {
                QCOMPARE(bg, QColor(Qt::white));
            }
        }
        QCOMPARE(highlighted, 1);
        QCOMPARE(control<PictureBox>(u"滑块"_s)->x(), link(page)->x());
        QCOMPARE(control<PageContainer>(u"选择夹1"_s)->currentIndex(), page);
    }

private Q_SLOTS:
    void init()
    {
        m_shell.opened.clear();
        m_window = std::make_unique<MainWindow>(m_settings, m_shell, m_browser, m_downloads);
        m_window->centreOnScreen();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    // Pictures the program draws are drawn at the screen's scale: across a
    // letter's edge a sharp picture goes from the tile to white in about one
    // device pixel, one drawn small and enlarged in about as many pixels as
    // the scale. Run at 1x and at 2x (the scaled run sets QT_SCALE_FACTOR).
    void tilePicturesAreDrawnAtTheScreensScale()
    {
        verifyCrispLettering(control<QWidget>(u"谷歌浏览器64"_s));
    }

    void theAboutLogoIsDrawnAtTheScreensScale()
    {
        // The logo's letter is thin: below 2x its edges are most of it, and
        // the measure cannot tell a crisp one from an enlarged one.
        if (QGuiApplication::primaryScreen()->devicePixelRatio() < 2)
            QSKIP("measured at 2x (the 2x run)");
        AboutWindow about(m_settings, m_shell, m_browser);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        verifyCrispLettering(about.findChild<QWidget*>(u"图片框_logo"_s));
    }

    // Every one-pixel frame (an outline of a shape box or a label) whose
    // four sides show at 1x shows them whole on the screen at the run's
    // scale: at 1.25 and 1.5 a control laid on a frame's edge could take
    // that edge's device pixels.
    void framesAreWholeAtTheScreensScale()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        const QString configPath = config.filePath(u"Music configuration.ini"_s);
        QFile file(configPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Music configuration]\r\nconfiguration=0\r\n"); // no song starts
        file.close();
        MusicState state;
        RecordingSound sound;
        Music music(m_settings, state, *window().musicBox(), sound, configPath);
        RecordingClipboard clipboard;

        AboutWindow about(m_settings, m_shell, m_browser);
        FeedbackWindow feedback;
        CloseConfirmWindow confirm;
        MenuWindow menu;
        SettingsWindow settings(music, clipboard);
        settings.setAttribute(Qt::WA_DeleteOnClose, false);
        feedback.setAttribute(Qt::WA_DeleteOnClose, false);
        confirm.setAttribute(Qt::WA_DeleteOnClose, false);
        for (QWidget* w : std::initializer_list<QWidget*>{&window(), &about, &feedback, &confirm,
                                                          &menu, &settings}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            verifyWholeFrames(w);
            if (w != &window())
                w->hide();
        }
    }

private:
    // The outlined controls of window, each with its outline colour.
    static QList<std::pair<QWidget*, QColor>> outlined(QWidget* window)
    {
        QList<std::pair<QWidget*, QColor>> found;
        for (QWidget* c : window->findChildren<QWidget*>()) {
            if (!c->isVisibleTo(window))
                continue;
            QColor outline;
            if (auto* box = qobject_cast<ShapeBox*>(c))
                outline = box->outlineColour();
            else if (auto* label = qobject_cast<Label*>(c))
                outline = label->outlineColour();
            if (outline.isValid())
                found.append({c, outline});
        }
        return found;
    }

    // The share of a side's pixels that have the colour (within a few steps).
    static double share(const QImage& image, QPoint from, QPoint step, int count, QColor colour)
    {
        int hits = 0;
        for (int i = 0; i < count; ++i) {
            const QPoint p = from + step * i;
            if (!image.rect().contains(p))
                continue;
            const QColor c = image.pixelColor(p);
            if (std::abs(c.red() - colour.red()) <= 6 && std::abs(c.green() - colour.green()) <= 6
                && std::abs(c.blue() - colour.blue()) <= 6)
                ++hits;
        }
        return count > 0 ? double(hits) / count : 0;
    }

    void verifyWholeFrames(QWidget* window)
    {
        // What the window draws at 1x, and what the screen shows at its scale.
        QImage plain(window->size(), QImage::Format_RGB32);
        plain.setDevicePixelRatio(1);
        window->render(&plain);
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(
            QImage::Format_RGB32);
        const qreal scale = window->devicePixelRatioF();
        QCOMPARE(shown.width(), qRound(window->width() * scale));
        for (const auto& [control, colour] : outlined(window)) {
            const QRect r(control->mapTo(window, QPoint(0, 0)), control->size());
            struct Side
            {
                const char* name;
                QPoint start; // the side's first pixel past the corner, at 1x
                QPoint step;  // along the side
                int length;
            };
            const Side sides[] = {
                {"left", {r.left(), r.top() + 1}, {0, 1}, r.height() - 2},
                {"right", {r.right(), r.top() + 1}, {0, 1}, r.height() - 2},
                {"top", {r.left() + 1, r.top()}, {1, 0}, r.width() - 2},
                {"bottom", {r.left() + 1, r.bottom()}, {1, 0}, r.width() - 2},
            };
            for (const Side& side : sides) {
                if (side.length < 4 || share(plain, side.start, side.step, side.length, colour) < 0.9)
                    continue; // not a whole side at 1x either (covered by design)
                // The screen shows only what lies on it (a window larger
                // than the screen at 2x).
                const QRect sideOnScreen(window->mapToGlobal(side.start),
                                         QSize(side.step.x() * side.length + 1,
                                               side.step.y() * side.length + 1));
                if (!window->screen()->geometry().contains(sideOnScreen))
                    continue;
                // At the scale the side's pixel is a band of device pixels
                // (and rounding may shift it by one): one line of it carries
                // the colour along nearly the whole side.
                const QPoint across(side.step.y(), side.step.x());
                const QPoint origin(int(std::floor(side.start.x() * scale)),
                                    int(std::floor(side.start.y() * scale)));
                const int deviceLength = int((side.length - 1) * scale);
                double best = 0;
                for (int band = -1; band <= int(std::ceil(scale)); ++band)
                    best = std::max(best, share(shown, origin + across * band, side.step,
                                                deviceLength, colour));
                QVERIFY2(best >= 0.9,
                         qPrintable(u"%1: the %2 side of %3 is %4% whole at %5x"_s.arg(
                             window->objectName(), QString::fromUtf8(side.name),
                             control->objectName(), QString::number(int(best * 100)),
                             QString::number(scale))));
            }
        }
    }

    // White lettering on a coloured picture, as the screen shows it.
    void verifyCrispLettering(QWidget* picture)
    {
        QVERIFY(picture);
        const QImage shot = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal scale = picture->devicePixelRatioF();
        QCOMPARE(shot.width(), qRound(picture->width() * scale));
        // Along the rows through the middle: white-ish letter pixels, tile
        // pixels, and the blend between them.
        int letter = 0;
        int blend = 0;
        for (int y = shot.height() / 3; y < shot.height() * 2 / 3; ++y) {
            for (int x = shot.width() / 5; x < shot.width() * 4 / 5; ++x) {
                const QRgb c = shot.pixel(x, y);
                const int low = std::min({qRed(c), qGreen(c), qBlue(c)});
                if (low > 235)
                    ++letter;
                else if (low > 140)
                    ++blend;
            }
        }
        QVERIFY2(letter > 0, "no lettering found on the tile");
        // Measured: drawn at the scale, 0.10 to 0.20 blend pixels per letter
        // pixel at 1, 1.25, 1.5 and 2; drawn at 1 and enlarged, 0.43 at 1.5
        // and 0.46 at 2. The about logo at 2x: 0.18 from the large picture,
        // 0.28 from the 125-pixel one enlarged.
        QVERIFY2(blend < letter / 4,
                 qPrintable(u"blurred lettering at scale %1: %2 blend pixels for %3 letter pixels"_s
                                .arg(scale)
                                .arg(blend)
                                .arg(letter)));
    }

private Q_SLOTS:
    void startsCentredFramelessOnTheFirstCategory()
    {
        QCOMPARE(window().size(), QSize(950, 650));
        QVERIFY(window().windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!(window().windowFlags() & Qt::WindowStaysOnTopHint));
        // The system's title is the one the title strip draws.
        QCOMPARE(window().windowTitle(), u"设计师UI软件Kivo-拒绝Zelta版"_s);
        const QRect area = window().screen()->availableGeometry();
        QVERIFY(qAbs(window().geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(window().geometry().center().y() - area.center().y()) <= 1);
        verifySelected(0);
        QCOMPARE(control<PictureBox>(u"滑块"_s)->geometry(), QRect(0, 31, 65, 8));
        // The hidden browser boxes exist, and nothing loads the engine at start.
        QVERIFY(!control<BrowserBox>(u"背景音乐"_s)->isVisibleTo(&window()));
        QVERIFY(!control<DownloadBox>(u"超文本浏览框1"_s)->isVisibleTo(&window()));
        QVERIFY(!m_browser.isLoaded());
    }

    void layoutOfTheTitleStrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::newRow("菜单") << u"菜单"_s << QRect(749, -1, 50, 35) << u"设置"_s << u"设置"_s;
        QTest::newRow("最小化") << u"最小化"_s << QRect(799, -1, 50, 35) << u"─"_s
                                << u"最小化"_s;
        QTest::newRow("关闭1") << u"关闭1"_s << QRect(849, -1, 50, 35) << u"□"_s
                               << u"最大化"_s;
        QTest::newRow("关闭") << u"关闭"_s << QRect(899, -1, 50, 35) << u"×"_s << u"关闭"_s;
        QTest::newRow("确定") << u"确定"_s << QRect(767, 617, 176, 26)
                              << u" 让心情不在Zelta，为软件而生！"_s << QString();
    }

    void layoutOfTheTitleStrip()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        auto* b = control<QAbstractButton>(name);
        QCOMPARE(b->geometry(), geometry);
        QCOMPARE(b->text(), text);
        QCOMPARE(b->toolTip(), hint);
        QCOMPARE(control<Label>(u"标签"_s)->text(), u"设计师UI软件Kivo-拒绝Zelta版"_s);
        QVERIFY(!control<Label>(u"标签"_s)->isEnabled());
    }

    void selectCategoryShowsItsPage_data()
    {
        QTest::addColumn<int>("page");
        for (int p = 0; p < 13; ++p)
            QTest::newRow(CategoryLinks[std::size_t(p)].name) << p;
    }

    void selectCategoryShowsItsPage()
    {
        QFETCH(int, page);
        HyperlinkBox* l = link(page);
        QCOMPARE(l->geometry(), QRect(72 * page, 40, 65, 35));
        QCOMPARE(l->text(), QString::fromUtf8(CategoryLinks[std::size_t(page)].name));
        QCOMPARE(control<PageContainer>(u"选择夹1"_s)->pageCaption(page),
                 QString::fromUtf8(CategoryLinks[std::size_t(page)].pageCaption));

        // Start from another category so that the press has to change something.
        const int other = (page + 5) % 13;
        pressAt(link(other), {30, 17});
        releaseAt(link(other), {30, 17});
        verifySelected(other);

        pressAt(l, {30, 17});
        releaseAt(l, {30, 17});
        verifySelected(page);
        QCOMPARE(control<PictureBox>(u"滑块"_s)->x(), 72 * page);
        // Pressing the selected link again changes nothing.
        pressAt(l, {10, 10});
        releaseAt(l, {10, 10});
        verifySelected(page);
    }

    void pressActsBeforeRelease()
    {
        pressAt(link(12), {30, 17});
        verifySelected(12); // the button is still held
        releaseAt(link(12), {30, 17});
        // Another mouse button does nothing.
        pressAt(link(10), {30, 17}, Qt::RightButton);
        releaseAt(link(10), {30, 17}, Qt::RightButton);
        verifySelected(12);
    }

    void anySequenceKeepsExactlyOneSelected()
    {
        const int sequence[] = {3, 3, 11, 0, 7, 12, 10, 1, 1, 5};
        for (int p : sequence) {
            pressAt(link(p), {5, 5});
            releaseAt(link(p), {5, 5});
            verifySelected(p);
        }
    }

    // Without a window manager the window follows the pointer by itself.
    // With one, the desktop suite drags it with real input; this case runs
    // on its own without a manager (manual_drag_without_window_manager).
    void dragOnTheTitleTextMovesTheWindow()
    {
        if (desktop::hasWindowManager())
            QSKIP("a window manager moves the window: see the desktop suite");
        auto* title = control<Label>(u"标签"_s);
        const QPoint before = window().pos();
        const QPoint start = title->mapTo(&window(), QPoint(40, 12));
        QWindow* handle = window().windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, start + QPoint(37, 21));
        QTRY_COMPARE(window().pos(), before + QPoint(37, 21));
        // The window has moved with the pointer: the pointer is over the same
        // point of the title again when the button is let go.
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start);
        QTest::qWait(50);
        QCOMPARE(window().pos(), before + QPoint(37, 21));
    }

    void dragOnAControlDoesNotMoveTheWindow()
    {
        const QPoint before = window().pos();
        auto* menu = control<QAbstractButton>(u"菜单"_s);
        const QPoint start = menu->mapTo(&window(), QPoint(20, 20));
        QWindow* handle = window().windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, start + QPoint(30, 30));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(30, 30));
        QTest::qWait(50);
        QCOMPARE(window().pos(), before);
    }

    void maximiseButtonDoesNothing()
    {
        const QRect before = window().geometry();
        const Qt::WindowStates state = window().windowState();
        auto* maximise = control<QAbstractButton>(u"关闭1"_s);
        QTest::mouseClick(maximise, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(window().geometry(), before);
        QCOMPARE(window().windowState(), state);
        QVERIFY(m_shell.opened.isEmpty());
    }

    void minimiseAndRestoreEachRaiseSizeChangedOnce()
    {
        // The first showing raised it once already (in init); count from here.
        QSignalSpy sizeChanged(&window(), &FramelessWindow::sizeChanged);
        QTest::mouseClick(control<QAbstractButton>(u"最小化"_s), Qt::LeftButton);
        QTRY_VERIFY(window().isMinimized());
        QCOMPARE(sizeChanged.count(), 1);
        // Restored the way a user does it: through the window manager's
        // taskbar or switcher where there is one.
#ifdef Q_OS_WIN
        // What the taskbar sends to the minimised window a user picks.
        QVERIFY(PostMessageW(reinterpret_cast<HWND>(window().winId()), WM_SYSCOMMAND, SC_RESTORE, 0));
#else
        if (desktop::hasWindowManager())
            QVERIFY(desktop::xdotool({u"windowactivate"_s, QString::number(window().winId())}));
        else
            window().showNormal();
#endif
        QTRY_VERIFY(!window().isMinimized());
        QTest::qWait(100); // a late echo of the state change must not count again
        QCOMPARE(sizeChanged.count(), 2);
    }

    void firstShowingRaisesSizeChangedOnce()
    {
        MainWindow fresh(m_settings, m_shell, m_browser, m_downloads);
        QSignalSpy sizeChanged(&fresh, &FramelessWindow::sizeChanged);
        fresh.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fresh));
        QCOMPARE(sizeChanged.count(), 1);
        fresh.hide();
        fresh.show();
        QCOMPARE(sizeChanged.count(), 1);
    }

    void taglineOpensTheForumThread()
    {
        control<PageContainer>(u"选择夹1"_s); // exists
        pressAt(link(4), {5, 5});
        releaseAt(link(4), {5, 5});
        QTest::mouseClick(control<QAbstractButton>(u"确定"_s), Qt::LeftButton);
        QCOMPARE(m_shell.opened,
                 QStringList{u"http://forum.kivo-test.invalid/forum.php?mod=viewthread&tid=123"
                             u"&page=1&ordertype=1#pid456"_s});
        verifySelected(4); // MainWindow itself does not change
    }

    void menuFollowsTheWindow()
    {
        QWidget menu(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        menu.resize(140, 134);
        window().setMenuWindow(&menu);
        window().move(100, 80);
        QTRY_COMPARE(menu.pos(), QPoint(850, 115));
        QVERIFY(!menu.isVisible());
        QTest::mouseClick(control<QAbstractButton>(u"菜单"_s), Qt::LeftButton);
        QVERIFY(menu.isVisible());
        QCOMPARE(menu.pos(), QPoint(850, 115)); // shown where it was put, not moved
        window().move(160, 90);
        QTRY_COMPARE(menu.pos(), QPoint(910, 125));
        window().setMenuWindow(nullptr);
    }

    void firstActivationIsReportedOnce()
    {
        MainWindow fresh(m_settings, m_shell, m_browser, m_downloads);
        QSignalSpy firstActivated(&fresh, &FramelessWindow::firstActivated);
        fresh.show();
        fresh.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fresh));
        QCOMPARE(firstActivated.count(), 1);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        fresh.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fresh));
        QCOMPARE(firstActivated.count(), 1);
    }

    void closeButtonHandsOverToTheConfirmation()
    {
        QSignalSpy closeRequested(&window(), &MainWindow::closeRequested);
        QTest::mouseClick(control<QAbstractButton>(u"关闭"_s), Qt::LeftButton);
        QCOMPARE(closeRequested.count(), 1);
        QVERIFY(window().isVisible());
    }
};

KIVO_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
