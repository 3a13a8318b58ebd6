// The name a download is saved under, from whatever the server suggested.

#include "platform/filename.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestDownloadName final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneCleanNameInTheFolder_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("addressPath");
        QTest::addColumn<QString>("expected");
        const QString office = u"/wps/Microsoft Office 2019.zip"_s;
        QTest::newRow("plain") << u"Microsoft Office 2019.zip"_s << office
                               << u"Microsoft Office 2019.zip"_s;
        QTest::newRow("absolute path") << u"/tmp/x/evil.conf"_s << office << u"evil.conf"_s;
        QTest::newRow("../ chain") << u"../../../../tmp/x.txt"_s << office << u"x.txt"_s;
        QTest::newRow("..") << u".."_s << office << u"Microsoft Office 2019.zip"_s;
        QTest::newRow("/") << u"/"_s << office << u"Microsoft Office 2019.zip"_s;
        QTest::newRow("backslashes") << u"..\\..\\Windows\\win.ini"_s << office << u"win.ini"_s;
        QTest::newRow("leading dot") << u".bashrc"_s << office << u"bashrc"_s;
        QTest::newRow("trailing dots and blanks") << u"setup.exe. . "_s << office << u"setup.exe"_s;
        QTest::newRow("control characters") << u"a\u0001b\nc\u007f.zip"_s << office << u"abc.zip"_s;
        QTest::newRow("characters Windows forbids")
            << u"a<b>:c\"d|e?f*.zip"_s << office << u"a_b__c_d_e_f_.zip"_s;
        QTest::newRow("CON") << u"CON"_s << office << u"_CON"_s;
        QTest::newRow("nul.txt, any case") << u"nul.txt"_s << office << u"_nul.txt"_s;
        QTest::newRow("COM1.zip") << u"COM1.zip"_s << office << u"_COM1.zip"_s;
        QTest::newRow("LPT9") << u"LPT9"_s << office << u"_LPT9"_s;
        QTest::newRow("CONFIG.SYS is no device") << u"CONFIG.SYS"_s << office << u"CONFIG.SYS"_s;
        QTest::newRow("COM10 is no device") << u"COM10.txt"_s << office << u"COM10.txt"_s;
        QTest::newRow("empty: the address's name") << QString() << u"/cy/【10】谷歌.exe"_s
                                                   << u"【10】谷歌.exe"_s;
        QTest::newRow("empty, address a folder") << QString() << u"/"_s << u"download"_s;
        QTest::newRow("empty, address of dots") << u"..."_s << u"/a/.."_s << u"download"_s;
        QTest::newRow("Chinese") << u"64位谷歌浏览器_纯净版.exe"_s << office
                                 << u"64位谷歌浏览器_纯净版.exe"_s;
    }

    void oneCleanNameInTheFolder()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, addressPath);
        QFETCH(QString, expected);
        const std::string name = SafeDownloadName(suggested.toStdString(), addressPath.toStdString());
        QCOMPARE(QString::fromStdString(name), expected);
    }

    void longNamesAreShortenedKeepingTheExtension_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("extension");
        QTest::newRow("255 bytes stays") << QString(251, u'a') + u".zip"_s << u".zip"_s;
        QTest::newRow("300 bytes") << QString(296, u'b') + u".zip"_s << u".zip"_s;
        QTest::newRow("90 Chinese characters") << QString(90, QChar(0x4e2d)) + u".exe"_s
                                               << u".exe"_s;
        QTest::newRow("no extension") << QString(400, u'c') << QString();
    }

    void longNamesAreShortenedKeepingTheExtension()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, extension);
        const std::string name = SafeDownloadName(suggested.toStdString());
        QVERIFY(name.size() <= MAX_FILE_NAME_BYTES);
        const QString back = QString::fromStdString(name);
        // Whole characters only: the bytes are still valid UTF-8.
        QCOMPARE(back.toStdString(), name);
        QVERIFY(!back.contains(QChar::ReplacementCharacter));
        QVERIFY(back.endsWith(extension));
        QVERIFY(suggested.startsWith(back.chopped(extension.size())));
        if (suggested.toUtf8().size() <= qsizetype(MAX_FILE_NAME_BYTES))
            QCOMPARE(back, suggested);
        else
            QVERIFY(name.size() > MAX_FILE_NAME_BYTES - 3); // shortened no more than needed
    }
};

QTEST_APPLESS_MAIN(TestDownloadName)
#include "tst_downloadname.moc"
