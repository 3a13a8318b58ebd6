// The profile (INI) file behind the music switch, on fixture files.

#include "system/profile.h"

#include <QtTest>

#include <sys/stat.h>

using namespace std::string_literals;
using namespace Qt::StringLiterals;

// Lets std::string be a column type for addColumn and QFETCH. The rows need raw bytes, NUL
// included, which a QString would not carry unchanged.
Q_DECLARE_METATYPE(std::string)

namespace {
const char* Section = "Music configuration";
const char* Key = "configuration";

// Opened without the Text flag, so CR LF and LF stay distinct in the comparisons. A file that
// cannot be opened gives an empty string, the same as an empty file.
std::string readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// Replaces whatever the file held. QVERIFY leaves only this helper when it fails: the test is
// marked as failed, but its caller runs on.
void writeBytes(const QString& path, const std::string& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}
} // namespace

// The tests share one temporary folder and, mostly, one file name in it. What a test makes under
// another name it has to clear away itself where a later check lists the folder.
class TestProfile final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("Music configuration.ini")); }

private Q_SLOTS:
    // Runs before each test function and each data row, so a row starts without the file. It
    // removes files and links, not a folder standing in the file's place.
    void init() { QFile::remove(path()); }

    void readAndWrite_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<std::string>("before");
        // 0 stands both for a value of 0 and for a key that is not there, as the test maps a
        // missing value to 0.
        QTest::addColumn<int>("read");
        QTest::addColumn<std::string>("after"); // once "1" is written
        QTest::addColumn<QStringList>("kept"); // section|key|value still read
        QTest::newRow("no file") << false << ""s << 0
                                 << "[Music configuration]\r\nconfiguration=1\r\n"s
            << QStringList{};
        QTest::newRow("our own file") << true << "[Music configuration]\r\nconfiguration=0\r\n"s
                                      << 0 << "[Music configuration]\r\nconfiguration=1\r\n"s
            << QStringList{};
        // Only the configuration line may change, from 2 to 1. The comment, the order and the
        // blanks in "x = 5" stay, while reading that key gives "5" without blanks.
        QTest::newRow("other sections, keys and comments kept")
            << true
            << "; my notes\r\n[Other]\r\nx = 5\r\n[Music configuration]\r\nvolume=3\r\n"
               "configuration=2\r\n[Tail]\r\ny=1\r\n"s
            << 2
            << "; my notes\r\n[Other]\r\nx = 5\r\n[Music configuration]\r\nvolume=3\r\n"
               "configuration=1\r\n[Tail]\r\ny=1\r\n"s
            << QStringList{u"Other|x|5"_s, u"Music configuration|volume|3"_s, u"Tail|y|1"_s};
        // The section line keeps the file's spelling, but the key line is written anew with the
        // caller's spelling and no blanks. The new line ends in LF like the rest of the file.
        QTest::newRow("names compared without case, LF kept")
            << true << "[MUSIC CONFIGURATION]\nConfiguration = 1\n"s << 1
            << "[MUSIC CONFIGURATION]\nconfiguration=1\n"s
            << QStringList{};
        // The new key goes after the section's last entry and before the blank line that parts it
        // from [Tail]. The last line had no line end and gets none.
        QTest::newRow("section without the key")
            << true << "[Music configuration]\r\nvolume=3\r\n\r\n[Tail]\r\ny=1"s << 0
            << "[Music configuration]\r\nvolume=3\r\nconfiguration=1\r\n\r\n[Tail]\r\ny=1"s
            << QStringList{u"Music configuration|volume|3"_s, u"Tail|y|1"_s};
        // A key of the same name under [Other] must be neither read nor changed. The file ends
        // without a line break, so one is added first; otherwise the header would run on behind
        // "configuration=1".
        QTest::newRow("key in another section only")
            << true << "[Other]\nconfiguration=1"s << 0
            << "[Other]\nconfiguration=1\n[Music configuration]\nconfiguration=1\n"s
            << QStringList{u"Other|configuration|1"_s};
        // Reading stops at the first character that is no digit and gives 12. Writing replaces the
        // whole value, so no "abc" stays behind the 1.
        QTest::newRow("leading number") << true << "[Music configuration]\nconfiguration=12abc\n"s
                                        << 12 << "[Music configuration]\nconfiguration=1\n"s
            << QStringList{};
        QTest::newRow("no digits") << true << "[Music configuration]\nconfiguration=on\n"s << 0
                                   << "[Music configuration]\nconfiguration=1\n"s
            << QStringList{};
        // The length is given because the first byte is NUL: without it the string would be built
        // up to that byte and come out empty.
        const std::string garbage("\x00\xff\xfe[\x01\x02=\n\x80\x81", 10);
        // The bytes hold a "[" with no "]" and a "=" without a section, and neither may upset the
        // reader. They do not end in a line break, so one is put in before the new section.
        QTest::newRow("binary garbage kept") << true << garbage << 0
                                             << garbage + "\n[Music configuration]\nconfiguration=1\n"
            << QStringList{};
    }

    void readAndWrite()
    {
        QFETCH(bool, exists);
        QFETCH(std::string, before);
        QFETCH(int, read);
        QFETCH(std::string, after);
        QFETCH(QStringList, kept);
        if (exists)
            writeBytes(path(), before);
        const std::string p = path().toStdString();
        const auto value = readProfileString(p, Section, Key);
        QCOMPARE(value ? profileInt(*value) : 0, read);
        QVERIFY(writeProfileString(p, Section, Key, "1"));
        // An entry is split at "|", so no section, key or value in the rows may contain that
        // character.
        for (const QString& entry : kept) {
            const QStringList part = entry.split(u'|');
            const auto got = readProfileString(p, part[0].toStdString(), part[1].toStdString());
            QVERIFY2(got && *got == part[2].toStdString(), qPrintable(entry));
        }
        // On Windows the system's call writes the file, and Wine rewrites all
        // of it in a layout of its own (CR LF, no blanks around "="): there
        // what is read back above is the check.
#ifndef Q_OS_WIN
        QCOMPARE(readBytes(path()), after);
#endif
        QCOMPARE(profileInt(*readProfileString(p, Section, Key)), 1);
        // No temporary file of this name may be left once the write has succeeded.
        QVERIFY(!QFile::exists(path() + QStringLiteral(".tmp")));
    }

    // The music setting beside a program in any folder: on Windows one whose
    // name the system's ANSI code page cannot hold (Korean under 936) too.
    void aFolderOfAnyNameHoldsTheFile()
    {
        QDir folder(m_dir.path());
        QVERIFY(folder.mkpath(u"한국 音乐"_s));
        const std::string p =
            folder.filePath(u"한국 音乐/Music configuration.ini"_s).toStdString();
        // Nothing is there yet, so the value read further down must come from the write in
        // between.
        QVERIFY(!readProfileString(p, Section, Key));
        QVERIFY(writeProfileString(p, Section, Key, "1"));
        const auto value = readProfileString(p, Section, Key);
        QVERIFY(value);
        QCOMPARE(*value, "1"s);
        // Asks Qt for the file by its real name. Reading back alone would also succeed if reader
        // and writer both garbled the path in the same way.
        QVERIFY(QFile::exists(QString::fromStdString(p)));
    }

    void profileIntReadsLikeTheSystem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("2") << "2" << 2;
        QTest::newRow("empty") << "" << 0;
        // Blanks are skipped, the sign is taken, and the x ends the number: -3.
        QTest::newRow("blanks and sign") << "  -3x" << -3;
        QTest::newRow("plus") << "+7" << 7;
        // The text is far above the largest int, and the result has to stop there instead of
        // wrapping round.
        QTest::newRow("huge saturates") << "99999999999999" << std::numeric_limits<int>::max();
    }

    void profileIntReadsLikeTheSystem()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(profileInt(text.toStdString()), value);
    }

    void placesThatCannotBeWrittenStayAsTheyAre()
    {
#ifdef Q_OS_WIN
        QSKIP("POSIX modes and paths of our own writer; on Windows the system's call writes");
#endif
        // A folder in the file's place.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Music configuration.ini")));
        QVERIFY(!writeProfileString(path().toStdString(), Section, Key, "1"));
        QVERIFY(!readProfileString(path().toStdString(), Section, Key));
        QVERIFY(QFileInfo(path()).isDir());
        // The folder has to go here: the next step needs the name for a file, and init() does not
        // remove folders.
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("Music configuration.ini")));

        // A read-only file is left alone, as the system's call leaves it.
        const std::string content = "[Music configuration]\r\nconfiguration=0\r\n";
        writeBytes(path(), content);
        // The folder itself stays writable, so a writer that swaps in a new file by renaming would
        // succeed despite mode 0444. The write has to be refused because of the file's own mode.
        QVERIFY(::chmod(QFile::encodeName(path()).constData(), 0444) == 0);
        QVERIFY(!writeProfileString(path().toStdString(), Section, Key, "1"));
        QCOMPARE(readBytes(path()), content);
        ::chmod(QFile::encodeName(path()).constData(), 0644);

        // A folder that does not exist.
        const std::string nowhere = m_dir.filePath(QStringLiteral("gone/x.ini")).toStdString();
        // The writer must fail and not create the missing folder.
        QVERIFY(!writeProfileString(nowhere, Section, Key, "1"));
        QVERIFY(!readProfileString(nowhere, Section, Key));
    }

    // The user's file stays theirs: its mode, its link, their own ".tmp" file.
    void writingKeepsTheFilesKindAndNeighbours()
    {
#ifdef Q_OS_WIN
        QSKIP("POSIX modes and links of our own writer; on Windows the system's call writes");
#endif
        const std::string before = "[Music configuration]\r\nconfiguration=0\r\n";
        const std::string after = "[Music configuration]\r\nconfiguration=1\r\n";
        const QByteArray file = QFile::encodeName(path());

        // Mode 600 stays 600.
        writeBytes(path(), before);
        QVERIFY(::chmod(file.constData(), 0600) == 0);
        QVERIFY(writeProfileString(path().toStdString(), Section, Key, "1"));
        struct stat st{};
        QVERIFY(::stat(file.constData(), &st) == 0);
        // The mask drops the file-type bits and keeps the permissions. A replacement file made
        // with default rights would typically show 0644 here.
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QCOMPARE(readBytes(path()), after);

        // A user's own "NAME.tmp" is not ours to overwrite.
        writeBytes(path() + QStringLiteral(".tmp"), "mine");
        // Writes "0", which brings the file back from the "after" text to exactly "before".
        QVERIFY(writeProfileString(path().toStdString(), Section, Key, "0"));
        QCOMPARE(readBytes(path() + QStringLiteral(".tmp")), "mine"s);
        QCOMPARE(readBytes(path()), before);
        QFile::remove(path() + QStringLiteral(".tmp"));

        // A symbolic link stays a link; the file it names changes.
        const QString real = m_dir.filePath(QStringLiteral("real.ini"));
        // The name must be free, as a link cannot be made over an existing file.
        QFile::remove(path());
        writeBytes(real, before);
        QVERIFY(QFile::link(real, path()));
        QVERIFY(writeProfileString(path().toStdString(), Section, Key, "1"));
        // Renaming a new file onto path() would replace the link with a plain file and leave
        // real.ini as it was; this check and the next catch both halves of that.
        QVERIFY(QFileInfo(path()).isSymLink());
        QCOMPARE(readBytes(real), after);
        // Removes the link only, so the file it named needs a removal of its own.
        QFile::remove(path());
        QFile::remove(real);

        // Nothing of ours is left beside it.
        QVERIFY(writeProfileString(path().toStdString(), Section, Key, "1"));
        // Hidden files are listed too, so a leftover whose name starts with a dot is seen. Folders
        // are not, so the one made by aFolderOfAnyNameHoldsTheFile does not count.
        const QStringList left = QDir(m_dir.path()).entryList(
            QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList{QStringLiteral("Music configuration.ini")});
    }

    // Each line is 104 bytes and the loop ends once 50 MiB is reached. The text ends in CR LF, so
    // no extra line break is added and the file must grow by just 40 bytes: 23 for the section
    // line and 17 for the key.
    void largeFileKeepsAllItsContent()
    {
        std::string big = "[Big]\r\n";
        const std::string line = "k=" + std::string(100, 'v') + "\r\n";
        while (big.size() < 50u * 1024 * 1024)
            big += line;
        writeBytes(path(), big);
        QVERIFY(writeProfileString(path().toStdString(), Section, Key, "1"));
        const std::string after = readBytes(path());
        QCOMPARE(after.size(), big.size() + std::string("[Music configuration]\r\nconfiguration=1\r\n").size());
        QVERIFY(after.compare(0, big.size(), big) == 0);
    }
};

QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
