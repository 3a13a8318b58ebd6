// The catalogue feed: its form, and its signature under the update key.

#include "catalogue/cataloguefeed.h"
#include "testmain.h"
#include "update/updatelogic.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const std::string Hash(64, 'a');

std::string entry(const std::string& slot, const std::string& body)
{
    return "[" + slot + "]\ncaption = 画图工具\n" + body;
}

} // namespace

class TestCatalogueFeed final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void form_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("error"); // empty: accepted
        const auto row = [](const char* name, const std::string& feed, const char* error) {
            QTest::newRow(name) << QByteArray::fromStdString(feed) << QString::fromUtf8(error);
        };
        row("two entries, comments, CRLF",
            "# feed\r\n\r\n" + entry("谷歌浏览器79", "address = http://h.example/a b.zip\r\nsha256 = " +
                                                        Hash + "\r\nsize = 12\r\n") +
                "\n; other\n" + entry("ps", "address = https://h.example/PS.zip\n"),
            "");
        row("empty feed", "# nothing yet\n", "");
        row("unknown slot", entry("谷歌浏览器999", "address = http://h.example/a.zip\n"),
            "line 1: no slot named 谷歌浏览器999");
        row("slot that is not a download", entry("微信放撤回多开", "address = http://h.example/\n"),
            "is not a download");
        row("slot named twice",
            entry("谷歌浏览器79", "address = http://h.example/a\n") +
                entry("谷歌浏览器79", "address = http://h.example/b\n"),
            "line 4: slot 谷歌浏览器79 is named twice");
        row("hash one digit short",
            entry("谷歌浏览器79", "address = http://h.example/a\nsha256 = " + Hash.substr(1) + "\n"),
            "line 4: sha256 is not 64 hexadecimal digits");
        row("hash not hexadecimal",
            entry("谷歌浏览器79", "address = http://h.example/a\nsha256 = " +
                                      std::string(63, 'a') + "g\n"),
            "sha256 is not 64");
        row("file address", entry("谷歌浏览器79", "address = file:///etc/passwd\n"),
            "line 3: the address is not a web address");
        row("no host", entry("谷歌浏览器79", "address = http:///a.zip\n"), "not a web address");
        row("no address", entry("谷歌浏览器79", "size = 3\n"), "has no address");
        row("negative size", entry("谷歌浏览器79", "address = http://h.example/a\nsize = -1\n"),
            "size is not a number");
        row("unknown key", entry("谷歌浏览器79", "address = http://h.example/a\nrun = x\n"),
            "unknown key run");
        row("value before any slot", "caption = x\n", "before the first [slot]");
        row("oversize", "#" + std::string(CATALOGUE_FEED_LIMIT, 'x') + "\n", "larger than");
    }

    void form()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QString, error);
        const FeedResult r = ParseCatalogueFeed(feed.toStdString());
        if (error.isEmpty()) {
            QVERIFY2(r.feed, r.error.c_str());
            QVERIFY(r.error.empty());
        } else {
            QVERIFY(!r.feed);
            QVERIFY2(QString::fromStdString(r.error).contains(error), r.error.c_str());
        }
    }

    void entriesAreReadAsWritten()
    {
        const std::string text =
            entry("谷歌浏览器79", "address = http://h.example/a b.zip\nsha256 = " +
                                      std::string(64, 'C') + "\nsize = 12\n") +
            "[ps]\ncaption = 图像\naddress = https://h.example/PS.zip\n";
        const FeedResult r = ParseCatalogueFeed(text);
        QVERIFY(r.feed);
        QCOMPARE(r.feed->entries.size(), std::size_t(2));
        QCOMPARE(r.feed->entries[0], (FeedEntry{"谷歌浏览器79", "画图工具", "http://h.example/a b.zip",
                                                std::string(64, 'c'), 12}));
        QCOMPARE(r.feed->entries[1],
                 (FeedEntry{"ps", "图像", "https://h.example/PS.zip", "", -1}));
    }

    void signature_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed with the key") << 0 << true;
        QTest::newRow("no signature") << 1 << false;
        QTest::newRow("signed with another key") << 2 << false;
        QTest::newRow("feed changed after signing") << 3 << false;
        QTest::newRow("signature not base64") << 4 << false;
    }

    void signature()
    {
        QFETCH(int, variant);
        QFETCH(bool, accepted);
        const std::string seed = NewSigningSeed();
        const std::string key = *PublicKeyOfSeed(seed);
        std::string text = entry("谷歌浏览器79", "address = http://h.example/a.zip\n");
        std::string sig = *SignUpdate(text, seed);
        switch (variant) {
        case 1: sig.clear(); break;
        case 2: sig = *SignUpdate(text, NewSigningSeed()); break;
        case 3: text.replace(text.find("a.zip"), 5, "b.zip"); break;
        case 4: sig = "not a signature"; break;
        }
        const FeedResult r = VerifyCatalogueFeed(text, sig, key);
        QCOMPARE(bool(r.feed), accepted);
        QCOMPARE(r.error.empty(), accepted);
    }
};

KIVO_TEST_MAIN(TestCatalogueFeed)
#include "tst_cataloguefeed.moc"
