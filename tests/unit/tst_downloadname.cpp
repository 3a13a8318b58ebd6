// The name a download is saved under, from whatever the server suggested.

#include "config/textrules.h"
#include "web/filename.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Checks, row by row, how a suggested name and an address path become one plain file name, how a
// Content-Disposition header yields that suggestion, and which byte strings count as UTF-8. Each
// slot ending in _data fills a table, and Qt Test runs the slot of the same name once per row,
// fetching the columns by the names given there. The functions under test take std::string, so the
// rows are converted to UTF-8 on the way in and back to QString for comparison. No state is shared
// between slots, so their order does not matter.
class TestDownloadName final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneCleanNameInTheFolder_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("addressPath");
        QTest::addColumn<QString>("expected");
        // The fallback address for most rows. A row that expects this path's last part shows that
        // nothing usable was left of the suggestion, as with ".." and "/".
        const QString office = u"/wps/Microsoft Office 2019.zip"_s;
        QTest::newRow("plain") << u"Microsoft Office 2019.zip"_s << office
                               << u"Microsoft Office 2019.zip"_s;
        QTest::newRow("absolute path") << u"/tmp/x/evil.conf"_s << office << u"evil.conf"_s;
        QTest::newRow("../ chain") << u"../../../../tmp/x.txt"_s << office << u"x.txt"_s;
        QTest::newRow("..") << u".."_s << office << u"Microsoft Office 2019.zip"_s;
        QTest::newRow("/") << u"/"_s << office << u"Microsoft Office 2019.zip"_s;
        // Backslashes separate folders here just as slashes do, so only the part after the last
        // one remains.
        QTest::newRow("backslashes") << u"..\\..\\Windows\\win.ini"_s << office << u"win.ini"_s;
        QTest::newRow("leading dot") << u".bashrc"_s << office << u"bashrc"_s;
        // Dots and blanks are stripped from the end in any mix, until a character that may stay:
        // "setup.exe. . " becomes "setup.exe".
        QTest::newRow("trailing dots and blanks") << u"setup.exe. . "_s << office << u"setup.exe"_s;
        QTest::newRow("control characters") << u"a\u0001b\nc\u007f.zip"_s << office << u"abc.zip"_s;
        // Forbidden characters are replaced one for one, not dropped as control characters are:
        // ">:" gives two underscores.
        QTest::newRow("characters Windows forbids")
            << u"a<b>:c\"d|e?f*.zip"_s << office << u"a_b__c_d_e_f_.zip"_s;
        QTest::newRow("CON") << u"CON"_s << office << u"_CON"_s;
        QTest::newRow("nul.txt, any case") << u"nul.txt"_s << office << u"_nul.txt"_s;
        QTest::newRow("COM1.zip") << u"COM1.zip"_s << office << u"_COM1.zip"_s;
        QTest::newRow("LPT9") << u"LPT9"_s << office << u"_LPT9"_s;
        // The whole part before the dot has to match a device name. "CONFIG" merely begins with
        // "CON", and in the next row "COM10" has one digit too many.
        QTest::newRow("CONFIG.SYS is no device") << u"CONFIG.SYS"_s << office << u"CONFIG.SYS"_s;
        QTest::newRow("COM10 is no device") << u"COM10.txt"_s << office << u"COM10.txt"_s;
        // What a reader does not see makes the name shown differ from the one saved.
        QTest::newRow("right-to-left override")
            << u"a\u202Egpj.exe"_s << office << u"agpj.exe"_s;
        QTest::newRow("zero-width characters and a soft hyphen")
            << u"se\u200Btu\u00ADp\u2066.exe\uFEFF"_s << office << u"setup.exe"_s;
        QTest::newRow("C1 controls") << u"a\u0085b\u009B.zip"_s << office << u"ab.zip"_s;
        QTest::newRow("line separator") << u"a\u2028b.zip"_s << office << u"ab.zip"_s;
        // Devices Windows opens whatever the extension; the rule runs on
        // the final, shortened name.
        QTest::newRow("CON after shortening")
            << u"CON"_s + QString(300, u' ') + u"x.zip"_s << office << u"_CON.zip"_s;
        QTest::newRow("CONIN$") << u"CONIN$.txt"_s << office << u"_CONIN$.txt"_s;
        QTest::newRow("conout$") << u"conout$"_s << office << u"_conout$"_s;
        QTest::newRow("COM0") << u"COM0.zip"_s << office << u"_COM0.zip"_s;
        QTest::newRow("LPT0") << u"lpt0"_s << office << u"_lpt0"_s;
        QTest::newRow("COM with a superscript digit")
            << u"COM\u00B9.zip"_s << office << u"_COM\u00B9.zip"_s;
        QTest::newRow("LPT with a superscript digit")
            << u"LPT\u00B3"_s << office << u"_LPT\u00B3"_s;
        // The device name is looked for before the first dot with trailing blanks ignored, so "AUX
        // " matches. The blank itself stays in the result.
        QTest::newRow("device name before blanks and dots")
            << u"AUX .tar.gz"_s << office << u"_AUX .tar.gz"_s;
        QTest::newRow("empty: the address's name") << QString() << u"/cy/【10】谷歌.exe"_s
                                                   << u"【10】谷歌.exe"_s;
        QTest::newRow("empty, address a folder") << QString() << u"/"_s << u"download"_s;
        // Both sources reduce to nothing here, so the fixed name "download" is the last resort.
        QTest::newRow("empty, address of dots") << u"..."_s << u"/a/.."_s << u"download"_s;
        QTest::newRow("Chinese") << u"64位谷歌浏览器_纯净版.exe"_s << office
                                 << u"64位谷歌浏览器_纯净版.exe"_s;
    }

    void oneCleanNameInTheFolder()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, addressPath);
        QFETCH(QString, expected);
        const std::string name = safeDownloadName(suggested.toStdString(), addressPath.toStdString());
        QCOMPARE(QString::fromStdString(name), expected);
    }

    void longNamesAreShortenedKeepingTheExtension_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("extension");
        QTest::newRow("255 bytes stays") << QString(251, u'a') + u".zip"_s << u".zip"_s;
        QTest::newRow("300 bytes") << QString(296, u'b') + u".zip"_s << u".zip"_s;
        // Each of these characters takes three bytes, so the name has 90 * 3 + 4 = 274 bytes. With
        // a limit of 255, 251 bytes remain before the extension, which hold 83 whole characters:
        // 249 + 4 = 253 bytes.
        QTest::newRow("90 Chinese characters") << QString(90, QChar(0x4e2d)) + u".exe"_s
                                               << u".exe"_s;
        QTest::newRow("no extension") << QString(400, u'c') << QString();
    }

    void longNamesAreShortenedKeepingTheExtension()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, extension);
        const std::string name = safeDownloadName(suggested.toStdString());
        QVERIFY(name.size() <= MAX_FILE_NAME_BYTES);
        const QString back = QString::fromStdString(name);
        // Whole characters only: the bytes are still valid UTF-8.
        QCOMPARE(back.toStdString(), name);
        // A character cut in half would decode to the replacement character.
        QVERIFY(!back.contains(QChar::ReplacementCharacter));
        QVERIFY(back.endsWith(extension));
        // What precedes the extension must be an unchanged beginning of the suggestion, so the cut
        // falls just before the extension.
        QVERIFY(suggested.startsWith(back.chopped(extension.size())));
        // The length is counted in UTF-8 bytes, since QString::size() would give only 94 for the
        // Chinese row. The bound below allows for a three-byte character that does not fit, which
        // leaves at most two bytes unused.
        if (suggested.toUtf8().size() <= qsizetype(MAX_FILE_NAME_BYTES))
            QCOMPARE(back, suggested);
        else
            QVERIFY(name.size() > MAX_FILE_NAME_BYTES - 3); // shortened no more than needed
    }

    // What a server's Content-Disposition asks, read as browsers read it.
    void contentDisposition_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("attachment");
        QTest::addColumn<QString>("name");
        QTest::newRow("quoted") << QByteArray(R"(attachment; filename="PS 2023.zip")") << true
                                << u"PS 2023.zip"_s;
        QTest::newRow("token, any case") << QByteArray("Attachment; FILENAME=setup.exe") << true
                                         << u"setup.exe"_s;
        QTest::newRow("inline") << QByteArray(R"(inline; filename="a.pdf")") << false
                                << u"a.pdf"_s;
        // An absent name comes back empty, which is the input that makes safeDownloadName turn to
        // the address.
        QTest::newRow("no name") << QByteArray("attachment") << true << QString();
        // A semicolon inside quotes does not end the parameter, and a backslash stands for the
        // character after it.
        QTest::newRow("escapes and ; in quotes")
            << QByteArray(R"(attachment; filename="a \"b\"; c.zip"; size=3)") << true
            << u"a \"b\"; c.zip"_s;
        QTest::newRow("filename* wins, in either order")
            << QByteArray("attachment; filename*=UTF-8''%E4%B8%AD%E6%96%87.zip; "
                          "filename=\"fallback.zip\"")
            << true << u"中文.zip"_s;
        // %E9 is one Latin-1 byte for "é" and is converted, so the result holds the two UTF-8
        // bytes C3 A9.
        QTest::newRow("filename* in Latin-1")
            << QByteArray("attachment; filename*=iso-8859-1'en'caf%E9.txt") << true
            << u"café.txt"_s;
        QTest::newRow("filename* of an unknown character set: the plain name")
            << QByteArray("attachment; filename*=GBK''%D6%D0.zip; filename=\"plain.zip\"") << true
            << u"plain.zip"_s;
        // FF and FE never occur in UTF-8, so the decoded filename* is rejected as a whole and the
        // plain parameter is used.
        QTest::newRow("filename* not UTF-8: the plain name")
            << QByteArray("attachment; filename*=UTF-8''%FF%FE.zip; filename=p.zip") << true
            << u"p.zip"_s;
        QTest::newRow("raw UTF-8 bytes")
            << QByteArray("attachment; filename=\"\xE8\xBD\xAF.exe\"") << true << u"软.exe"_s;
        QTest::newRow("percent-encoded UTF-8, as many servers send")
            << QByteArray("attachment; filename=\"%E8%BD%AF%E4%BB%B6.zip\"") << true
            << u"软件.zip"_s;
        // Unlike the row above, the escape here stands for an ASCII character, and the text is
        // left as sent.
        QTest::newRow("a literal %20 stays")
            << QByteArray("attachment; filename=\"a%20b.zip\"") << true << u"a%20b.zip"_s;
        // E9 opens a three-byte sequence in UTF-8, but a dot follows, so the bytes are not UTF-8
        // and are read as Latin-1. In the literal, the dot also ends the hex escape; a hex digit
        // there would be taken into it.
        QTest::newRow("Latin-1 bytes")
            << QByteArray("attachment; filename=\"caf\xE9.txt\"") << true << u"café.txt"_s;
        QTest::newRow("unterminated quote")
            << QByteArray("attachment; filename=\"abc") << true << u"abc"_s;
    }

    void contentDisposition()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, attachment);
        QFETCH(QString, name);
        const ContentDisposition d = parseContentDisposition(header.toStdString());
        QCOMPARE(d.attachment, attachment);
        QCOMPARE(QString::fromStdString(d.fileName), name);
        // Holds for each row, whatever character set the header used.
        QVERIFY(isValidUtf8(d.fileName));
    }

    void utf8Validity_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ASCII") << QByteArray("abc") << true;
        QTest::newRow("Chinese") << QByteArray("\xE4\xB8\xAD") << true;
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
        QTest::newRow("cut short") << QByteArray("\xE4\xB8") << false;
        // These two bytes carry the value 2F, a slash, which must be written as one byte. The next
        // row spreads the same value over three.
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("overlong, three bytes") << QByteArray("\xE0\x80\xAF") << false;
        // Decodes to U+D800, half of a UTF-16 pair and not a character of its own.
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        // Decodes to U+110000, the first value past the end of Unicode.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("stray continuation") << QByteArray("a\x80") << false;
    }

    void utf8Validity()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(isValidUtf8(bytes.toStdString()), valid);
    }
};

// Creates no application object, as no test here needs an event loop. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestDownloadName)
#include "tst_downloadname.moc"
