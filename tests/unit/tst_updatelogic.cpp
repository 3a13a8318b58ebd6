// The update's addresses, progress arithmetic, replacement scripts and
// signature check.

#include "system/codepage.h"
#include "testsettings.h"
#include "update/updatelogic.h"
#include "update/updater.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Checks the update logic first as text and arithmetic, then by running what it produces: the
// POSIX and batch replacement scripts are started in temporary folders beside real processes, and
// each of those tests skips itself on the platform it is not meant for. The table-driven tests
// come in pairs, where Qt Test calls the slot with the _data suffix first and then the plain slot
// once per row, with QFETCH reading the columns by name. The class has no fields, so no test
// depends on another having run. The script tests share fixed names instead: ZADUZI5.exe.tmp for
// the waiting new build and the prefix 已更新_ for its final name. The signature test makes its own
// keys, and the release and version tests work on text in memory.
class TestUpdateLogic final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void notesAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        const QString tail = u"/kivo/jc.asp?yanzheng=gengxin&s=kivo-launcher"_s;
        QTest::newRow("trailing slash") << u"http://up.example/"_s << u"http://up.example"_s + tail;
        QTest::newRow("no slash") << u"http://up.example"_s << u"http://up.example"_s + tail;
        QTest::newRow("two slashes keep one") << u"http://up.example//"_s
                                              << u"http://up.example/"_s + tail;
        QTest::newRow("backslashes stay for the fetch to turn") << u"http:\\\\up.example\\"_s
                                                                << u"http:\\\\up.example\\"_s + tail;
    }

    void notesAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        BuildSettings s = testSettings();
        s.update_base_address = base.toStdString();
        // The path and the id set here are the ones spelled out in the tail of notesAddress_data,
        // so the two places have to change together.
        s.update_app_path = "kivo";
        s.software_id = "kivo-launcher";
        QCOMPARE(QString::fromStdString(updateNotesAddress(s)), expected);
    }

    void progress_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("position");
        // A total of 0 has to give position 0 however much has arrived, because dividing by it
        // would give no usable percentage. The casts to qint64 matter as well: a cell's type must
        // be exactly that of its column, and a plain 500 would be an int.
        QTest::newRow("unknown total") << qint64(500) << 0.0 << 0;
        QTest::newRow("nothing yet") << qint64(0) << 1000.0 << 0;
        QTest::newRow("half rounds up") << qint64(5) << 1000.0 << 1;   // 0.5 %
        QTest::newRow("below half") << qint64(4) << 1000.0 << 0;       // 0.4 %
        // 1 of 3 is 33.3 % and 2 of 3 is 66.7 %, so the rows giving 33 and 67 together show
        // rounding to the nearest number, where cutting off would give 66.
        QTest::newRow("a third") << qint64(1) << 3.0 << 33;
        QTest::newRow("two thirds") << qint64(2) << 3.0 << 67;
        QTest::newRow("all") << qint64(1000) << 1000.0 << 100;
    }

    void progress()
    {
        QFETCH(qint64, done);
        QFETCH(double, total);
        QFETCH(int, position);
        QCOMPARE(progressPosition(done, total), position);
    }

    void progressLineText()
    {
        QCOMPARE(QString::fromStdString(progressLine(0)), u"稍等一下，程序已更新了：0%"_s);
        QCOMPARE(QString::fromStdString(progressLine(57)), u"稍等一下，程序已更新了：57%"_s);
    }

    void scriptBytes_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("inScript"); // x as the script writes it
        QTest::newRow("plain name") << u"kivo.exe"_s << u"kivo.exe"_s;
        QTest::newRow("a blank and an ampersand") << u"my kivo&co.exe"_s << u"my kivo&co.exe"_s;
        // In a batch file cmd reads %% as one literal percent sign, so the doubled form is what
        // makes the script name the file "kivo 100%.exe".
        QTest::newRow("percent signs are doubled") << u"kivo 100%.exe"_s << u"kivo 100%%.exe"_s;
        // Undoubled, cmd would put the value of TEMP in the middle of the name and the script
        // would act on some other file.
        QTest::newRow("a variable's name between percents")
            << u"a%TEMP%b.exe"_s << u"a%%TEMP%%b.exe"_s;
        // The prefix is added without looking for an earlier one: this build becomes
        // 已更新_已更新_kivo.exe.
        QTest::newRow("an updated build updates again")
            << u"已更新_kivo.exe"_s << u"已更新_kivo.exe"_s;
    }

    // The script's bytes, line by line.
    void scriptBytes()
    {
        QFETCH(QString, x);
        QFETCH(QString, inScript);
        const QString old = u'"' + inScript + u'"';
        const QString updated = u"\"已更新_"_s + inScript + u'"';
        // The tools are named by their full path because cmd looks in the current folder first,
        // and there a file called ping.exe or find.exe would be run instead.
        const QString sys = u"\"%SystemRoot%\\System32\\"_s;
        // Two echo requests to the local machine are sent about a second apart, which makes this a
        // pause of roughly one second.
        const QString pause = sys + u"ping.exe\" -n 2 127.0.0.1 >nul"_s;
        // The order of these lines carries the guarantees. The first loop waits while tasklist
        // still shows process 4242, whose number is searched with its CSV quotes so that it must
        // fill a whole field. The new build is moved before the old one is deleted, and if the
        // temporary file is still there after the move, the script jumps to the end and leaves the
        // old build alone. The counter n is set to 0 only once, so both loops together pause at
        // most 30 times and a file that stays locked cannot keep the script going for ever.
        const QStringList lines = {
            u"@echo off"_s,
            u"set n=0"_s,
            u":wait"_s,
            sys + u"tasklist.exe\" /fi \"PID eq 4242\" /fo csv /nh 2>nul | "_s + sys
                + u"find.exe\" \"\"\"4242\"\"\" >nul"_s,
            u"if not errorlevel 1 if %n% lss 30 (set /a n+=1 >nul & "_s + pause + u" & goto wait)"_s,
            sys + u"taskkill.exe\" /f /im "_s + updated,
            u"move /y \"ZADUZI5.exe.tmp\" "_s + updated + u" >nul"_s,
            u"if exist \"ZADUZI5.exe.tmp\" goto end"_s,
            u":del"_s,
            u"Del "_s + old,
            u"if exist "_s + old + u" if %n% lss 30 (set /a n+=1 >nul & "_s + pause
                + u" & goto del)"_s,
            u"start \"\" "_s + updated,
            u":end"_s,
            u"Del %0"_s,
            u"Exit"_s,
        };
        const std::string text = replacementScript(x.toStdString(), 4242);
        QCOMPARE(QString::fromStdString(text), lines.join(u"\r\n"_s));
        // In the system's code page: no byte-order mark, no terminating zero.
        const auto gbk = utf8ToGbk(text);
        // The conversion returns an optional, so it has to be checked before the lines below look
        // into its bytes.
        QVERIFY(gbk);
        QVERIFY(gbk->rfind("@echo off", 0) == 0);
        QVERIFY(gbk->find('\0') == std::string::npos);
        QVERIFY(gbk->find("\xD2\xD1\xB8\xFC\xD0\xC2_") != std::string::npos); // "已更新_" in GBK
    }

    // A name the script's code page cannot hold gives no GBK script at all
    // (the update then writes none), never one with "?" for the characters.
    void aNameOutsideGbkGivesNoScript()
    {
        QVERIFY(!utf8ToGbk(replacementScript("한국.exe", 4242)));
        // The Chinese name is the counterpart: it is not ASCII either, yet GBK holds it, so the
        // refusal above is about the code page and not about foreign characters as such.
        QVERIFY(utf8ToGbk(replacementScript("设计师.exe", 4242)));
    }

    // cmd cannot take a network share's path as its current folder: it says
    // so and runs in the Windows folder, where the script's names mean other
    // files. Such a copy is not updated; a drive letter (mapped or not) is.
    void cmdCanWorkIn_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("can");
        QTest::newRow("local drive") << u"C:\\Program Files\\Kivo"_s << true;
        QTest::newRow("Qt's separators") << u"D:/软件/Kivo"_s << true;
        QTest::newRow("mapped share") << u"Z:\\kivo"_s << true;
        QTest::newRow("share") << u"\\\\server\\share\\kivo"_s << false;
        QTest::newRow("share, Qt's separators") << u"//server/share/kivo"_s << false;
        // Two leading separators mark a share whichever way each of them leans, so comparing with
        // "\\\\" and "//" alone would let this one through.
        QTest::newRow("share, mixed") << u"\\/server\\share"_s << false;
        QTest::newRow("long share form") << u"\\\\?\\UNC\\server\\share"_s << false;
    }

    void cmdCanWorkIn()
    {
        QFETCH(QString, folder);
        QFETCH(bool, can);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it inside the class.
        QCOMPARE(::cmdCanWorkIn(folder.toStdString()), can);
    }

    void shellScriptReplacesTheBuildInAFolder_data()
    {
        QTest::addColumn<QString>("x");
        QTest::newRow("plain") << u"kivo-launcher"_s;
        QTest::newRow("blank, quote and dollar") << u"my 'kivo' $HOME"_s;
        QTest::newRow("percent") << u"kivo 100%"_s;
        // The decoy "kv" in the test below is close to what is left of this name when its special
        // characters are lost.
        QTest::newRow("! ^ & ( )") << u"k!v^o&(1)"_s;
        // Read as a regular expression, this name also matches "aXb", which is why a decoy of that
        // name lies in the folder.
        QTest::newRow("a pattern's characters") << u"a.b*"_s;
        // Eight characters of three bytes each make 24 bytes in UTF-8. Linux keeps only 15 bytes
        // of a process's short name, so a script comparing those would miss this build.
        QTest::newRow("Chinese, longer than 15 bytes") << u"设计师软件启动器"_s;
        // GBK cannot hold this name, but the shell script is written in UTF-8 without conversion,
        // so here the replacement has to succeed.
        QTest::newRow("Korean") << u"한국"_s;
    }

    void shellScriptReplacesTheBuildInAFolder()
    {
#ifdef Q_OS_WIN
        QSKIP("the POSIX shell form; Windows runs the batch form");
#endif
        QFETCH(QString, x);
        QTemporaryDir dir;
        // The QFile is closed when the lambda returns, so the bytes are on disk before a later
        // step starts a process that reads them.
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write(x, "old build");
        // Files whose names a careless script would take for the build's.
        const QStringList decoys = {u"kivo 100"_s, u"kv"_s, u"aXb"_s, u"已更新_aXb"_s, u"x"_s,
                                    u"kivo-launcher.bak"_s};
        for (const QString& d : decoys)
            if (d != x)
                write(d, "decoy");
        // The new build proves it ran by leaving a mark.
        write(u"ZADUZI5.exe.tmp"_s, "#!/bin/sh\necho ran > \"$(dirname \"$0\")/new-build-ran\"\n");
        // The old program, still running, and a bystander of a similar name.
        QProcess old;
        // Thirty seconds is well beyond the 10 seconds the script is given, so if this process has
        // ended by then, it did not simply run out.
        old.start(u"sleep"_s, {u"30"_s});
        QVERIFY(old.waitForStarted());
        QProcess bystander;
        // This runs the same program as the old one and differs only in its argument and process
        // id, so a script that killed by program name would end it too.
        bystander.start(u"sleep"_s, {u"31"_s});
        QVERIFY(bystander.waitForStarted());
        // The script contains the old program's process id, so it can be written only after that
        // process has started.
        write(u"5update.sh"_s,
              QByteArray::fromStdString(replacementShellScript(x.toStdString(), old.processId())));

        QProcess sh;
        sh.setWorkingDirectory(dir.path());
        sh.start(u"/bin/sh"_s, {u"5update.sh"_s});
        // The event loop runs meanwhile, so the ended old program is reaped.
        QTRY_VERIFY_WITH_TIMEOUT(sh.state() == QProcess::NotRunning, 10000);
        QCOMPARE(sh.exitCode(), 0);
        // The script does not wait for the new build it starts, so the mark may appear a moment
        // after the shell has exited and has to be polled for.
        QTRY_VERIFY(QFile::exists(dir.filePath(u"new-build-ran"_s)));
        QVERIFY(!QFile::exists(dir.filePath(x)));                     // old build deleted
        QVERIFY(QFile::exists(dir.filePath(u"已更新_"_s + x)));       // new build in place
        QVERIFY(!QFile::exists(dir.filePath(u"ZADUZI5.exe.tmp"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"5update.sh"_s)));       // the script deleted itself
        QTRY_COMPARE(old.state(), QProcess::NotRunning);              // the old program ended
        QCOMPARE(old.exitStatus(), QProcess::CrashExit);               // by the script's signal
        QCOMPARE(bystander.state(), QProcess::Running);                // nobody else
        for (const QString& d : decoys)
            if (d != x)
                QVERIFY2(QFile::exists(dir.filePath(d)), qPrintable(d));
        // The bystander would sleep on past the end of the test, and destroying a QProcess that is
        // still running gives a warning, so it is ended here.
        bystander.kill();
        bystander.waitForFinished();
    }

    // A new build that cannot take its name (longer than the file system
    // takes) leaves the old program where it was: never neither.
    void shellScriptKeepsTheOldBuildWhenTheNewOneCannotTakeItsName()
    {
#ifdef Q_OS_WIN
        QSKIP("the POSIX shell form; Windows runs the batch form");
#endif
        QString x;
        // Each repeat is 10 bytes, three characters of three bytes and an underscore. 24 repeats
        // make 240, and the 13 bytes of "kivo-launcher" bring it to 253, just under the usual
        // limit of 255 for one file name.
        for (int i = 0; i < 24; ++i)
            x += u"已更新_"_s;
        x += u"kivo-launcher"_s; // 253 bytes: the prefix makes it 263
        QCOMPARE(x.toUtf8().size(), 253);
        QTemporaryDir dir;
        QFile old(dir.filePath(x));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old build");
        old.close();
        QFile build(dir.filePath(u"ZADUZI5.exe.tmp"_s));
        QVERIFY(build.open(QIODevice::WriteOnly));
        build.write("#!/bin/sh\n");
        build.close();
        QFile script(dir.filePath(u"5update.sh"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // No old program runs in this test, so the process id is a made-up number and not one
        // taken from a QProcess.
        script.write(QByteArray::fromStdString(replacementShellScript(x.toStdString(), 999999)));
        script.close();
        QProcess sh;
        sh.setWorkingDirectory(dir.path());
        sh.start(u"/bin/sh"_s, {u"5update.sh"_s});
        QVERIFY(sh.waitForFinished(15000));
        QVERIFY(QFile::exists(dir.filePath(x)));
        // With x as the only file left, the failed script has cleared away both the temporary
        // build and itself.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{x});
        QVERIFY(!updatedNameFits(x.toStdString()));
        // Dropping the first 10 bytes removes exactly one repeat and cuts no character in half.
        // 243 bytes plus the prefix make 253, which fits, while the full name would need 263.
        QVERIFY(updatedNameFits(x.toStdString().substr(10)));
    }

    // The batch form for real, run as the program runs it: the old program
    // still runs for a few seconds (Windows deletes no running program), and
    // the folder's name holds what cmd would read as its own syntax.
    void batchScriptReplacesTheBuildInAFolder_data()
    {
        QTest::addColumn<QString>("x");
        QTest::newRow("plain") << u"kivo-launcher.exe"_s;
        QTest::newRow("blank and ampersand") << u"my kivo&co.exe"_s;
        QTest::newRow("percent") << u"kivo 100%.exe"_s;
        QTest::newRow("a variable's name between percents") << u"a%TEMP%b.exe"_s;
        QTest::newRow("Chinese") << u"设计师软件启动器.exe"_s;
    }

    void batchScriptReplacesTheBuildInAFolder()
    {
#ifndef Q_OS_WIN
        QSKIP("the batch form; Linux runs the shell form");
#endif
        QFETCH(QString, x);
        const QString newBuild = QCoreApplication::applicationDirPath() + u"/win_newbuild.exe"_s;
        QVERIFY2(QFile::exists(newBuild), qPrintable(newBuild));
        const QString ping = qEnvironmentVariable("SystemRoot") + u"/system32/ping.exe"_s;
        QVERIFY2(QFile::exists(ping), qPrintable(ping));
        QTemporaryDir root;
        const QDir dir(root.filePath(u"a%TEMP%b 程序 & co"_s));
        QVERIFY(dir.mkpath(u"."_s));
        // A copy of ping under the build's name gives a real executable that can run for a chosen
        // time, during which Windows refuses to delete its file.
        QVERIFY(QFile::copy(ping, dir.filePath(x)));
        QVERIFY(QFile::copy(newBuild, dir.filePath(u"ZADUZI5.exe.tmp"_s)));
        const QStringList decoys = {u"kivo 100"_s, u"aXb.exe"_s, u"已更新_aXb.exe"_s};
        for (const QString& d : decoys) {
            QFile f(dir.filePath(d));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("decoy");
        }
        // The old program: runs about three seconds, then ends by itself.
        QProcess old;
        old.setWorkingDirectory(dir.path());
        // Four requests a second apart take about three seconds, so the script meets the old
        // program while it is still running and has to go through its waiting loop.
        old.start(dir.filePath(x), {u"-n"_s, u"4"_s, u"127.0.0.1"_s});
        QVERIFY(old.waitForStarted());
        // A failed QVERIFY returns from the slot at once. The guard still ends the old program
        // then, and as it is declared after that object, it runs before the object is destroyed.
        const auto finish = qScopeGuard([&old] {
            old.kill();
            old.waitForFinished();
        });
        const auto script = utf8ToGbk(replacementScript(x.toStdString(), old.processId()));
        QVERIFY(script);
        QFile file(dir.filePath(u"5update.bat"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(*script));
        file.close();

        SystemScriptRunner runner;
        QVERIFY(runner.runHidden(file.fileName()));
        const QString updated = dir.filePath(u"已更新_"_s + x);
        // runHidden's result does not tell that the script has finished, so its end is read from
        // the folder: the mark started.txt is there and the script, which deletes itself near its
        // end, is gone. 40 seconds leave room for its 30 pauses of about a second.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(u"started.txt"_s))
                                     && !QFile::exists(file.fileName()),
                                 40000);
        QVERIFY(!QFile::exists(dir.filePath(x)));                     // old build deleted
        QVERIFY(QFile::exists(updated));                              // new build in place
        QVERIFY(!QFile::exists(dir.filePath(u"ZADUZI5.exe.tmp"_s)));
        QCOMPARE(old.state(), QProcess::NotRunning);                   // it had ended first
        QCOMPARE(old.exitStatus(), QProcess::NormalExit);
        for (const QString& d : decoys)
            QVERIFY2(QFile::exists(dir.filePath(d)), qPrintable(d));
        // Nothing runs from the folder any more (the new build ended too).
        QTRY_VERIFY_WITH_TIMEOUT(QDir(root.path()).removeRecursively(), 10000);
    }

    void signatures()
    {
        const std::string seed = newSigningSeed();
        // publicKeyOfSeed and signFor return optionals, which are dereferenced unchecked here
        // because the seed was made on the line before.
        const std::string key = *publicKeyOfSeed(seed);
        const std::string other = *publicKeyOfSeed(newSigningSeed());
        const auto role = SignedRole::Release;
        const std::string sig = *signFor(role, "the release", seed);
        QVERIFY(verifySigned(role, "the release", sig, key));
        QVERIFY(verifySigned(role, "the release", sig + "\n", key)); // as a file ends
        QVERIFY(!verifySigned(role, "the release!", sig, key));      // other content
        QVERIFY(!verifySigned(role, "the release", sig, other));     // other key
        QVERIFY(!verifySigned(role, "the release", "", key));        // no signature
        QVERIFY(!verifySigned(role, "the release", "bm90IGEgc2lnbmF0dXJl", key));
        QVERIFY(!verifySigned(role, "the release", sig, ""));        // no key configured
        QVERIFY(!verifySigned(role, "the release", sig, "zz"));
        // A signature for one role never passes for the other, either way.
        QVERIFY(!verifySigned(SignedRole::CatalogueFeed, "the release", sig, key));
        // The same text is signed with the same seed, so the role is the only thing that can make
        // the next check fail.
        const std::string feedSig = *signFor(SignedRole::CatalogueFeed, "the release", seed);
        QVERIFY(!verifySigned(role, "the release", feedSig, key));
        QVERIFY(verifySigned(SignedRole::CatalogueFeed, "the release", feedSig, key));
    }

    void releases_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        const QByteArray sha(64, 'a');
        // This is the whole accepted form: the heading, then version, size and sha256 in that
        // order, followed by nothing or by up to four mirror lines. Most rows below change one
        // thing in it.
        const QByteArray good = "kivo-release 1\nversion = 1.0.2\nsize = 42\nsha256 = " + sha + "\n";
        QTest::newRow("as the tool writes it") << good << true;
        // replace() changes the array it is called on, so the rows work on a copy and leave "good"
        // intact for the ones that follow.
        QTest::newRow("CR LF") << QByteArray(good).replace("\n", "\r\n") << true;
        QTest::newRow("no final line end") << good.chopped(1) << true;
        QTest::newRow("another role") << QByteArray(good).replace("kivo-release 1", "kivo-feed 1")
                                      << false;
        QTest::newRow("a line more") << good + "extra = 1\n" << false;
        QTest::newRow("lines swapped")
            << "kivo-release 1\nsize = 42\nversion = 1.0.2\nsha256 = " + sha + "\n" << false;
        QTest::newRow("odd version") << QByteArray(good).replace("1.0.2", "1.0.x") << false;
        QTest::newRow("empty version part") << QByteArray(good).replace("1.0.2", "1..2") << false;
        QTest::newRow("negative size") << QByteArray(good).replace("= 42", "= -42") << false;
        QTest::newRow("short hash") << QByteArray(good).replace(sha, sha.left(63)) << false;
        QTest::newRow("upper-case hash") << QByteArray(good).replace(sha, QByteArray(64, 'A'))
                                         << false;
        QTest::newRow("too long") << good + QByteArray(5000, '\n') << false;
        QByteArray mirrored = good;
        for (int i = 0; i < 4; ++i)
            mirrored += "mirror = https://m" + QByteArray::number(i) + ".example/kivo.exe\n";
        QTest::newRow("four mirrors") << mirrored << true;
        QTest::newRow("five mirrors") << mirrored + "mirror = https://m.example/k.exe\n" << false;
        QTest::newRow("a mirror that is no web address")
            << good + "mirror = file:///srv/kivo.exe\n" << false;
        QTest::newRow("a mirror before the hash")
            << "kivo-release 1\nversion = 1.0.2\nsize = 42\nmirror = https://m.example/k.exe\n"
               "sha256 = " + sha + "\n" << false;
    }

    void releases()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        const auto release = parseRelease(text.toStdString());
        QCOMPARE(release.has_value(), valid);
        if (valid) {
            QCOMPARE(release->version, std::string("1.0.2"));
            QCOMPARE(release->size, 42);
            // Writing and parsing again must give an equal release, mirrors included, so
            // releaseText and parseRelease have to be changed together.
            QCOMPARE(parseRelease(releaseText(*release)), release); // written back the same
        }
    }

    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // 2: malformed
        QTest::newRow("equal") << u"1.0.1"_s << u"1.0.1"_s << 0;
        QTest::newRow("a missing part is 0") << u"1.0"_s << u"1.0.0"_s << 0;
        // Compared as text, "1.0.10" would come before "1.0.9"; compared part by part as numbers,
        // 10 is greater than 9 and the answer is 1.
        QTest::newRow("numbers, not text") << u"1.0.10"_s << u"1.0.9"_s << 1;
        QTest::newRow("older") << u"1.0.0"_s << u"1.0.1"_s << -1;
        QTest::newRow("major wins") << u"2"_s << u"1.99.99"_s << 1;
        QTest::newRow("letters") << u"1.0.1b"_s << u"1.0.1"_s << 2;
        QTest::newRow("empty") << QString() << u"1"_s << 2;
        QTest::newRow("trailing dot") << u"1."_s << u"1"_s << 2;
    }

    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const std::optional<int> got = compareVersions(a.toStdString(), b.toStdString());
        // A malformed version on either side gives an empty optional. It is mapped to 2, which
        // cannot be mistaken for the -1, 0 or 1 of a real comparison.
        QCOMPARE(got.value_or(2), order);
    }
};

// The tests need an application object for the event loop and the program's folder, but no
// display. The .moc file is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestUpdateLogic)
#include "tst_updatelogic.moc"
