// The catalogue feed: its header, its form and text rules, and its signature
// under the update key in the feed's own role.

#include "catalogue/cataloguefeed.h"
#include "testmain.h"
#include "update/updatelogic.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A well-formed sha256 value of 64 hexadecimal digits. Rows derive bad ones from it by cutting a
// digit, and no test compares it with real content.
const std::string Hash(64, 'a');
const std::string Header = "role = kivo-catalogue-feed\nsequence = 7\n"
                           "expires = 2030-01-01T00:00:00Z\n";

// Writes the slot name and the caption; the caller's body must end its own lines. Leaving the
// address to the body lets rows omit it or add keys around it.
std::string entry(const std::string& slot, const std::string& body)
{
    return "[" + slot + "]\ncaption = 画图工具\n" + body;
}

// A slot with the given caption (and a good address), after the header.
std::string captioned(const std::string& caption)
{
    return Header + "[谷歌浏览器79]\ncaption = " + caption + "\naddress = http://h.example/a\n";
}

// A slot with the given address, after the header.
std::string addressed(const std::string& address)
{
    return Header + entry("谷歌浏览器79", "address = " + address + "\n");
}

// A header with these three values.
std::string header(const std::string& role, const std::string& sequence,
                   const std::string& expires)
{
    return "role = " + role + "\nsequence = " + sequence + "\nexpires = " + expires + "\n";
}

// By hand: QString::fromUcs4 would take a leading U+FEFF for a byte order mark.
std::string utf8(char32_t c)
{
    // The length follows from the size of the code point. U+0085 becomes C2 85, U+200B becomes E2
    // 80 8B and U+E0041 becomes F3 A0 81 81. Surrogates would come out as three bytes that are not
    // valid UTF-8, so the sweep over all characters skips them before calling this.
    std::string out;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xc0 | (c >> 6));
        out += char(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += char(0xe0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    } else {
        out += char(0xf0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3f));
        out += char(0x80 | ((c >> 6) & 0x3f));
        out += char(0x80 | (c & 0x3f));
    }
    return out;
}

} // namespace

// Most tests go through parseCatalogueFeed, which judges the text alone; signature() goes through
// verifyCatalogueFeed, which also needs a signature and a key. Expiry is a separate question with
// the time passed in, so a feed dated in the past still parses.
class TestCatalogueFeed final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The error column holds a part of the message, not always the whole of it. Rows that begin
    // with a line number also fix where the error is reported, and this is checked against the
    // number in the result.
    void form_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("error"); // empty: accepted
        const auto row = [](const char* name, const std::string& feed, const char* error) {
            QTest::newRow(name) << QByteArray::fromStdString(feed) << QString::fromUtf8(error);
        };
        const std::string slot = entry("谷歌浏览器79", "address = http://h.example/a.zip\n");

        // The header.
        row("comments before and between the header lines",
            "# feed\n\nrole = kivo-catalogue-feed\n; next\nsequence = 0\n"
            "expires = 2030-01-01T00:00:00Z\n\n" + slot,
            "");
        // The mark may stand only before the first line, where editors put it; without skipping it
        // the first key would not read as role.
        row("byte order mark, then the header", "\xEF\xBB\xBF" + Header + slot, "");
        // 9007199254740992 is 2 to the power of 53 and the last value accepted. The refused list
        // below has the number after it.
        row("highest sequence", header("kivo-catalogue-feed", "9007199254740992",
                                       "2030-01-01T00:00:00Z") + slot, "");
        row("leap day", header("kivo-catalogue-feed", "1", "2024-02-29T23:59:59Z") + slot, "");
        // A slot name ends the search for the header, so the error points at the line of the slot,
        // not at the end of the text.
        row("no header", slot, "line 1: the header lacks role");
        // An empty text has no line to point at, so the message carries no number and the reported
        // line must be 0.
        row("nothing at all", "", "the header lacks role");
        row("only comments", "# nothing yet\n", "the header lacks role");
        row("header without expires", "role = kivo-catalogue-feed\nsequence = 1\n" + slot,
            "line 3: the header lacks expires");
        row("header after the first slot", slot + Header, "line 1: the header lacks role");
        // The header keys have a fixed order, and the first one out of place is reported together
        // with the key that was expected there.
        row("sequence before role",
            "sequence = 1\nrole = kivo-catalogue-feed\nexpires = 2030-01-01T00:00:00Z\n" + slot,
            "line 1: expected role = ..., found sequence");
        row("another key inside the header",
            "role = kivo-catalogue-feed\nversion = 2\nsequence = 1\n"
            "expires = 2030-01-01T00:00:00Z\n" + slot,
            "line 2: expected sequence = ..., found version");
        row("role twice", "role = kivo-catalogue-feed\n" + Header + slot,
            "line 2: expected sequence = ..., found role");
        row("a header key again after the header", Header + "sequence = 8\n" + slot,
            "line 4: sequence is given twice");
        row("another key after the header", Header + "signer = me\n" + slot,
            "line 4: a value before the first [slot]");
        row("header line without =", "role kivo-catalogue-feed\n", "line 1: expected key = value");
        row("role of a release", header("kivo-release", "1", "2030-01-01T00:00:00Z") + slot,
            "line 1: the role is not kivo-catalogue-feed");
        // The role is compared letter by letter, and this row and the next need no slot because
        // the header is refused first.
        row("role in other letters", header("Kivo-Catalogue-Feed", "1", "2030-01-01T00:00:00Z"),
            "the role is not");
        row("empty role", header("", "1", "2030-01-01T00:00:00Z"), "the role is not");
        // Only plain decimal digits count as a whole number, so signs, fractions, exponents and
        // hexadecimal are refused. 18446744073709551617 is 2 to the power of 64 plus 1 and would
        // wrap round to 1 in a 64-bit integer if overflow went unnoticed.
        for (const char* sequence : {"", "-1", "+1", "1.5", "0x10", "1e3", "1 2",
                                     "9007199254740993", "18446744073709551617"}) {
            QTest::addRow("sequence \"%s\"", sequence)
                << QByteArray::fromStdString(
                       header("kivo-catalogue-feed", sequence, "2030-01-01T00:00:00Z") + slot)
                << u"line 2: sequence is not a whole number"_s;
        }
        // One form only is accepted, with two-digit fields, a capital T and a capital Z. The
        // values must exist in the calendar too: 2023 has no 29 February, April has no 31st, and
        // neither hour 24 nor second 60 is allowed.
        for (const char* expires :
             {"", "2030-01-01", "2030-01-01T00:00:00", "2030-01-01 00:00:00Z",
              "2030-01-01T00:00:00+08:00", "2030-1-1T00:00:00Z", "2030-13-01T00:00:00Z",
              "2030-00-10T00:00:00Z", "2023-02-29T00:00:00Z", "2030-04-31T00:00:00Z",
              "2030-01-01T24:00:00Z", "2030-01-01T00:60:00Z", "2030-01-01T00:00:60Z",
              "2030-01-01t00:00:00z", "1767225600"}) {
            QTest::addRow("expires \"%s\"", expires)
                << QByteArray::fromStdString(header("kivo-catalogue-feed", "1", expires) + slot)
                << u"line 3: expires is not a UTC time"_s;
        }

        // The text: valid UTF-8 anywhere, even in a comment.
        row("invalid byte in a comment", Header + "# \xff\n" + slot, "line 4: not valid UTF-8");
        // C0 AF and the E0 80 AF of the next row would both decode to 2F, the slash. UTF-8 allows
        // only the shortest form, so a lenient decoder would let two spellings of one character
        // through.
        row("overlong slash", Header + "# \xC0\xAF\n" + slot, "line 4: not valid UTF-8");
        row("overlong three bytes", Header + slot + "# \xE0\x80\xAF\n",
            "line 7: not valid UTF-8");
        // ED A0 80 would decode to U+D800, half of a UTF-16 pair and not a character of its own.
        row("surrogate", captioned("a\xED\xA0\x80"), "line 5: not valid UTF-8");
        // F4 90 80 80 would decode to U+110000, one past the last code point.
        row("above U+10FFFF", captioned("a\xF4\x90\x80\x80"), "not valid UTF-8");
        row("lone continuation byte", captioned("a\x80"), "not valid UTF-8");
        // The text stops after two bytes of a three-byte character, so the check must not read on
        // beyond the end.
        row("cut short at the end", captioned("ok") + "# \xE7\x94", "not valid UTF-8");
        // E9 announces a three-byte character, but the line end follows at once.
        row("Latin-1 caption", captioned("caf\xE9"), "not valid UTF-8");

        // Captions: what is shown is what is written.
        row("Chinese, Latin, digits and signs", captioned("画图 Paint 2.0 (x64) ☆"), "");
        // Four-byte characters are allowed; this one is U+1F527, a visible symbol.
        row("emoji", captioned("工具 \xF0\x9F\x94\xA7"), "");
        // These characters show nothing themselves or change how their neighbours are shown, so
        // two captions could look alike and differ. They stand between two words in the row, where
        // trimming the ends of the value would not remove them.
        for (const auto& [name, c] : std::initializer_list<std::pair<const char*, char32_t>>{
                 {"tab", 0x09},
                 {"delete", 0x7f},
                 {"next line (C1)", 0x85},
                 {"soft hyphen", 0xad},
                 {"Arabic letter mark", 0x61c},
                 {"zero width space", 0x200b},
                 {"zero width joiner", 0x200d},
                 {"left-to-right mark", 0x200e},
                 {"right-to-left mark", 0x200f},
                 {"line separator", 0x2028},
                 {"paragraph separator", 0x2029},
                 {"left-to-right embedding", 0x202a},
                 {"right-to-left override", 0x202e},
                 {"left-to-right isolate", 0x2066},
                 {"pop directional isolate", 0x2069},
                 {"word joiner", 0x2060},
                 {"invisible separator", 0x2063},
                 {"zero width no-break space", 0xfeff},
                 {"interlinear annotation", 0xfff9},
                 {"tag letter", 0xe0041},
             }) {
            QTest::addRow("caption with %s", name)
                << QByteArray::fromStdString(captioned("画图" + utf8(c) + "工具"))
                << u"line 5: the caption is empty, too long or holds control, format or "
                   "separator characters"_s;
        }
        // One past the limit. The letter x is one byte and one character alike, so the row holds
        // whichever of the two the limit counts.
        row("caption too long", captioned(std::string(CATALOGUE_CAPTION_LIMIT + 1, 'x')),
            "caption is empty, too long");
        row("empty caption", captioned(""), "caption is empty, too long");

        // Addresses.
        row("address with port, blank and Chinese", addressed("http://h.example:8080/a b/工具.zip"),
            "");
        // The colons inside the brackets belong to the host; only the one after the closing
        // bracket starts the port.
        row("address at an IPv6 host", addressed("http://[::1]:8080/a.zip"), "");
        row("file address", addressed("file:///etc/passwd"),
            "line 6: the address is not a web address");
        row("no host", addressed("http:///a.zip"), "not a web address");
        // Removing the port leaves an empty host, so it is not enough to look for text between the
        // slashes.
        row("port but no host", addressed("http://:80/a.zip"), "not a web address");
        row("empty IPv6 host", addressed("http://[]:80/a.zip"), "not a web address");
        row("empty port", addressed("http://h.example:/a.zip"), "not a web address");
        // Ports are 16-bit numbers, so 65535 is the highest and this is the first one beyond it.
        row("port out of range", addressed("http://h.example:65536/a.zip"), "not a web address");
        row("port not a number", addressed("http://h.example:8o/a.zip"), "not a web address");
        row("user in the address", addressed("http://me@h.example/a.zip"), "not a web address");
        // The override makes the rest run from right to left on screen, so "piz.exe" would be
        // shown as "exe.zip" and a program would look like an archive.
        row("override in the file name", addressed("http://h.example/a" + utf8(0x202e) + "piz.exe"),
            "not a web address");

        // The entries.
        row("two entries, comments, CRLF",
            "# feed\r\nrole = kivo-catalogue-feed\r\nsequence = 3\r\n"
            "expires = 2030-01-01T00:00:00Z\r\n\r\n" +
                entry("谷歌浏览器79", "address = http://h.example/a b.zip\r\nsha256 = " + Hash +
                                          "\r\nsize = 12\r\n") +
                "\n; other\n" + entry("ps", "address = https://h.example/PS.zip\n"),
            "");
        // A feed without entries is valid, so a result with no slots must not be treated as a
        // failed parse.
        row("header only: an empty feed", Header, "");
        // Slot names are checked against the built-in catalogue, so a feed can fill a known button
        // but not add one.
        row("unknown slot", Header + entry("谷歌浏览器999", "address = http://h.example/a.zip\n"),
            "line 4: no slot named 谷歌浏览器999");
        // The button exists but opens a page in the browser, and a feed may only address slots
        // that download.
        row("slot that is not a download",
            Header + entry("微信放撤回多开", "address = http://h.example/\n"), "is not a download");
        row("slot named twice",
            Header + entry("谷歌浏览器79", "address = http://h.example/a\n") +
                entry("谷歌浏览器79", "address = http://h.example/b\n"),
            "line 7: slot 谷歌浏览器79 is named twice");
        row("hash one digit short",
            Header + entry("谷歌浏览器79",
                           "address = http://h.example/a\nsha256 = " + Hash.substr(1) + "\n"),
            "line 7: sha256 is not 64 hexadecimal digits");
        row("hash not hexadecimal",
            Header + entry("谷歌浏览器79", "address = http://h.example/a\nsha256 = " +
                                               std::string(63, 'a') + "g\n"),
            "sha256 is not 64");
        // Whether a hash is present is known only when the entry is complete. This row ends it
        // with the end of the text and the next one with another slot, so both ways of closing an
        // entry are covered.
        row("size without sha256",
            Header + entry("谷歌浏览器79", "address = http://h.example/a\nsize = 12\n"),
            "slot 谷歌浏览器79 has a size but no sha256");
        row("size without sha256, followed by another slot",
            Header + entry("谷歌浏览器79", "address = http://h.example/a\nsize = 12\n") +
                entry("ps", "address = http://h.example/b\n"),
            "has a size but no sha256");
        row("no address", Header + entry("谷歌浏览器79", "sha256 = " + Hash + "\n"),
            "has no address");
        // -1 is what FeedEntry holds when no size is given, so a written -1 must not pass for a
        // missing size.
        row("negative size",
            Header + entry("谷歌浏览器79",
                           "address = http://h.example/a\nsha256 = " + Hash + "\nsize = -1\n"),
            "size is not a number");
        // Mirrors: other hosts of the same bytes, only where a hash checks them.
        const auto mirrored = [](int n, const std::string& hash, const std::string& address) {
            // The hash argument is a whole line or empty, so one helper serves rows with and
            // without it. The running number is appended to the address, giving .../a0, .../a1 and
            // so on, which keeps the mirrors distinct.
            std::string body = "address = http://h.example/a\n" + hash;
            for (int i = 0; i < n; ++i)
                body += "mirror = " + address + std::to_string(i) + "\n";
            return Header + entry("谷歌浏览器79", body);
        };
        const std::string hashLine = "sha256 = " + Hash + "\n";
        row("four mirrors beside a hash", mirrored(4, hashLine, "https://m.example/a"), "");
        row("five mirrors", mirrored(5, hashLine, "https://m.example/a"),
            "line 12: more than 4 mirrors");
        row("a mirror without a hash", mirrored(1, "", "https://m.example/a"),
            "has a mirror but no sha256");
        row("a mirror that is no web address", mirrored(1, hashLine, "file:///etc/a"),
            "line 8: the mirror is not a web address");
        row("unknown key", Header + entry("谷歌浏览器79", "address = http://h.example/a\nrun = x\n"),
            "unknown key run");
        // The filler alone is as long as the limit, and the header in front puts the text over it.
        // It is a comment, so nothing but the size can be the reason for the refusal.
        row("oversize", Header + "#" + std::string(CATALOGUE_FEED_LIMIT, 'x') + "\n",
            "larger than");
    }

    void form()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QString, error);
        const FeedResult r = parseCatalogueFeed(feed.toStdString());
        // A result is either a feed with an empty error or an error without a feed, and both
        // halves are checked in both cases.
        if (error.isEmpty()) {
            QVERIFY2(r.feed, r.error.c_str());
            QVERIFY(r.error.empty());
        } else {
            QVERIFY(!r.feed);
            QVERIFY2(QString::fromStdString(r.error).contains(error), r.error.c_str());
            // The line named in the text is the line reported.
            if (r.error.rfind("line ", 0) == 0)
                QCOMPARE(r.error.substr(0, r.error.find(':')), "line " + std::to_string(r.line));
            else
                QCOMPARE(r.line, std::size_t(0));
        }
    }

    // Every code point Unicode calls a control, format or separator
    // character is refused in a caption, and nothing else that Unicode has
    // assigned (Qt's tables are the reference; a code point they do not know
    // yet is left out either way).
    void captionCharactersFollowUnicode()
    {
        // Gathers the mismatches instead of stopping at the first, since a wrong range in the
        // parser would usually affect many neighbours. The failure message shows the first 20.
        QStringList wrong;
        for (char32_t c = 0; c <= 0x10ffff; ++c) {
            if (c >= 0xd800 && c <= 0xdfff)
                continue; // not characters: no UTF-8 form
            const QChar::Category category = QChar::category(c);
            if (category == QChar::Other_NotAssigned || c == '\n' || c == '\r')
                continue; // a line end ends the caption
            // Ordinary space separators are not in this group, so blanks of different widths have
            // to be accepted, as do private-use characters.
            const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format
                || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
            // The character sits between two letters, so the caption is never empty and the
            // character is never at its edge. A refusal can then only be due to the character
            // itself.
            const bool refused = !parseCatalogueFeed(captioned("a" + utf8(c) + "b")).feed;
            if (refused != hidden)
                wrong << u"U+%1"_s.arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(u' ')));
    }

    void entriesAndHeaderAreReadAsWritten()
    {
        const std::string text =
            "role = kivo-catalogue-feed\nsequence = 1767225600\nexpires = 2026-01-31T00:00:00Z\n" +
            entry("谷歌浏览器79", "address = http://h.example/a b.zip\nsha256 = " +
                                      std::string(64, 'C') + "\nmirror = https://m.example/b\n"
                                      "size = 12\nmirror = http://n.example/c\n") +
            "[ps]\ncaption = 图像\naddress = https://h.example/PS.zip\n";
        // The hash is written in capitals and must come back in small letters, while the two
        // mirrors keep their order although the size stands between them.
        const FeedResult r = parseCatalogueFeed(text);
        QVERIFY2(r.feed, r.error.c_str());
        QCOMPARE(r.feed->sequence, std::uint64_t(1767225600));
        QCOMPARE(r.feed->expiresUnix, std::int64_t(1769817600));
        QCOMPARE(r.feed->entries.size(), std::size_t(2));
        QCOMPARE(r.feed->entries[0],
                 (FeedEntry{"谷歌浏览器79", "画图工具", "http://h.example/a b.zip",
                            std::string(64, 'c'), 12,
                            {"https://m.example/b", "http://n.example/c"}}));
        // What an entry leaves out shows as an empty hash, a size of -1 and no mirrors.
        QCOMPARE(r.feed->entries[1],
                 (FeedEntry{"ps", "图像", "https://h.example/PS.zip", "", -1, {}}));
    }

    // Seconds count from 1970 and are negative before it. The last two rows are the ends of what a
    // four-digit year can express, and 2000 is a leap year although 1900 was not.
    void feedTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("epoch") << u"1970-01-01T00:00:00Z"_s << qint64(0);
        QTest::newRow("just before the epoch") << u"1969-12-31T23:59:59Z"_s << qint64(-1);
        QTest::newRow("leap day 2000") << u"2000-02-29T12:34:56Z"_s << qint64(951827696);
        QTest::newRow("a month's end") << u"2026-01-31T00:00:00Z"_s << qint64(1769817600);
        QTest::newRow("first of the form") << u"0000-01-01T00:00:00Z"_s << qint64(-62167219200);
        QTest::newRow("last of the form") << u"9999-12-31T23:59:59Z"_s << qint64(253402300799);
    }

    void feedTime()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        // Runs the same row both ways, so parsing and formatting are held to be exact inverses. A
        // text that fails to parse yields an empty optional and does not match any number.
        QCOMPARE(parseFeedTime(text.toStdString()), std::optional<std::int64_t>(seconds));
        QCOMPARE(QString::fromStdString(formatFeedTime(seconds)), text);
    }

    void expiresAtItsSecond()
    {
        const FeedResult r = parseCatalogueFeed(
            header("kivo-catalogue-feed", "1", "2026-01-31T00:00:00Z"));
        QVERIFY(r.feed);
        // The named second already counts as expired: one second earlier the feed is still good,
        // and at 1769817600 itself it no longer is.
        QVERIFY(!catalogueFeedExpired(*r.feed, 1769817599));
        QVERIFY(catalogueFeedExpired(*r.feed, 1769817600));
        QVERIFY(catalogueFeedExpired(*r.feed, 1769817601));
    }

    // The tool's step: the operator's text keeps everything but an old
    // header, and every kept line can be traced back to the operator's file.
    void headerIsPutInFront()
    {
        // The old text has eight lines: the comment behind a byte order mark, role, sequence, a
        // blank line, expires, then the three lines of the slot. Its header is spread out and ends
        // in CRLF, so finding it takes more than dropping the first three lines.
        const std::string written = "\xEF\xBB\xBF# my feed\r\nrole = kivo-catalogue-feed\r\n"
                                    "sequence = 3\r\n\r\nexpires = 2020-01-01T00:00:00Z\r\n" +
                                    entry("谷歌浏览器79", "address = http://h.example/a\n");
        std::vector<std::size_t> lines;
        const std::string text = withCatalogueFeedHeader(written, 9, 1769817600, &lines);
        // The mark is gone, because it would no longer stand at the start of the text. Kept lines
        // retain their own line ends, so CRLF and LF appear side by side.
        QCOMPARE(text, "role = kivo-catalogue-feed\nsequence = 9\n"
                       "expires = 2026-01-31T00:00:00Z\n# my feed\r\n\r\n" +
                           entry("谷歌浏览器79", "address = http://h.example/a\n"));
        QCOMPARE(lines, (std::vector<std::size_t>{0, 0, 0, 1, 4, 6, 7, 8}));
        const FeedResult r = parseCatalogueFeed(text);
        QVERIFY2(r.feed, r.error.c_str());
        QCOMPARE(r.feed->sequence, std::uint64_t(9));
        QCOMPARE(r.feed->expiresUnix, std::int64_t(1769817600));
        // Keys after the first slot are the slot's: kept, and refused there.
        const std::string late = withCatalogueFeedHeader(
            entry("谷歌浏览器79", "address = http://h.example/a\nsequence = 1\n"), 9, 0);
        QVERIFY(late.find("\nsequence = 1\n") != std::string::npos);
        QCOMPARE(parseCatalogueFeed(late).error, std::string("line 7: unknown key sequence"));
    }

    void signature_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed for the feed with the key") << 0 << true;
        QTest::newRow("no signature") << 1 << false;
        QTest::newRow("signed with another key") << 2 << false;
        QTest::newRow("feed changed after signing") << 3 << false;
        QTest::newRow("signature not base64") << 4 << false;
        QTest::newRow("the same text signed as a release") << 5 << false;
        QTest::newRow("a signed release served as the feed") << 6 << false;
    }

    void signature()
    {
        QFETCH(int, variant);
        QFETCH(bool, accepted);
        // A fresh key pair for each row, so no secret has to be kept with the tests. The public
        // key is derived from the seed, as verification needs only that half.
        const std::string seed = newSigningSeed();
        const std::string key = *publicKeyOfSeed(seed);
        std::string text = Header + entry("谷歌浏览器79", "address = http://h.example/a.zip\n");
        std::string sig = *signFor(SignedRole::CatalogueFeed, text, seed);
        // A feed's signature never passes for a release's.
        QVERIFY(!verifySigned(SignedRole::Release, text, sig, key));
        // Variant 0 matches no case and goes on with the untouched text and signature, which shows
        // that the other rows fail because of their change alone.
        switch (variant) {
        case 1: sig.clear(); break;
        case 2: sig = *signFor(SignedRole::CatalogueFeed, text, newSigningSeed()); break;
        // The changed feed is still well formed, with a name of the same length, so only the
        // signature can give it away.
        case 3: text.replace(text.find("a.zip"), 5, "b.zip"); break;
        case 4: sig = "not a signature"; break;
        // Text and key are right here and only the role differs, so the role must be part of what
        // is signed.
        case 5: sig = *signFor(SignedRole::Release, text, seed); break;
        case 6:
            text = "kivo-release 1\nversion = 1.0.2\nsize = 123\nsha256 = " + Hash + "\n";
            // The signature is genuine for this text, but under the release role. The feed check
            // must refuse it although the key matches.
            sig = *signFor(SignedRole::Release, text, seed);
            break;
        }
        const FeedResult r = verifyCatalogueFeed(text, sig, key);
        QCOMPARE(bool(r.feed), accepted);
        // A refusal must always come with a reason and an accepted feed with none.
        QCOMPARE(r.error.empty(), accepted);
    }
};

// Runs the suite inside a QApplication, with the browser engine's environment prepared before it
// and the program's font substitutions after it. The test object and the application are gone
// before the result is handed on as the exit code.
KIVO_TEST_MAIN(TestCatalogueFeed)
#include "tst_cataloguefeed.moc"
