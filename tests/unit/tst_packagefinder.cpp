// Type to find: which shown packages a query finds, and in what order; the
// list of shown packages the catalogue and a feed make.

#include "catalogue/packagefinder.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Listed so that catalogue order runs against the ranking: the ranking
// must reorder them.
const char* const Captions[] = {
    "打印机", "东安", "PANDA", "DAemon", "大安", "Da",     "微信多开", "微信",
    "腾讯QQ", "乐播投屏", "酷我音乐", "WIN10 ltsc", "绿色工具", "Windows10",
};

// Feeds the captions in array order, so the ties in the rows below can be worked out from
// Captions. The button is the caption with a prefix, which keeps the two strings apart if one were
// taken for the other.
PackageFinder fixtureFinder()
{
    std::vector<ShownPackage> packages;
    for (const char* caption : Captions)
        packages.push_back({caption, std::string("按钮_") + caption});
    return PackageFinder(std::move(packages));
}

// Turns each match into its caption by way of m.index, a position in this same finder's
// packages(). The order of find() is kept, so comparing the result checks the ranking as well as
// the set.
QStringList captionsFound(const PackageFinder& finder, const QString& query)
{
    QStringList out;
    for (const PackageMatch& m : finder.find(query.toStdString()))
        out << QString::fromStdString(finder.packages()[m.index].caption);
    return out;
}

} // namespace

// Two fixtures are used: the fixed Captions list for matching and ranking, where the whole result
// is compared, and the real catalogue with a small feed, where only the best match or chosen
// entries are.
class TestPackageFinder final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsByCaptionAndPinyin_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found"); // best first

        // 微信多开 stands before 微信 in the list, so the exact caption comes first by rank and not by
        // position.
        QTest::newRow("caption, exact before prefix") << u"微信"_s
                                                      << QStringList{u"微信"_s, u"微信多开"_s};
        QTest::newRow("caption contains") << u"投屏"_s << QStringList{u"乐播投屏"_s};
        QTest::newRow("Latin in any case") << u"qq"_s << QStringList{u"腾讯QQ"_s};
        // Both captions begin with the initials w, x, which makes this a tie, and ties keep list
        // order: 微信多开 before 微信, the reverse of the caption query above.
        QTest::newRow("initials") << u"wx"_s << QStringList{u"微信多开"_s, u"微信"_s};
        QTest::newRow("initials, longer") << u"wxdk"_s << QStringList{u"微信多开"_s};
        QTest::newRow("initials in capitals") << u"WX"_s << QStringList{u"微信多开"_s, u"微信"_s};
        QTest::newRow("full pinyin") << u"weixin"_s << QStringList{u"微信多开"_s, u"微信"_s};
        // The last syllable may be unfinished: "wei" is whole and "x" only begins "xin".
        QTest::newRow("full pinyin, syllable begun") << u"weix"_s
                                                     << QStringList{u"微信多开"_s, u"微信"_s};
        // Latin letters in a caption stand for themselves in the pinyin: teng, xun, then the first
        // Q of QQ.
        QTest::newRow("full pinyin across Latin") << u"tengxunq"_s << QStringList{u"腾讯QQ"_s};
        QTest::newRow("initials with Latin letters") << u"txqq"_s << QStringList{u"腾讯QQ"_s};
        // 乐 reads both "le" and "yue", so 乐播投屏 has to answer to "lb" here and to "yb" in the next
        // row.
        QTest::newRow("polyphone, customary reading") << u"lb"_s << QStringList{u"乐播投屏"_s};
        QTest::newRow("polyphone, other reading") << u"yb"_s << QStringList{u"乐播投屏"_s};
        QTest::newRow("polyphone at the end, yue") << u"kuwoyinyue"_s
                                                   << QStringList{u"酷我音乐"_s};
        QTest::newRow("polyphone at the end, le") << u"kuwoyinle"_s << QStringList{u"酷我音乐"_s};
        QTest::newRow("polyphone in initials") << u"kwyy"_s << QStringList{u"酷我音乐"_s};
        // The syllable is "lü"; v is the usual key for ü in pinyin input, so "lvse" has to reach
        // 绿色.
        QTest::newRow("ü typed as v") << u"lvse"_s << QStringList{u"绿色工具"_s};
        // The blank inside the query counts here: "win10 l" is a prefix of the caption as written,
        // while Windows10 already differs after "win".
        QTest::newRow("digits and a blank, as caption") << u"win10 l"_s
                                                        << QStringList{u"WIN10 ltsc"_s};
        // The caption has a blank between "WIN10" and "ltsc", so "win10lt" is no part of it; the
        // match has to come from the form with blanks dropped.
        QTest::newRow("digits, blank dropped in pinyin") << u"win10lt"_s
                                                         << QStringList{u"WIN10 ltsc"_s};
        QTest::newRow("prefix of two Latin captions") << u"win"_s
                                                      << QStringList{u"WIN10 ltsc"_s,
                                                                     u"Windows10"_s};
        // Exact, prefix, contains, initials (ties in list order), full pinyin.
        QTest::newRow("ranking") << u"da"_s
                                 << QStringList{u"Da"_s, u"DAemon"_s, u"PANDA"_s, u"东安"_s,
                                                u"大安"_s, u"打印机"_s};
        QTest::newRow("blanks around the query") << u"  wxdk "_s << QStringList{u"微信多开"_s};
        QTest::newRow("no match, Latin") << u"zzz"_s << QStringList{};
        // The query runs one letter past "weixinduokai". A reading must be at least as long as the
        // query to match; the query may not be the longer one.
        QTest::newRow("no match, pinyin past the caption") << u"weixinduokaix"_s
                                                           << QStringList{};
        QTest::newRow("no match, initials out of order") << u"xw"_s << QStringList{};
        QTest::newRow("no match, Chinese") << u"微软"_s << QStringList{};
        // An empty string is a prefix of every caption, so without a rule of its own this query
        // would list everything. Blanks alone must end the same way.
        QTest::newRow("empty query") << QString() << QStringList{};
        QTest::newRow("only blanks") << u"   "_s << QStringList{};
    }

    void findsByCaptionAndPinyin()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QCOMPARE(captionsFound(fixtureFinder(), query), found);
    }

    // Traces "da" kind by kind: Da is equal, DAemon begins with it, PANDA holds it, 东安 and 大安 have
    // the initials d, a, and 打印机 only reads "da" in full, its initials being d, y, j. 大安 also
    // reads "da" in full pinyin, yet it is told once, under the better kind.
    void matchKindsAreTold()
    {
        const PackageFinder finder = fixtureFinder();
        std::vector<PackageMatchKind> kinds;
        for (const PackageMatch& m : finder.find("da"))
            kinds.push_back(m.kind);
        const std::vector<PackageMatchKind> expected{
            PackageMatchKind::ExactCaption,    PackageMatchKind::CaptionPrefix,
            PackageMatchKind::CaptionContains, PackageMatchKind::InitialsPrefix,
            PackageMatchKind::InitialsPrefix,  PackageMatchKind::PinyinPrefix};
        QVERIFY(kinds == expected);
    }

    // The shown list: the catalogue's captions with the feed's in their
    // slots, page 1 by saved file name, no placeholders.
    void shownPackagesFollowThePages()
    {
        // A feed entry is a button and its new caption. The button stays the key, so 谷歌浏览器79 is
        // still found under that name below while it shows 画图工具.
        const std::vector<ShownPackage> shown =
            shownPackages({{"谷歌浏览器79", "画图工具"}, {"微信", "微信新版"}});
        // Gives shown.end() when no package has the button. The result may be dereferenced only
        // after it was compared with end(), which is why the loop below comes before the caption
        // checks.
        const auto at = [&shown](const char* button) {
            return std::find_if(shown.begin(), shown.end(),
                                [button](const ShownPackage& p) { return p.button == button; });
        };
        for (const char* button : {"谷歌浏览器64", "微信", "ps", "LR", "谷歌浏览器79", "Windows10t",
                                   "vip视频解析"})
            QVERIFY2(at(button) != shown.end(), button);
        QCOMPARE(at("微信")->caption, std::string("微信新版"));
        QCOMPARE(at("谷歌浏览器79")->caption, std::string("画图工具"));
        QCOMPARE(at("ps")->caption, std::string("PS 2023"));
        QCOMPARE(at("LR")->caption, std::string("LR 12.0"));
        QCOMPARE(at("Windows10t")->caption, std::string("WIN10 ltsc"));
        // Compares iterators into the one vector, so this is a check of position: page 1's
        // packages follow one another in file-name order and a later page's come after them.
        QVERIFY(at("谷歌浏览器64") < at("微信") && at("微信") < at("ps") && at("ps") < at("谷歌浏览器79"));
        // Placeholders and page 1's nameless reminder are no packages.
        QVERIFY(at("谷歌浏览器78") == shown.end());
        QVERIFY(at("ps2") == shown.end());
        QVERIFY(at("me1") == shown.end());
        // Goes over the whole list, so a placeholder under a button not named above is caught too;
        // the failure message gives its button.
        for (const ShownPackage& p : shown)
            QVERIFY2(p.caption != "待添加" && !p.caption.empty(), p.button.c_str());
    }

    // Rows name the button and not the caption, because the feed can change a caption: "htgj" are
    // the initials of 画图工具, which sits on the button 谷歌浏览器79.
    void findsOnTheShownCatalogue_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("first"); // button of the best match
        QTest::newRow("initials") << u"wx"_s << u"微信"_s;
        QTest::newRow("page 1 by file name") << u"ps"_s << u"ps"_s;
        QTest::newRow("feed caption, initials") << u"htgj"_s << u"谷歌浏览器79"_s;
        QTest::newRow("full pinyin") << u"xunlei"_s << u"迅雷"_s;
        // The button's own name has no digits in it, so the match has to come from the caption.
        QTest::newRow("digits in a caption") << u"360"_s << u"极速浏览器"_s;
    }

    void findsOnTheShownCatalogue()
    {
        QFETCH(QString, query);
        QFETCH(QString, first);
        // This feed leaves 微信 alone, so "wx" is tried against the catalogue's own caption.
        const PackageFinder finder(shownPackages({{"谷歌浏览器79", "画图工具"}}));
        const std::vector<PackageMatch> found = finder.find(query.toStdString());
        // Must come before front(), which has no meaning on an empty vector.
        QVERIFY(!found.empty());
        QCOMPARE(QString::fromStdString(finder.packages()[found.front().index].button), first);
    }
};

QTEST_APPLESS_MAIN(TestPackageFinder)
#include "tst_packagefinder.moc"
