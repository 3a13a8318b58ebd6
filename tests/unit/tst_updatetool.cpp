// kivo-update-tool as the operator runs it.

#include "catalogue/cataloguefeed.h"
#include "update/updatelogic.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestUpdateTool final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_keyFile;

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct Result
    {
        int exitCode;
        QByteArray out;
        QByteArray err;
    };

    Result run(const QStringList& args, const QByteArray& input, const QString& outFile = {})
    {
        QProcess p;
        if (!outFile.isEmpty())
            p.setStandardOutputFile(outFile);
        p.start(QCoreApplication::applicationDirPath() + u"/kivo-update-tool"_s, args);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(10000))
            qFatal("kivo-update-tool did not finish");
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_keyFile = m_dir.filePath(u"transport.key"_s);
        QFile key(m_keyFile);
        QVERIFY(key.open(QIODevice::WriteOnly));
        key.write("KIVOLAUNCHERUPDATE,NOTESKY\n"); // a line break as an editor leaves it
    }

    void encodesAKnownAnswer()
    {
        const Result r = run({u"encode-notes"_s, u"--key-file"_s, m_keyFile}, "Hello");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QByteArray("EFD198F971\n"));
    }

    void encodesChineseAsGbkAndDecodesBack()
    {
        // "修复已知问题，提升稳定性" is enciphered as its GBK bytes.
        const QByteArray notes = u"修复已知问题，提升稳定性"_s.toUtf8();
        const Result enc = run({u"encode-notes"_s, u"--key-file"_s, m_keyFile}, notes);
        QCOMPARE(enc.exitCode, 0);
        QCOMPARE(enc.out, QByteArray("776A4C21CC0512CEEEAC8F1353B53BE71DAE7AC996F94064\n"));
        const Result dec = run({u"decode-notes"_s, u"--key-file"_s, m_keyFile}, enc.out);
        QCOMPARE(dec.exitCode, 0);
        QCOMPARE(dec.out, notes);
    }

    void refusesTextThatGbkCannotHold_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("emoji") << u"更新 😀"_s.toUtf8();
        QTest::newRow("invalid UTF-8") << QByteArray("abc\xff\xfe");
        QTest::newRow("zero byte") << QByteArray("ab\0cd", 5);
    }

    void refusesTextThatGbkCannotHold()
    {
        QFETCH(QByteArray, input);
        const Result r = run({u"encode-notes"_s, u"--key-file"_s, m_keyFile}, input);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    void keygenAndSign()
    {
        const QString secret = m_dir.filePath(u"update.secret"_s);
        const Result key = run({u"keygen"_s, secret}, {});
        QCOMPARE(key.exitCode, 0);
        QCOMPARE(key.out.trimmed().size(), 64); // the public key, in hex
        QCOMPARE(QFileInfo(secret).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QVERIFY(!key.out.contains(readAll(secret).trimmed())); // the secret is never printed
        QCOMPARE(run({u"keygen"_s, secret}, {}).exitCode, 2);    // never overwritten

        const QString build = m_dir.filePath(u"build.exe"_s);
        QFile f(build);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("new build");
        f.close();
        const Result sig = run({u"sign"_s, build, u"--secret"_s, secret}, {});
        QCOMPARE(sig.exitCode, 0);
        QVERIFY(VerifyUpdateSignature("new build", sig.out.toStdString(),
                                      key.out.trimmed().toStdString()));
        QVERIFY(!VerifyUpdateSignature("old build", sig.out.toStdString(),
                                       key.out.trimmed().toStdString()));
    }

    // sign-catalogue writes FEED.sig that the program accepts, and never
    // signs a feed the program would refuse.
    void signCatalogue_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QByteArray>("complaint"); // empty: signed
        QTest::newRow("good") << QByteArray("[谷歌浏览器79]\ncaption = 画图\n"
                                            "address = http://files.example/a.zip\n")
                              << QByteArray();
        QTest::newRow("unknown slot") << QByteArray("[谷歌浏览器999]\ncaption = 画图\n"
                                                    "address = http://files.example/a.zip\n")
                                      << QByteArray("line 1: no slot named 谷歌浏览器999");
        QTest::newRow("short hash") << QByteArray("[谷歌浏览器79]\ncaption = 画图\n"
                                                  "address = http://files.example/a.zip\n"
                                                  "sha256 = abc\n")
                                    << QByteArray("line 4: sha256 is not 64 hexadecimal digits");
        QTest::newRow("not a web address") << QByteArray("[谷歌浏览器79]\ncaption = 画图\n"
                                                         "address = ftp://files.example/a.zip\n")
                                           << QByteArray("not a web address");
    }

    void signCatalogue()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QByteArray, complaint);
        QTemporaryDir dir;
        const QString secret = dir.filePath(u"update.secret"_s);
        const Result key = run({u"keygen"_s, secret}, {});
        QCOMPARE(key.exitCode, 0);
        const QString feedFile = dir.filePath(u"feed.ini"_s);
        QFile f(feedFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(feed);
        f.close();
        const Result r = run({u"sign-catalogue"_s, feedFile, u"--secret"_s, secret}, {});
        if (complaint.isEmpty()) {
            QCOMPARE(r.exitCode, 0);
            const FeedResult verified = VerifyCatalogueFeed(
                feed.toStdString(), readAll(feedFile + u".sig"_s).trimmed().toStdString(),
                key.out.trimmed().toStdString());
            QVERIFY2(verified.feed, verified.error.c_str());
        } else {
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains(complaint), r.err.constData());
            QVERIFY(!QFile::exists(feedFile + u".sig"_s));
        }
    }

    // Every failure exits non-zero with a true message, and nothing is left
    // half-written.
    void failuresAreNeverReportedAsSuccess_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("said"); // part of the message
        QTest::newRow("encode-notes to a full disk") << u"encode full"_s << u"cannot write"_s;
        QTest::newRow("decode-notes to a full disk") << u"decode full"_s << u"cannot write"_s;
        QTest::newRow("sign to a full disk") << u"sign full"_s << u"cannot write"_s;
        QTest::newRow("keygen to a full disk") << u"keygen full"_s << u"removed again"_s;
        QTest::newRow("sign a folder") << u"sign folder"_s << u"is not a file"_s;
        QTest::newRow("sign with a missing secret") << u"missing secret"_s << u"cannot read"_s;
        QTest::newRow("an empty key file") << u"empty key"_s << u"no transport key"_s;
        QTest::newRow("a 5-character key file") << u"short key"_s << u"no transport key"_s;
    }

    void failuresAreNeverReportedAsSuccess()
    {
        QFETCH(QString, failure);
        QFETCH(QString, said);
        const QString full = u"/dev/full"_s;
        const QString build = m_dir.filePath(u"signed.exe"_s);
        QFile(build).remove();
        QFile f(build);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a build");
        f.close();
        const QString secret = m_dir.filePath(u"failure.secret"_s);
        QFile::remove(secret);
        QCOMPARE(run({u"keygen"_s, secret}, {}).exitCode, 0);
        const auto keyFileWith = [&](const QByteArray& text) {
            const QString path = m_dir.filePath(u"odd.key"_s);
            QFile k(path);
            k.open(QIODevice::WriteOnly | QIODevice::Truncate);
            k.write(text);
            return path;
        };

        Result r{};
        if (failure == u"encode full"_s)
            r = run({u"encode-notes"_s, u"--key-file"_s, m_keyFile}, "Hello", full);
        else if (failure == u"decode full"_s)
            r = run({u"decode-notes"_s, u"--key-file"_s, m_keyFile}, "EFD198F971", full);
        else if (failure == u"sign full"_s)
            r = run({u"sign"_s, build, u"--secret"_s, secret}, {}, full);
        else if (failure == u"keygen full"_s) {
            const QString fresh = m_dir.filePath(u"fresh.secret"_s);
            QFile::remove(fresh);
            r = run({u"keygen"_s, fresh}, {}, full);
            QVERIFY(!QFile::exists(fresh)); // no secret whose public key nobody saw
        } else if (failure == u"sign folder"_s)
            r = run({u"sign"_s, m_dir.path(), u"--secret"_s, secret}, {});
        else if (failure == u"missing secret"_s)
            r = run({u"sign"_s, build, u"--secret"_s, m_dir.filePath(u"nowhere"_s)}, {});
        else if (failure == u"empty key"_s)
            r = run({u"encode-notes"_s, u"--key-file"_s, keyFileWith("")}, "x");
        else if (failure == u"short key"_s)
            r = run({u"encode-notes"_s, u"--key-file"_s, keyFileWith("ABCDE\n")}, "x");
        QVERIFY2(r.exitCode != 0, qPrintable(failure));
        QVERIFY2(r.err.contains(said.toUtf8()), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }

    void usageErrors()
    {
        QCOMPARE(run({}, {}).exitCode, 2);
        QCOMPARE(run({u"sign"_s}, {}).exitCode, 2);
        QCOMPARE(run({u"keygen"_s}, {}).exitCode, 2);
        QCOMPARE(run({u"encode-notes"_s, u"--key-file"_s, m_dir.filePath(u"none"_s)}, "x")
                     .exitCode,
                 2);
        // The key is never printed, not even in an error.
        const Result r = run({u"encode-notes"_s, u"--bogus"_s}, "x");
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.contains("KIVOLAUNCHER"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateTool)
#include "tst_updatetool.moc"
