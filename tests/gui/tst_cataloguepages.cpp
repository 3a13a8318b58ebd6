// The catalogue as it stands on MainWindow's pages, pressed like a person
// would press it. Nothing here needs the browser engine: no action but a
// download may load it.

#include "answeringsavedialog.h"
#include "catalogue/catalogue.h"
#include "cataloguelisting.h"
#include "recordingshell.h"
#include "testmain.h"
#include "testsettings.h"
#include "ui/controls.h"
#include "web/browserbox.h"
#include "windows/mainwindow.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

// Presses the catalogue on a real, shown MainWindow and checks it against two sources: the
// program's own catalogueTable() and the ListedCatalogue() that the tests hold. Each test
// function, and each data row, gets a new window from init(), while the shell, the browser loader
// and the downloads serve the whole class. Clicks go straight to a widget or through the window.
// Their effect is then read from the shell's record, the download box's address, the window's
// signals and the loader's state.
class TestCataloguePages final : public QObject
{
    Q_OBJECT

    BuildSettings m_settings = testSettings();
    // Order matters from here on: m_downloads is built from m_saveDialog and m_shell, so both must
    // be declared before it. m_window comes last and is therefore destroyed before the objects it
    // was built from.
    RecordingShell m_shell;
    // One loader for the whole class, not renewed by init(), so a check of isLoaded() also covers
    // the tests that ran earlier in the same process.
    BrowserEngineLoader m_browser;
    AnsweringSaveDialog m_saveDialog;
    Downloads m_downloads{m_saveDialog, m_shell};
    std::unique_ptr<MainWindow> m_window;

    // Goes to a page as a user does, by its category link, instead of setting the index. A failing
    // QCOMPARE leaves only this helper: the test is marked failed, but the calling function runs
    // on.
    void showPage(int page)
    {
        // Links and pages share one numbering: link 2 must bring up page 2.
        auto* link = m_window->categories().links[std::size_t(page)];
        QTest::mousePress(link, Qt::LeftButton);
        QTest::mouseRelease(link, Qt::LeftButton);
        QCOMPARE(m_window->categories().pages->currentIndex(), page);
    }

    // Finds an icon by object name on any page, shown or not. A wrong name ends the whole run
    // through qFatal, so callers use the result without a null check.
    SuperButton* icon(const QString& name)
    {
        auto* b = m_window->findChild<SuperButton*>(name);
        if (!b)
            qFatal("no icon %s", qPrintable(name));
        return b;
    }

    // A press and release at a point of the window, delivered through the
    // window so that whatever lies on top there receives it.
    void clickAt(QWidget* w, QPoint local)
    {
        // mapTo() needs w to be a descendant of the window. The native window handle used next
        // exists only once the window has been created, which show() in init() sees to.
        const QPoint p = w->mapTo(m_window.get(), local);
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, p);
    }

private Q_SLOTS:
    void init()
    {
        // The shell outlives the window, so addresses opened by the previous test would otherwise
        // be counted in this one.
        m_shell.opened.clear();
        m_window = std::make_unique<MainWindow>(m_settings, m_shell, m_browser, m_downloads);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Without this, the assignment in init() would construct the next window while the previous
    // one was still alive.
    void cleanup() { m_window.reset(); }

    // Compares the widgets with the program's own table and rectangle function, so it shows that
    // the window follows the table. Whether the table itself is right is checked against the
    // listing further down.
    void everyEntryStandsOnItsPage()
    {
        auto* pages = m_window->categories().pages;
        for (const CatalogueEntry& e : catalogueTable()) {
            SuperButton* b = icon(QString::fromStdString(e.button));
            // The page must be the direct parent, since the geometry compared next is relative to
            // the parent.
            QCOMPARE(b->parentWidget(), pages->page(e.page));
            const CatalogueRect r = catalogueIconRect(e);
            QCOMPARE(b->geometry(), QRect(r.x, r.y, r.w, r.h));
            // The icon's text is nothing but spaces, 54 of them on page 1 and 50 on the others.
            QCOMPARE(b->text(), QString(e.page == 1 ? 54 : 50, u' '));
            QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
            QVERIFY(!b->picture().isNull());
        }
        // Caption labels: on their page, in the default font, black.
        const auto labels = pages->page(0)->findChildren<Label*>(u"谷歌浏览器"_s);
        QCOMPARE(labels.size(), 1);
        // The first icon of page 0 stands at 8,38. Its caption is 31 to the right and 124 down, so
        // the label must start at 39,162.
        QCOMPARE(labels[0]->geometry(), QRect(8 + 31, 38 + 124, 70, 24));
        QCOMPARE(labels[0]->textColour(), QColor(Qt::black));
        QCOMPARE(labels[0]->font(), QApplication::font());
        // Several labels may share one object name. Page 3 has 13 icons, and each of them carries
        // this same caption.
        QCOMPARE(pages->page(3)->findChildren<Label*>(u"待添加"_s).size(), 13);
        QVERIFY(pages->page(1)->findChildren<Label*>().isEmpty());

        auto* usage = m_window->findChild<QPushButton*>(u"按钮1"_s);
        QVERIFY(usage);
        QCOMPARE(usage->parentWidget(), pages->page(12));
        QCOMPARE(usage->geometry(), QRect(75, 60, 64, 16));
        QCOMPARE(usage->text(), u"功效用法"_s);
    }

    // 功效用法 is drawn whole inside its 16 pixels: the strokes drawn are as
    // tall and as wide as the font's glyphs, and stay off the frame. (With
    // the text centred on its line box, taller than the button in the CJK
    // font, the tops and bottoms of the strokes were cut off.)
    void theUsageButtonsCaptionIsDrawnWhole()
    {
        showPage(12);
        auto* usage = m_window->findChild<QPushButton*>(u"按钮1"_s);
        const QString text = usage->text();
        // Grabbed once with the caption and once without. Frame and background are the same in
        // both pictures, so the pixels that differ are the caption's strokes.
        const QImage with = usage->grab().toImage();
        usage->setText(QString());
        const QImage without = usage->grab().toImage();
        usage->setText(text);
        QCOMPARE(with.size(), without.size());
        // A default QRect is null, and uniting it with another gives just the other, so the result
        // isn't stretched to 0,0. If no pixel differs it stays 0 x 0 and the size check fails.
        QRect drawn;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    drawn |= QRect(x, y, 1, 1);
        // The picture counts device pixels but font metrics count logical ones, so the glyph size
        // must be scaled before comparing.
        const qreal scale = with.devicePixelRatio();
        const QRect glyphs = usage->fontMetrics().tightBoundingRect(text);
        // One logical pixel of tolerance for rounding: glyphs 12 high at scale 2 need at least (12
        // - 1) * 2 = 22 drawn rows.
        QVERIFY2(drawn.height() >= int((glyphs.height() - 1) * scale)
                     && drawn.width() >= int((glyphs.width() - 1) * scale),
                 qPrintable(u"drawn %1 x %2 of glyphs %3 x %4"_s.arg(drawn.width())
                                .arg(drawn.height())
                                .arg(glyphs.width())
                                .arg(glyphs.height())));
        // Leaves at least one row and column free of strokes on every side. In a picture 16 rows
        // high, the strokes must lie within rows 1 to 14.
        QVERIFY2(drawn.top() > 0 && drawn.bottom() < with.height() - 1 && drawn.left() > 0
                     && drawn.right() < with.width() - 1,
                 "the caption touches the button's edge");
    }

    // One row per page, for the first placeholder found there. A page without placeholders adds no
    // row.
    void placeholdersDoNothingOnEveryPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        for (int page = 0; page < CATALOGUE_PAGES; ++page) {
            for (const CatalogueEntry& e : catalogueTable()) {
                if (e.page == page && e.isPlaceholder()) {
                    QTest::addRow("page %d %s", page, e.button.c_str())
                        << page << QString::fromStdString(e.button);
                    break;
                }
            }
        }
    }

    void placeholdersDoNothingOnEveryPage()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        showPage(page);
        // The spies must exist before the click, as a QSignalSpy records only what is emitted
        // after its construction.
        QSignalSpy video(m_window.get(), &MainWindow::videoWindowRequested);
        QSignalSpy reminder(m_window.get(), &MainWindow::reminderRequested);
        QSignalSpy usage(m_window.get(), &MainWindow::usageNoteRequested);
        SuperButton* b = icon(button);
        clickAt(b, b->rect().center());
        QVERIFY(m_shell.opened.isEmpty());
        QVERIFY(m_window->downloadBox()->address().isEmpty());
        QVERIFY(!m_browser.isLoaded());
        // Counts can't be negative, so a sum of 0 means that none of the three signals came.
        QCOMPARE(video.count() + reminder.count() + usage.count(), 0);
        QCOMPARE(m_window->categories().pages->currentIndex(), page);
    }

    // Every entry of the listing, where the listing puts it, with its caption,
    // its action and (as far as the listing gives it) its address.
    void everyListedEntryStandsWhereTheListingPutsIt_data()
    {
        // The row carries only an index, and the test looks the entry up again in the listing.
        // Page and button name go into the tag so that a failure names its entry.
        QTest::addColumn<int>("index");
        const auto& listed = ListedCatalogue();
        for (int i = 0; i < int(listed.size()); ++i)
            QTest::addRow("page %d %s", listed[std::size_t(i)].page, listed[std::size_t(i)].button)
                << i;
    }

    void everyListedEntryStandsWhereTheListingPutsIt()
    {
        QFETCH(int, index);
        const ListedEntry& l = ListedCatalogue()[std::size_t(index)];
        const QString name = QString::fromUtf8(l.button);
        SuperButton* button = icon(name);
        QCOMPARE(button->parentWidget(), m_window->categories().pages->page(l.page));

        // The grid of its page.
        const QRect g = button->geometry();
        // The slack counts both ways and includes its ends: with 2, an expected 165 accepts 163 to
        // 167.
        const auto near = [](int value, int expected, int slack) {
            return qAbs(value - expected) <= slack;
        };
        // Row and column count from 0 and index these arrays directly. Page 0 has room for 6 x 3 =
        // 18 icons and page 1 for 6 x 4 = 24, which are also the counts expected in
        // nothingBeyondTheListing().
        if (l.page == 0) {
            const int left[] = {8, 165, 321, 482, 633, 788};
            const int top[] = {38, 200, 366};
            QVERIFY2(near(g.x(), left[l.column], 2) && near(g.y(), top[l.row], 2),
                     qPrintable(u"%1,%2"_s.arg(g.x()).arg(g.y())));
            QCOMPARE(g.size(), QSize(128, 128));
        } else if (l.page == 1) {
            const int left[] = {41, 188, 337, 487, 635, 780};
            const int top[] = {13, 142, 270, 400};
            QVERIFY2(near(g.x(), left[l.column], 1) && near(g.y(), top[l.row], 1),
                     qPrintable(u"%1,%2"_s.arg(g.x()).arg(g.y())));
            QCOMPARE(g.size(), QSize(120, 120));
        } else {
            // The other pages have a regular pitch of 72: column 3 is expected at 5 + 216 = 221,
            // give or take 1.
            QVERIFY2(near(g.x(), 5 + 72 * l.column, 1), qPrintable(QString::number(g.x())));
            // Any row other than 0 is taken as the second one.
            const bool rowOk = l.row == 0 ? g.y() >= 8 && g.y() <= 11 : g.y() >= 91 && g.y() <= 93;
            QVERIFY2(rowOk, qPrintable(QString::number(g.y())));
            QCOMPARE(g.size(), QSize(64, 64));
        }

        // Its caption: the label under it, with the listed text.
        const QString caption = QString::fromUtf8(l.caption);
        QList<Label*> under;
        for (Label* label : button->parentWidget()->findChildren<Label*>(Qt::FindDirectChildrenOnly)) {
            const QRect c = label->geometry();
            // A caption is recognised by its place alone, so a label with the wrong text is still
            // found and fails below. It overlaps the icon's last 4 pixel rows: it starts at 124 of
            // 128 on page 0 and at 60 of 64 elsewhere.
            const bool placed = l.page == 0
                ? c.y() == g.y() + 124 && c.x() - g.x() >= 31 && c.x() - g.x() <= 36
                    && c.height() == 24 && (c.width() == 63 || c.width() == 70 || c.width() == 88)
                : c == QRect(g.x() + 1, g.y() + 60, 63, 24);
            if (placed)
                under.append(label);
        }
        if (caption.isEmpty()) {
            QVERIFY(under.isEmpty());
        } else {
            QCOMPARE(under.size(), 1);
            QCOMPARE(under[0]->text(), caption);
            // Other tests here find labels by caption, which works only while the object name
            // equals the text.
            QCOMPARE(under[0]->objectName(), caption);
        }

        // Its action and address.
        const CatalogueEntry* entry = findCatalogueEntry(l.button);
        QVERIFY(entry);
        // A copy in which every kind of host has its own address, so that an entry resolved
        // against the wrong host can't pass by chance.
        BuildSettings hosts = m_settings;
        hosts.SoftwareFileServer = "http://files.test:88";
        hosts.ImageStoreHost = "https://images.test";
        hosts.SecondFileHost = "http://second.test";
        hosts.VendorDownloadHosts = {"https://qq.test", "https://qidian.test", "https://weixin.test"};
        hosts.ShareSite = "https://share.test";
        const QString address = QString::fromStdString(catalogueAddress(*entry, hosts));
        const auto hostOf = [&](Host h) -> QString {
            switch (h) {
            case Host::Files: return u"http://files.test:88"_s;
            case Host::Images: return u"https://images.test"_s;
            case Host::Second: return u"http://second.test"_s;
            case Host::QQ: return u"https://qq.test"_s;
            case Host::Qidian: return u"https://qidian.test"_s;
            case Host::Weixin: return u"https://weixin.test"_s;
            case Host::Share: return u"https://share.test"_s;
            case Host::None: break;
            }
            return QString();
        };
        const QString host = hostOf(l.host);
        // An entry may leave its value null, which counts as empty text here.
        const QString value = QString::fromUtf8(l.value ? l.value : "");
        // The pin says how much of the address the listing knows, and so how strictly it can be
        // compared: from the full address down to the action alone.
        switch (l.pin) {
        case Pin::None:
            QVERIFY(entry->isPlaceholder());
            QVERIFY(address.isEmpty());
            break;
        case Pin::Path:
            QCOMPARE(entry->action, CatalogueAction::NavigateDownload);
            QCOMPARE(address, host + value);
            break;
        case Pin::Folder:
            QCOMPARE(entry->action, CatalogueAction::NavigateDownload);
            // Only the start is known. At least five more characters must follow, so the bare
            // folder doesn't pass.
            QVERIFY2(address.startsWith(host + value) && address.size() > (host + value).size() + 4,
                     qPrintable(address));
            break;
        case Pin::SavedName:
            QCOMPARE(entry->action, CatalogueAction::NavigateDownload);
            // The path between the host and the query isn't pinned, only the name given at the
            // end.
            QVERIFY2(address.startsWith(host + u"/"_s), qPrintable(address));
            QVERIFY2(address.endsWith(u"?filename="_s + value), qPrintable(address));
            break;
        case Pin::ShareCode:
            QCOMPARE(entry->action, CatalogueAction::OpenInBrowser);
            QVERIFY2(address.startsWith(host + u"/"_s) && address.size() == host.size() + 13,
                     qPrintable(address));
            break;
        case Pin::Video:
            QCOMPARE(entry->action, CatalogueAction::OpenVideoWindow);
            break;
        case Pin::Reminder:
            QCOMPARE(entry->action, CatalogueAction::ShowReminder);
            break;
        }
    }

    // Nothing beyond the listing: as many entries, and icons, on every page.
    void nothingBeyondTheListing()
    {
        const auto& listed = ListedCatalogue();
        QCOMPARE(catalogueTable().size(), listed.size());
        for (int page = 0; page < 13; ++page) {
            const auto onPage = std::count_if(listed.begin(), listed.end(),
                                              [page](const ListedEntry& l) { return l.page == page; });
            const auto icons = m_window->categories().pages->page(page)->findChildren<SuperButton*>(
                Qt::FindDirectChildrenOnly);
            QCOMPARE(qsizetype(icons.size()), qsizetype(onPage));
        }
        // Literal counts, so that an entry missing from both the table and the listing is still
        // noticed.
        const int perPage[] = {18, 24, 26, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13};
        for (int page = 0; page < 13; ++page)
            QCOMPARE(std::count_if(listed.begin(), listed.end(),
                                   [page](const ListedEntry& l) { return l.page == page; }),
                     perPage[page]);
    }

    // Every caption shows whole in its label: none is cut at the edges.
    void everyCaptionFitsItsLabel()
    {
        // Entries without a label are skipped, so the loop could pass without checking much. These
        // two counters, tested at the end, show that it really ran and that the shrinking case
        // occurred.
        int checked = 0;
        int shrunk = 0;
        for (const CatalogueEntry& entry : catalogueTable()) {
            auto* label = m_window->findChild<Label*>(QString::fromStdString(entry.caption));
            if (!label)
                continue; // an entry without a caption of its own
            const QString caption = QString::fromStdString(entry.caption);
            const QFontMetrics metrics(label->shownFont());
            QVERIFY2(metrics.horizontalAdvance(label->shownText()) <= label->width(),
                     qPrintable(caption));
            // Shrunk to fit, not cut: the whole caption is still there.
            QCOMPARE(label->shownText(), caption);
            // And shrunk no more than it must: a pixel larger would not fit.
            const int own = QFontInfo(label->font()).pixelSize();
            QFont larger = label->shownFont();
            if (larger.pixelSize() > 0 && larger.pixelSize() < own) {
                ++shrunk;
                larger.setPixelSize(larger.pixelSize() + 1);
                // The fit keeps 2 pixels free: in a label 63 wide, the next larger size must need
                // more than 61.
                QVERIFY2(QFontMetrics(larger).horizontalAdvance(caption) > label->width() - 2,
                         qPrintable(caption));
            }
            ++checked;
        }
        QVERIFY(checked > 100);
        QVERIFY(shrunk > 0);
        QVERIFY(m_window->findChild<Label*>(u"Windows10"_s));
    }

    // Clicks through the window, so that whatever lies on top gets the press. The label's middle
    // is below its own icon: it starts 60 down and its centre is 11 further, at 71, while the icon
    // ends at 64.
    void pressingACaptionDoesNothing()
    {
        showPage(2);
        auto* caption = m_window->categories().pages->page(2)->findChild<Label*>(u"Office2019"_s);
        QVERIFY(caption);
        clickAt(caption, caption->rect().center());
        QVERIFY(m_window->downloadBox()->address().isEmpty());
        QVERIFY(!m_browser.isLoaded());
    }

    void usageButtonReactsOnItsOwnArea()
    {
        showPage(12);
        QSignalSpy usage(m_window.get(), &MainWindow::usageNoteRequested);
        auto* button = m_window->findChild<QPushButton*>(u"按钮1"_s);
        SuperButton* shareIcon = icon(u"微信放撤回多开"_s);
        // A point inside both 按钮1 and the icon's lower edge: the button wins.
        const QPoint overlap = shareIcon->mapFromParent(button->mapToParent(QPoint(10, 5)));
        // Checks the premise first: the button's point 10,5 is 85,65 on the page and must also lie
        // inside the icon. Otherwise the click would say nothing about which of the two wins.
        QVERIFY(shareIcon->rect().contains(overlap));
        clickAt(button, QPoint(10, 5));
        QCOMPARE(usage.count(), 1);
        QVERIFY(m_shell.opened.isEmpty());
        // Above the button, the icon itself opens the share page.
        clickAt(shareIcon, QPoint(32, 20));
        // The count stays at 1 from the first click, so the second one reached the icon and not
        // the button.
        QCOMPARE(usage.count(), 1);
        QCOMPARE(m_shell.opened.size(), 1);
    }

    // The click goes straight to the icon, so overlapping widgets play no part here. Comparing the
    // whole list also shows that the page was opened just once.
    void sharePageOpensInTheDefaultBrowser()
    {
        showPage(12);
        QTest::mouseClick(icon(u"微信放撤回多开"_s), Qt::LeftButton);
        const CatalogueEntry* e = findCatalogueEntry("微信放撤回多开");
        QCOMPARE(m_shell.opened,
                 QStringList{QString::fromStdString(catalogueAddress(*e, m_settings))});
        QVERIFY(m_window->downloadBox()->address().isEmpty());
    }

    // The main window only emits signals for these two kinds of entry, and the spies stand in for
    // whoever would act on them.
    void videoAndReminderEntriesAreHandedOn()
    {
        QSignalSpy video(m_window.get(), &MainWindow::videoWindowRequested);
        QSignalSpy reminder(m_window.get(), &MainWindow::reminderRequested);
        showPage(12);
        QTest::mouseClick(icon(u"vip视频解析"_s), Qt::LeftButton);
        QCOMPARE(video.count(), 1);
        showPage(1);
        QTest::mouseClick(icon(u"me1"_s), Qt::LeftButton);
        QCOMPARE(reminder.count(), 1);
        // The signal's first argument is the name of the pressed icon, which tells a receiver
        // which reminder was asked for.
        QCOMPARE(reminder.first().first().toString(), u"me1"_s);
        QVERIFY(m_shell.opened.isEmpty());
    }
};

KIVO_TEST_MAIN(TestCataloguePages)
#include "tst_cataloguepages.moc"
