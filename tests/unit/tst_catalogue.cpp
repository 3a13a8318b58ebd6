// The catalogue table against the listed rows, its addresses and its grid.

#include "catalogue/catalogue.h"
#include "testsettings.h"

#include <QRegularExpression>
#include <QtTest>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// Walks the whole table and keeps its order, so a comparison with the result checks the sequence
// of buttons on a page as well as their names. A page no entry has gives an empty list.
QStringList buttonsOf(int page)
{
    QStringList out;
    for (const CatalogueEntry& e : catalogueTable())
        if (e.page == page)
            out << QString::fromStdString(e.button);
    return out;
}

// Both ends of a range are included and the ranges keep the order they are given in: {{4, 6}, {14,
// 14}} yields the numbers 4, 5, 6 and 14. A single number is therefore written as a range with
// equal ends.
QStringList numbered(std::initializer_list<std::pair<int, int>> ranges)
{
    QStringList out;
    for (auto [a, b] : ranges)
        for (int n = a; n <= b; ++n)
            out << u"谷歌浏览器%1"_s.arg(n);
    return out;
}

// QVERIFY can only return from a void function, so a helper that hands back a reference stops the
// process through qFatal instead. A renamed button therefore ends the whole run here, with its
// name in the message, not just one test.
const CatalogueEntry& entry(const char* button)
{
    const CatalogueEntry* e = findCatalogueEntry(button);
    if (!e)
        qFatal("no catalogue entry %s", button);
    return *e;
}

// Gives the hosts different names, so an address built from the wrong setting fails the comparison
// instead of matching by accident.
BuildSettings distinctHosts()
{
    BuildSettings s = testSettings();
    s.SoftwareFileServer = "http://files.test:88";
    s.ImageStoreHost = "https://images.test";
    s.SecondFileHost = "http://second.test";
    // The order counts: the tests below expect QQ at the first vendor host, 企点 at the second and
    // 微信 at the third.
    s.VendorDownloadHosts = {"https://vendor-a.test", "https://vendor-b.test",
                             "https://vendor-c.test"};
    // Unlike the other hosts, this one ends in a slash. The share address is expected to have
    // exactly one slash before its code, so none may be added when the two are joined.
    s.ShareSite = "https://share.test/";
    return s;
}

} // namespace

// QtTest runs the private slots as tests and calls a slot ending in _data first to fill the rows
// of its namesake. The rows pin down chosen entries exactly; the loops over catalogueTable() then
// hold the rest of the table to general rules.
class TestCatalogue final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buttonsPageByPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("0") << 0
                           << QStringList{u"谷歌浏览器64"_s, u"微信"_s, u"QQ"_s, u"企点"_s,
                                          u"Bandizip压缩"_s, u"搜狗输入法"_s, u"迅雷"_s,
                                          u"暴风影音"_s, u"爱奇艺"_s, u"腾旭视频"_s, u"百度云"_s,
                                          u"剪辑软件"_s, u"酷我音乐"_s, u"cad看图"_s, u"Flash"_s,
                                          u"格式工厂"_s, u"电脑录屏软件"_s, u"极速浏览器"_s};
        QTest::newRow("1") << 1
                           << QStringList{u"ps"_s,  u"ai"_s,  u"pr"_s,  u"ae"_s,  u"au"_s,
                                          u"me"_s,  u"LR"_s,  u"ID"_s,  u"CH"_s,  u"IC"_s,
                                          u"AN"_s,  u"me1"_s, u"ps2"_s, u"ai2"_s, u"pr2"_s,
                                          u"ae2"_s, u"au2"_s, u"me2"_s, u"ps3"_s, u"ai3"_s,
                                          u"pr3"_s, u"ae3"_s, u"au3"_s, u"me3"_s};
        // The order mixes named and numbered buttons: 9 names, 4 numbers, 6 Office versions, 6
        // numbers and one tool make 26. The grid puts the first 13 in the upper row, so moving one
        // entry shifts the position of those after it.
        QTest::newRow("2") << 2
                           << (QStringList{u"zuz"_s, u"rara版"_s, u"dovid"_s, u"divaz"_s,
                                           u"考试专用版"_s, u"佛山市专版"_s, u"永久授权版"_s,
                                           u"繁体中文版"_s, u"专业精简版"_s}
                               + numbered({{4, 6}, {14, 14}})
                               + QStringList{u"Office2003"_s, u"Office2007"_s, u"Office2010"_s,
                                             u"Office2013"_s, u"Office2016"_s, u"Office2019"_s}
                               + numbered({{79, 84}}) + QStringList{u"破解工具KMS"_s});
        QTest::newRow("3") << 3 << numbered({{124, 129}, {15, 21}});
        QTest::newRow("4") << 4 << numbered({{118, 123}, {22, 28}});
        QTest::newRow("5") << 5 << numbered({{112, 117}, {29, 35}});
        QTest::newRow("6") << 6 << numbered({{106, 111}, {36, 42}});
        QTest::newRow("7") << 7 << numbered({{100, 105}, {43, 49}});
        QTest::newRow("8") << 8 << numbered({{94, 99}, {50, 56}});
        QTest::newRow("9") << 9 << numbered({{88, 93}, {57, 63}});
        // The numbers jump from 3 to 85 and end with 65 to 71. 64 is missing from the numbered
        // ranges because that button is the real browser download on page 0.
        QTest::newRow("10") << 10 << numbered({{1, 3}, {85, 87}, {65, 71}});
        QTest::newRow("11") << 11
                            << (QStringList{u"Windows7"_s, u"Windows8"_s, u"Windows10"_s,
                                            u"Windows10t"_s, u"Windows11"_s, u"Windows11t"_s}
                                + numbered({{7, 13}}));
        QTest::newRow("12") << 12
                            << (QStringList{u"vip视频解析"_s, u"微信放撤回多开"_s, u"Windows43"_s,
                                            u"Windows10t10"_s, u"Windows44"_s, u"Windows11t10"_s}
                                + numbered({{72, 78}}));
    }

    void buttonsPageByPage()
    {
        QFETCH(int, page);
        QFETCH(QStringList, buttons);
        QCOMPARE(buttonsOf(page), buttons);
    }

    // Button names are the keys findCatalogueEntry looks up, so two entries with one name would
    // leave it ambiguous which is meant.
    void everyButtonIsUniqueAndTheNumberedPlaceholdersAreComplete()
    {
        std::set<std::string> names;
        for (const CatalogueEntry& e : catalogueTable())
            QVERIFY2(names.insert(e.button).second, e.button.c_str());
        // Together the pages must use up the numbers 1 to 129 without a gap. The lookup of 130
        // after the loop fixes the upper end, so a placeholder added beyond it fails here until
        // the bounds are changed too.
        for (int n = 1; n <= 129; ++n) {
            const CatalogueEntry* e = findCatalogueEntry("谷歌浏览器" + std::to_string(n));
            QVERIFY2(e, qPrintable(QString::number(n)));
            // 64 is the one numbered button that is not a placeholder, as it downloads the browser
            // itself.
            QCOMPARE(e->isPlaceholder(), n != 64);
        }
        QVERIFY(!findCatalogueEntry("谷歌浏览器130"));
        // The sum follows the pages: 18 on page 0, 24 on page 1, 26 on page 2, 13 on pages 3 to 10
        // each, and 13 on both 11 and 12, which makes 198. An entry with a page number outside 0
        // to 12 shows up only here.
        QCOMPARE(int(catalogueTable().size()), 18 + 24 + 26 + 8 * 13 + 13 + 13);
    }

    // Picks the entries whose caption differs from the button name, and at least one for the
    // actions that occur in the rows. An empty caption is expected on page 1, where the grid has
    // no caption either.
    void captionsAndActions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("action");
        // Actions travel through the test rows as int, so the enum needs no registration with Qt's
        // meta types.
        const int download = int(CatalogueAction::NavigateDownload);
        QTest::newRow("谷歌浏览器64") << u"谷歌浏览器64"_s << u"谷歌浏览器"_s << download;
        QTest::newRow("QQ") << u"QQ"_s << u"腾讯QQ"_s << download;
        QTest::newRow("腾旭视频") << u"腾旭视频"_s << u"腾讯视频"_s << download;
        QTest::newRow("百度云") << u"百度云"_s << u"百度云盘"_s << download;
        QTest::newRow("cad看图") << u"cad看图"_s << u"CAD看图"_s << download;
        QTest::newRow("极速浏览器") << u"极速浏览器"_s << u"360极速浏览器"_s << download;
        QTest::newRow("ps") << u"ps"_s << QString() << download;
        QTest::newRow("me1") << u"me1"_s << QString() << int(CatalogueAction::ShowReminder);
        QTest::newRow("ps2") << u"ps2"_s << QString() << int(CatalogueAction::None);
        QTest::newRow("zuz") << u"zuz"_s << u"2019zuz"_s << download;
        QTest::newRow("破解工具KMS") << u"破解工具KMS"_s << u"破解工具"_s << download;
        QTest::newRow("谷歌浏览器4") << u"谷歌浏览器4"_s << u"待添加"_s << int(CatalogueAction::None);
        QTest::newRow("Windows10t") << u"Windows10t"_s << u"WIN10 ltsc"_s << download;
        QTest::newRow("Windows11t") << u"Windows11t"_s << u"WIN11 ltsc"_s << download;
        QTest::newRow("vip视频解析") << u"vip视频解析"_s << u"解析视频"_s
                                    << int(CatalogueAction::OpenVideoWindow);
        QTest::newRow("微信放撤回多开") << u"微信放撤回多开"_s << u"3.9.x防撤"_s
                                      << int(CatalogueAction::OpenInBrowser);
        QTest::newRow("Windows43") << u"Windows43"_s << u"待添加"_s << int(CatalogueAction::None);
    }

    void captionsAndActions()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(int, action);
        const CatalogueEntry* e = findCatalogueEntry(button.toStdString());
        QVERIFY(e);
        QCOMPARE(QString::fromStdString(e->caption), caption);
        QCOMPARE(int(e->action), action);
        // Checked as an equivalence: a placeholder must have the plus icon and other entries must
        // not. me1 is the exception, showing the plus although its click brings up a reminder.
        QCOMPARE(e->icon == "+", e->isPlaceholder() || button == u"me1"_s);
    }

    // Full addresses, one or more for a host and path form, with blanks, brackets and Chinese
    // characters left as they are. A change that started to escape them would fail here.
    void addresses_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("address");
        QTest::newRow("ps") << u"ps"_s << u"http://files.test:88/PS 2023.zip"_s;
        QTest::newRow("LR") << u"LR"_s << u"http://files.test:88/LR 12.0.zip"_s;
        QTest::newRow("Office2019") << u"Office2019"_s
                                    << u"http://files.test:88/wps/Microsoft Office 2019.zip"_s;
        QTest::newRow("谷歌浏览器64")
            << u"谷歌浏览器64"_s
            << u"http://files.test:88/cy/【10】64位谷歌浏览器_无流氓_纯净珍藏版.exe"_s;
        QTest::newRow("Windows8") << u"Windows8"_s
                                  << u"http://second.test/d/OS/Win8/Win8.1_Chinese(Simplified)_x64.iso"_s;
        QTest::newRow("QQ") << u"QQ"_s
                            << u"https://vendor-a.test/qqfile/qq/QQNT/Windows/QQ_9.9.16_241023_x64_01.exe"_s;
    }

    void addresses()
    {
        QFETCH(QString, button);
        QFETCH(QString, address);
        const BuildSettings s = distinctHosts();
        QCOMPARE(QString::fromStdString(catalogueAddress(entry(button.toUtf8().constData()), s)),
                 address);
    }

    // Covers what the full addresses above leave out: the second and third vendor host, the share
    // site, and the folders that the file server's downloads must stay in.
    void hostsOfTheRemainingForms()
    {
        const BuildSettings s = distinctHosts();
        QVERIFY(catalogueAddress(entry("企点"), s).starts_with("https://vendor-b.test/"));
        QVERIFY(catalogueAddress(entry("微信"), s).starts_with("https://vendor-c.test/"));
        const QString share = QString::fromStdString(catalogueAddress(entry("微信放撤回多开"), s));
        // Anchored at both ends: after the site come exactly 12 letters or digits, so a doubled
        // slash or a trailing part fails.
        QVERIFY(QRegularExpression(u"^https://share\\.test/[A-Za-z0-9]{12}$"_s).match(share).hasMatch());
        // Page 0 downloads other than the vendors' are in "/cy/"; most begin with 【n】.
        int bracketed = 0;
        int inCy = 0;
        for (const CatalogueEntry& e : catalogueTable()) {
            if (e.page != 0 || e.host != CatalogueHost::SoftwareFileServer)
                continue;
            QVERIFY2(e.path.starts_with("/cy/"), e.path.c_str());
            ++inCy;
            if (e.path.starts_with("/cy/【"))
                ++bracketed;
        }
        // Page 0 has 18 entries, and the three from vendor hosts (QQ, 企点 and 微信) are not counted,
        // which leaves 15.
        QCOMPARE(inCy, 15);
        // Integer division makes half of 15 equal to 7, so at least 8 names must begin with the
        // bracket.
        QVERIFY(bracketed > inCy / 2);
        for (const CatalogueEntry& e : catalogueTable())
            if (e.page == 2 && e.action == CatalogueAction::NavigateDownload)
                QVERIFY2(e.path.starts_with("/wps/"), e.path.c_str());
    }

    // The path of an image ends in digits and .gz, while the name to save it under stands in the
    // filename query. The test ties the two together: catalogueFileName must return what the
    // address carries in that query.
    void imageStoreAddressesAndTheirSavedNames()
    {
        const BuildSettings s = distinctHosts();
        // The capture runs to the end of the address and excludes "&", so filename has to be the
        // only query parameter.
        const QRegularExpression form(
            u"^https://images\\.test/\\d{12}/[0-9a-f]{32}/disk/\\d{4}/\\d{2}/\\d{2}/\\d+\\.gz"
            u"\\?filename=([^&]+)$"_s);
        QStringList names;
        for (const CatalogueEntry& e : catalogueTable()) {
            if (e.host != CatalogueHost::ImageStore)
                continue;
            const auto m = form.match(QString::fromStdString(catalogueAddress(e, s)));
            QVERIFY2(m.hasMatch(), e.path.c_str());
            QCOMPARE(QString::fromStdString(catalogueFileName(e)), m.captured(1));
            names << m.captured(1);
        }
        // Collected in table order, so this list also fixes which images exist and how they follow
        // one another. Windows8 is absent because it comes from the second file host.
        QCOMPARE(names, (QStringList{u"Pure_Windows7_X64_latest.esd"_s,
                                     u"Pure_Windows10_22h2_X64_2024.11.esd"_s,
                                     u"Pure_Windows10_ltsc2021_X64_2024.11.esd"_s,
                                     u"Pure_Windows11_X64_2024.11.esd"_s,
                                     u"Pure_Windows11_ltsc2024_X64_2024.11.esd"_s}));
        // Without a filename query the saved name is the last part of the path: /wps/Microsoft
        // Office 2019.zip gives Microsoft Office 2019.zip.
        QCOMPARE(QString::fromStdString(catalogueFileName(entry("Office2019"))),
                 u"Microsoft Office 2019.zip"_s);
    }

    void addressesNeedNoEscaping()
    {
        // Addresses go to the browser as they stand: a "%" or "#" in a name
        // would be read as an escape or a fragment there.
        for (const CatalogueEntry& e : catalogueTable()) {
            QVERIFY2(e.path.find('%') == std::string::npos, e.path.c_str());
            QVERIFY2(e.path.find('#') == std::string::npos, e.path.c_str());
            // An entry has a path exactly when it has a host. One without the other would be a
            // download with nowhere to go, or a path that is never used.
            QCOMPARE(e.host == CatalogueHost::None, e.path.empty());
        }
    }

    // Expected rectangles are written as sums where the offset matters: on page 0 the first
    // caption lies 31 right of and 124 below its icon's corner. A null QRect stands for an entry
    // without a caption.
    void grid_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QRect>("caption");
        QTest::newRow("page 0 first") << u"谷歌浏览器64"_s << QRect(8, 38, 128, 128)
                                      << QRect(8 + 31, 38 + 124, 70, 24);
        QTest::newRow("page 0 short caption") << u"微信"_s << QRect(165, 38, 128, 128)
                                              << QRect(165 + 33, 162, 63, 24);
        QTest::newRow("page 0 long caption") << u"极速浏览器"_s << QRect(788, 366, 128, 128)
                                             << QRect(788 + 31, 366 + 124, 88, 24);
        QTest::newRow("page 1 first") << u"ps"_s << QRect(41, 13, 120, 120) << QRect();
        QTest::newRow("page 1 last") << u"me3"_s << QRect(780, 400, 120, 120) << QRect();
        // This button is the thirteenth on page 2, so its column is 12 counted from 0: 5 + 72 * 12
        // = 869. The next button, Office2003, starts the second row at x = 5 again.
        QTest::newRow("page 2 first row") << u"谷歌浏览器14"_s << QRect(5 + 72 * 12, 10, 64, 64)
                                          << QRect(6 + 72 * 12, 70, 63, 24);
        QTest::newRow("page 2 second row") << u"Office2003"_s << QRect(5, 92, 64, 64)
                                           << QRect(6, 152, 63, 24);
        QTest::newRow("page 10 last") << u"谷歌浏览器71"_s << QRect(5 + 72 * 12, 10, 64, 64)
                                      << QRect(6 + 72 * 12, 70, 63, 24);
        QTest::newRow("page 12 share") << u"微信放撤回多开"_s << QRect(77, 10, 64, 64)
                                       << QRect(78, 70, 63, 24);
    }

    void grid()
    {
        QFETCH(QString, button);
        QFETCH(QRect, icon);
        QFETCH(QRect, caption);
        const CatalogueEntry& e = entry(button.toUtf8().constData());
        const CatalogueRect i = catalogueIconRect(e);
        const CatalogueRect c = catalogueCaptionRect(e);
        QCOMPARE(QRect(i.x, i.y, i.w, i.h), icon);
        // Width 0 means no caption. It is turned into a null QRect first, so whatever position or
        // height such a rectangle carries does not affect the comparison.
        QCOMPARE(c.w ? QRect(c.x, c.y, c.w, c.h) : QRect(), caption);
    }

    // Checks the layout for the whole table with small tolerances where the positions vary by a
    // few pixels, while grid() above pins single entries exactly.
    void everyIconKeepsToItsPagesGrid()
    {
        for (const CatalogueEntry& e : catalogueTable()) {
            const CatalogueRect i = catalogueIconRect(e);
            const CatalogueRect c = catalogueCaptionRect(e);
            if (e.page == 0) {
                QCOMPARE(i.w, 128);
                QVERIFY(c.x - i.x >= 31 && c.x - i.x <= 36);
                QCOMPARE(c.y - i.y, 124);
                QVERIFY(c.w == 63 || c.w == 70 || c.w == 88);
            } else if (e.page == 1) {
                QCOMPARE(i.w, 120);
                QCOMPARE(c.w, 0);
            } else {
                QCOMPARE(i.w, 64);
                QCOMPARE(i.x, 5 + 72 * e.column);
                // Only page 2 may have a second row. The first starts between y = 8 and 11 and the
                // second between 91 and 93; an entry with a row above 0 on pages 3 to 12 fails.
                QVERIFY(e.row == 0 ? (i.y >= 8 && i.y <= 11) : (e.page == 2 && i.y >= 91 && i.y <= 93));
                QCOMPARE(QRect(c.x, c.y, c.w, c.h), QRect(i.x + 1, i.y + 60, 63, 24));
            }
            // The button text consists of blanks only, 54 on page 1 and 50 elsewhere, so the
            // length is all that tells the pages apart.
            QCOMPARE(catalogueButtonText(e.page), std::string(e.page == 1 ? 54 : 50, ' '));
        }
    }
};

// Runs without an application object, which is enough because the tests read table data and
// compute rectangles but create no widget.
QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
