// kivo-update-tool as the operator runs it.

#include "catalogue/cataloguefeed.h"
#include "update/updatelogic.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Runs the real kivo-update-tool as a separate process and judges it by what an operator would
// see: its exit code, its two output streams and the files it leaves. Every call goes through
// run(), which starts the tool from the test program's own folder. The temporary folder and the
// transport key file are shared by the tests and prepared in initTestCase, which Qt Test calls
// before the others. The signing tests make keys with the tool's keygen and then check the written
// files with the library functions for releases and catalogue feeds, so tool and library are
// tested against each other.
class TestUpdateTool final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set once in initTestCase; the file lies in m_dir and is removed along with it.
    QString m_keyFile;

    // A file that cannot be opened gives the same empty array as an empty file, so a missing
    // output shows up as a failed comparison in the caller.
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    struct Result
    {
        int exitCode;
        // Stays empty when run() was told to send the output to a file.
        QByteArray out;
        QByteArray err;
    };

    // Feeds the input to the tool, waits for it to end and collects the results. With outFile
    // given, standard output goes to that path, which is how the tests confront the tool with a
    // full disk.
    Result run(const QStringList& args, const QByteArray& input, const QString& outFile = {})
    {
        QProcess p;
        // The redirection takes effect only if it is set before the process starts.
        if (!outFile.isEmpty())
            p.setStandardOutputFile(outFile);
        p.start(QCoreApplication::applicationDirPath() + u"/kivo-update-tool"_s, args);
        p.write(input);
        // Closing the channel is what gives the tool its end of input; without it, a command that
        // reads to the end would wait until the timeout.
        p.closeWriteChannel();
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // Result. qFatal stops the whole run instead, also when the tool could not be started at
        // all.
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
        // The fixed ciphertexts expected further down depend on this key, so changing it means
        // working them out anew.
        key.write("KIVOLAUNCHERUPDATE,NOTESKY\n"); // a line break as an editor leaves it
    }

    void encodesAKnownAnswer()
    {
        const Result r = run({u"encode-notes"_s, u"--key-file"_s, m_keyFile}, "Hello");
        QCOMPARE(r.exitCode, 0);
        // Each byte of the text becomes two hexadecimal digits: the 5 bytes of "Hello" give 10
        // digits, followed by a line end.
        QCOMPARE(r.out, QByteArray("EFD198F971\n"));
    }

    void encodesChineseAsGbkAndDecodesBack()
    {
        // "修复已知问题，提升稳定性" is enciphered as its GBK bytes.
        const QByteArray notes = u"修复已知问题，提升稳定性"_s.toUtf8();
        const Result enc = run({u"encode-notes"_s, u"--key-file"_s, m_keyFile}, notes);
        QCOMPARE(enc.exitCode, 0);
        // Twelve characters of two GBK bytes each give 24 bytes and therefore 48 digits.
        // Enciphering the 36 bytes of UTF-8 would have given 72.
        QCOMPARE(enc.out, QByteArray("776A4C21CC0512CEEEAC8F1353B53BE71DAE7AC996F94064\n"));
        // The output goes back in with its line end still on, as it would from a saved file, and
        // the decoded text must come out without one added.
        const Result dec = run({u"decode-notes"_s, u"--key-file"_s, m_keyFile}, enc.out);
        QCOMPARE(dec.exitCode, 0);
        QCOMPARE(dec.out, notes);
    }

    void refusesTextThatGbkCannotHold_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("emoji") << u"更新 😀"_s.toUtf8();
        QTest::newRow("invalid UTF-8") << QByteArray("abc\xff\xfe");
        // The explicit length keeps the part after the zero; without it the array would end at
        // "ab" and the row would test ordinary text.
        QTest::newRow("zero byte") << QByteArray("ab\0cd", 5);
    }

    void refusesTextThatGbkCannotHold()
    {
        QFETCH(QByteArray, input);
        const Result r = run({u"encode-notes"_s, u"--key-file"_s, m_keyFile}, input);
        QCOMPARE(r.exitCode, 2);
        // Nothing may reach standard output on a refusal, or an operator redirecting it would save
        // part of a text as finished notes.
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    void keygenAndSignRelease()
    {
        const QString secret = m_dir.filePath(u"update.secret"_s);
        const Result key = run({u"keygen"_s, secret}, {});
        QCOMPARE(key.exitCode, 0);
        QCOMPARE(key.out.trimmed().size(), 64); // the public key, in hex
        QCOMPARE(QFileInfo(secret).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QVERIFY(!key.out.contains(readAll(secret).trimmed())); // the secret is never printed
        // Besides the exit code this protects the rest of the test: the secret has to stay the one
        // whose public key was printed first, because the signatures below are checked against
        // that key.
        QCOMPARE(run({u"keygen"_s, secret}, {}).exitCode, 2);    // never overwritten

        const QString build = m_dir.filePath(u"build.exe"_s);
        QFile f(build);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("new build");
        f.close();
        const Result r =
            run({u"sign-release"_s, build, u"--version"_s, u"1.0.2"_s, u"--secret"_s, secret}, {});
        QCOMPARE(r.exitCode, 0);
        const std::string text = readAll(build + u".release"_s).toStdString();
        // The expected text is built by the library: "new build" is 9 bytes long, and the last
        // pair of braces is the empty list of mirrors.
        QCOMPARE(text, releaseText({"1.0.2", 9, sha256HexOf("new build"), {}}));
        const std::string sig = readAll(build + u".release.sig"_s).toStdString();
        const std::string pub = key.out.trimmed().toStdString();
        QVERIFY(verifySigned(SignedRole::Release, text, sig, pub));
        // Only as a release: never as a feed, never over the bare build.
        QVERIFY(!verifySigned(SignedRole::CatalogueFeed, text, sig, pub));
        // The signature covers the text of the .release file, which holds the build's hash, so it
        // does not verify against the bytes of the build itself.
        QVERIFY(!verifySigned(SignedRole::Release, "new build", sig, pub));
        QCOMPARE(run({u"sign-release"_s, build, u"--version"_s, u"1.x"_s, u"--secret"_s, secret}, {})
                     .exitCode,
                 2);
        // Mirrors, in order, inside the signed text; none that is no web address.
        const QStringList signWith{u"sign-release"_s, build, u"--version"_s, u"1.0.2"_s,
                                   u"--secret"_s, secret};
        QCOMPARE(run(signWith + QStringList{u"--mirror"_s, u"https://b.example/k.exe"_s,
                                            u"--mirror"_s, u"http://a.example/k.exe"_s},
                     {})
                     .exitCode,
                 0);
        const std::string mirrored = readAll(build + u".release"_s).toStdString();
        // The mirrors were given with b before a, so this also shows that the list keeps the
        // operator's order and is not sorted.
        QCOMPARE(parseRelease(mirrored)->mirrors,
                 (std::vector<std::string>{"https://b.example/k.exe", "http://a.example/k.exe"}));
        QVERIFY(verifySigned(SignedRole::Release, mirrored,
                             readAll(build + u".release.sig"_s).toStdString(), pub));
        const Result refused = run(signWith + QStringList{u"--mirror"_s, u"/srv/k.exe"_s}, {});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("is not a web address"), refused.err.constData());
        // The refused call names the same build, so a tool that wrote first and checked later
        // would have replaced the good release here.
        QCOMPARE(readAll(build + u".release"_s).toStdString(), mirrored); // left as it was
    }

    // sign-catalogue puts the header in front of the operator's feed (a
    // sequence and an expiry, given or by default), writes FEED.sig that the
    // program accepts, and never signs (or rewrites) a feed the program
    // would refuse.
    void signCatalogue_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QStringList>("options");  // after FEED --secret S
        QTest::addColumn<QByteArray>("complaint"); // empty: signed
        QTest::addColumn<qint64>("sequence");      // -1: the time of signing
        QTest::addColumn<int>("days");             // until it expires
        // The feed starts with a comment for a reason: signCatalogue finds the operator's own text
        // by its first '#', so each row that is meant to be signed needs one at its start.
        const QByteArray good("# slots of page 2\n[谷歌浏览器79]\ncaption = 画图\n"
                              "address = http://files.example/a.zip\n");
        // Adds a row that must be refused. The sequence and the days are mere fillers, because
        // signCatalogue returns before comparing them when a complaint is expected.
        const auto refused = [&](const char* name, const QByteArray& feed, const char* complaint,
                                 const QStringList& options = {}) {
            QTest::newRow(name) << feed << options << QByteArray(complaint) << qint64(-1) << 0;
        };
        QTest::newRow("defaults") << good << QStringList() << QByteArray() << qint64(-1) << 30;
        QTest::newRow("sequence and expiry given")
            << good << QStringList{u"--sequence"_s, u"42"_s, u"--expires-in"_s, u"7"_s}
            << QByteArray() << qint64(42) << 7;
        // 9007199254740992 is 2^53 and 3650 days are the longest expiry accepted; the refused rows
        // further down go one above each.
        QTest::newRow("options in another order, the highest sequence")
            << good
            << QStringList{u"--expires-in"_s, u"3650"_s, u"--sequence"_s, u"9007199254740992"_s}
            << QByteArray() << qint64(9007199254740992) << 3650;
        // The byte-order mark in front must not keep the old header from being recognised,
        // otherwise the signed feed would carry two headers.
        QTest::newRow("an old header is replaced")
            << QByteArray("\xEF\xBB\xBFrole = kivo-catalogue-feed\nsequence = 5\n"
                          "expires = 2020-01-01T00:00:00Z\n" + good)
            << QStringList{u"--sequence"_s, u"6"_s} << QByteArray() << qint64(6) << 30;
        QTest::newRow("an empty feed") << QByteArray("# nothing for now\n") << QStringList()
                                       << QByteArray() << qint64(-1) << 30;

        // Complaints name the operator's lines, not those of the signed text.
        refused("unknown slot",
                "[谷歌浏览器999]\ncaption = 画图\naddress = http://files.example/a.zip\n",
                "feed.ini: line 1: no slot named 谷歌浏览器999");
        // The three lines from the first slot name on are preceded by two header lines, so the bad
        // sha256 is the sixth line of the file. The old header counts although it would be
        // replaced.
        refused("short hash, after an old header",
                "role = kivo-catalogue-feed\nsequence = 1\n[谷歌浏览器79]\ncaption = 画图\n"
                "address = http://files.example/a.zip\nsha256 = abc\n",
                "line 6: sha256 is not 64 hexadecimal digits");
        refused("not a web address",
                "[谷歌浏览器79]\ncaption = 画图\naddress = ftp://files.example/a.zip\n",
                "line 3: the address is not a web address");
        // The scheme and the port are in order here, but nothing stands between "//" and ":80", so
        // the scheme alone does not make a web address.
        refused("no host", "[谷歌浏览器79]\ncaption = 画图\naddress = http://:80/a.zip\n",
                "line 3: the address is not a web address");
        refused("size without sha256",
                "[谷歌浏览器79]\ncaption = 画图\naddress = http://files.example/a.zip\n"
                "size = 10\n",
                "has a size but no sha256");
        // The literal is split before "exe" because a hexadecimal escape takes every hex digit
        // that follows, and the "e" would otherwise be read as part of \xAE.
        refused("caption with a right-to-left override",
                "[谷歌浏览器79]\ncaption = 画图\xE2\x80\xAE" "exe\n"
                "address = http://files.example/a.zip\n",
                "line 2: the caption is empty, too long or holds control");
        // A lone E9 byte starts a longer UTF-8 sequence that the line end breaks off. It stands in
        // a comment, so the encoding is checked for the whole file and not just for the values.
        refused("invalid UTF-8", "# caf\xE9\n" + good, "line 1: not valid UTF-8");
        refused("another key before the first slot", "signer = me\n" + good,
                "line 1: a value before the first [slot]");
        refused("a sequence above 2^53", good, "is no sequence",
                {u"--sequence"_s, u"9007199254740993"_s});
        refused("a negative sequence", good, "is no sequence", {u"--sequence"_s, u"-1"_s});
        refused("expiring at once", good, "is no number of days", {u"--expires-in"_s, u"0"_s});
        refused("expiring in more than ten years", good, "is no number of days",
                {u"--expires-in"_s, u"3651"_s});
        refused("an unknown option", good, "usage:", {u"--version"_s, u"1"_s});
        refused("an option twice", good, "usage:",
                {u"--sequence"_s, u"1"_s, u"--sequence"_s, u"2"_s});
        refused("an option without its value", good, "usage:", {u"--sequence"_s});
    }

    void signCatalogue()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, complaint);
        QFETCH(qint64, sequence);
        QFETCH(int, days);
        QTemporaryDir dir;
        const QString secret = dir.filePath(u"update.secret"_s);
        const Result key = run({u"keygen"_s, secret}, {});
        QCOMPARE(key.exitCode, 0);
        const QString feedFile = dir.filePath(u"feed.ini"_s);
        QFile f(feedFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(feed);
        f.close();
        // The tool reads the clock itself at a moment the test cannot know, so the times before
        // and after the call serve as limits for the default sequence and the expiry.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const Result r =
            run(QStringList{u"sign-catalogue"_s, feedFile, u"--secret"_s, secret} + options, {});
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        if (!complaint.isEmpty()) {
            QCOMPARE(r.exitCode, 2);
            QVERIFY2(r.err.contains(complaint), r.err.constData());
            // A refusal must leave the feed byte for byte as it was and write no signature beside
            // it.
            QCOMPARE(readAll(feedFile), feed); // as the operator wrote it
            QVERIFY(!QFile::exists(feedFile + u".sig"_s));
            return;
        }
        QCOMPARE(r.exitCode, 0);
        // The tool rewrites the feed in place, so the file is read again here; the signature
        // belongs to this new text and not to the bytes written above.
        const std::string text = readAll(feedFile).toStdString();
        const FeedResult verified =
            verifyCatalogueFeed(text, readAll(feedFile + u".sig"_s).trimmed().toStdString(),
                                key.out.trimmed().toStdString());
        QVERIFY2(verified.feed, verified.error.c_str());
        if (sequence >= 0) {
            QCOMPARE(verified.feed->sequence, quint64(sequence));
        } else {
            QVERIFY(verified.feed->sequence >= quint64(before));
            QVERIFY(verified.feed->sequence <= quint64(after));
        }
        // A day counts as 86400 seconds, so the default of 30 days lies 2,592,000 seconds after
        // the signing. Even 3650 days, 315,360,000 seconds, fit an int.
        QVERIFY(verified.feed->expiresUnix >= before + days * 86400);
        QVERIFY(verified.feed->expiresUnix <= after + days * 86400);
        // The header first, then the operator's text as written from its
        // first comment on (what came before it was an old header).
        const std::string header = catalogueFeedHeader(verified.feed->sequence,
                                                       verified.feed->expiresUnix);
        QCOMPARE(text.substr(0, header.size()), header);
        // For the row with the old header, everything before the '#', the byte-order mark and
        // three lines, is skipped, and the rest must follow the new header unchanged.
        QCOMPARE(QByteArray::fromStdString(text.substr(header.size())),
                 feed.mid(feed.indexOf('#')));
    }

    // Every failure exits non-zero with a true message, and nothing is left
    // half-written.
    void failuresAreNeverReportedAsSuccess_data()
    {
        // This is a keyword that the test below matches in its chain of branches, so a new row
        // needs a branch of its own there.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("said"); // part of the message
        QTest::newRow("encode-notes to a full disk") << u"encode full"_s << u"cannot write"_s;
        QTest::newRow("decode-notes to a full disk") << u"decode full"_s << u"cannot write"_s;
        QTest::newRow("sign-release where the release cannot be written")
            << u"sign unwritable"_s << u"cannot write"_s;
        QTest::newRow("keygen to a full disk") << u"keygen full"_s << u"removed again"_s;
        QTest::newRow("sign-release a folder") << u"sign folder"_s << u"is not a file"_s;
        QTest::newRow("sign-release an odd version") << u"bad version"_s << u"is no version"_s;
        QTest::newRow("sign with a missing secret") << u"missing secret"_s << u"cannot read"_s;
        QTest::newRow("an empty key file") << u"empty key"_s << u"no transport key"_s;
        QTest::newRow("a 5-character key file") << u"short key"_s << u"no transport key"_s;
    }

    void failuresAreNeverReportedAsSuccess()
    {
        QFETCH(QString, failure);
        QFETCH(QString, said);
        // A Linux device on which every write fails as if the disk were full.
        const QString full = u"/dev/full"_s;
        const QString build = m_dir.filePath(u"signed.exe"_s);
        QFile(build).remove();
        QFile f(build);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a build");
        f.close();
        const QString secret = m_dir.filePath(u"failure.secret"_s);
        // The rows share m_dir, and keygen refuses to overwrite a secret, so the one left by the
        // previous row has to go first.
        QFile::remove(secret);
        QCOMPARE(run({u"keygen"_s, secret}, {}).exitCode, 0);
        // Writes the odd key file and returns its path. The file is closed when the lambda
        // returns, before run() starts the tool that reads it.
        const auto keyFileWith = [&](const QByteArray& text) {
            const QString path = m_dir.filePath(u"odd.key"_s);
            QFile k(path);
            k.open(QIODevice::WriteOnly | QIODevice::Truncate);
            k.write(text);
            return path;
        };

        // Starts with exit code 0, so a row whose keyword matches no branch fails at the check
        // below instead of passing unnoticed.
        Result r{};
        if (failure == u"encode full"_s)
            r = run({u"encode-notes"_s, u"--key-file"_s, m_keyFile}, "Hello", full);
        else if (failure == u"decode full"_s)
            r = run({u"decode-notes"_s, u"--key-file"_s, m_keyFile}, "EFD198F971", full);
        else if (failure == u"sign unwritable"_s) {
            // A folder already holding the name makes opening the file fail for any user, whereas
            // taking away write permission would not stop root.
            QDir().mkpath(build + u".release"_s); // a folder where the release goes
            r = run({u"sign-release"_s, build, u"--version"_s, u"1.0.2"_s, u"--secret"_s, secret},
                    {});
            QDir(build + u".release"_s).removeRecursively();
        }
        else if (failure == u"keygen full"_s) {
            // The secret itself can be written here; it is printing the public key that fails. The
            // tool must then take the secret back.
            const QString fresh = m_dir.filePath(u"fresh.secret"_s);
            QFile::remove(fresh);
            r = run({u"keygen"_s, fresh}, {}, full);
            QVERIFY(!QFile::exists(fresh)); // no secret whose public key nobody saw
        } else if (failure == u"sign folder"_s)
            r = run({u"sign-release"_s, m_dir.path(), u"--version"_s, u"1.0.2"_s, u"--secret"_s,
                     secret},
                    {});
        else if (failure == u"bad version"_s)
            r = run({u"sign-release"_s, build, u"--version"_s, u"v2"_s, u"--secret"_s, secret}, {});
        else if (failure == u"missing secret"_s)
            r = run({u"sign-release"_s, build, u"--version"_s, u"1.0.2"_s, u"--secret"_s,
                     m_dir.filePath(u"nowhere"_s)},
                    {});
        else if (failure == u"empty key"_s)
            r = run({u"encode-notes"_s, u"--key-file"_s, keyFileWith("")}, "x");
        else if (failure == u"short key"_s)
            r = run({u"encode-notes"_s, u"--key-file"_s, keyFileWith("ABCDE\n")}, "x");
        // Any code but 0 will do here; the message is what tells whether the tool failed for the
        // intended reason.
        QVERIFY2(r.exitCode != 0, qPrintable(failure));
        QVERIFY2(r.err.contains(said.toUtf8()), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }

    void usageErrors()
    {
        QCOMPARE(run({}, {}).exitCode, 2);
        QCOMPARE(run({u"sign"_s}, {}).exitCode, 2); // a bare file is never signed
        QCOMPARE(run({u"sign-release"_s}, {}).exitCode, 2);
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

// An application object is needed because run() asks it for the program's folder, but no display
// is. The .moc file follows since the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestUpdateTool)
#include "tst_updatetool.moc"
