// The playlist, the song draw and the click sound.

#include "music/clicksound.h"
#include "music/music.h"
#include "music/playlist.h"

#include <QtTest>

#include <cmath>
#include <set>

using namespace Qt::StringLiterals;

namespace {
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}
std::string tag(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return std::string(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + 4));
}
} // namespace

class TestMusic final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void songAddresses_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("address");
        QTest::newRow("1") << 1
                           << u"http://music.test/song/#hash=F330BDAFBC802473AF335491E22EFB7F&album_id=352554"_s;
        QTest::newRow("5") << 5
                           << u"http://music.test/song/#hash=5A2AC6614BD49F2FE14CC68D0128A78B&album_id=2518027"_s;
        QTest::newRow("6 has no album") << 6
                                        << u"http://music.test/song/#hash=94E8367D900C999A2CEB707C5C45CCE7"_s;
        QTest::newRow("14") << 14
                            << u"http://music.test/song/#hash=D8235982C51F7FE8859092BA24C1B841&album_id=1942089"_s;
    }

    void songAddresses()
    {
        QFETCH(int, number);
        QFETCH(QString, address);
        QCOMPARE(QString::fromStdString(songPageAddress("http://music.test/", number)), address);
        QCOMPARE(QString::fromStdString(songPageAddress("http://music.test", number)), address);
    }

    void everyOtherSongHasItsAlbum()
    {
        for (int n = 1; n <= 14; ++n) {
            const std::string a = songPageAddress("http://m", n);
            QCOMPARE(a.find("&album_id=") != std::string::npos, n != 6);
        }
    }

    void drawsStayInRangeAndDifferWithinOneTick()
    {
        SongDraw draw;
        std::set<int> seen;
        std::vector<int> sameTick;
        for (int i = 0; i < 400; ++i) {
            const int n = draw.draw(123456); // the same millisecond every time
            QVERIFY(n >= 1 && n <= 14);
            seen.insert(n);
            sameTick.push_back(n);
        }
        // The growing offset reseeds differently each time: many songs come up.
        QVERIFY(seen.size() >= 12);
        // Two fresh draws from the same start give the same songs: it is a seed, not chance.
        SongDraw again;
        for (int i = 0; i < 400; ++i)
            QCOMPARE(again.draw(123456), sameTick[std::size_t(i)]);
    }

    void clickSoundHasItsExactForm()
    {
        const std::vector<std::uint8_t>& wav = clickSound();
        QCOMPARE(wav.size(), std::size_t(66382));
        QCOMPARE(tag(wav, 0), std::string("RIFF"));
        QCOMPARE(le32(wav, 4), std::uint32_t(66382 - 8));
        QCOMPARE(tag(wav, 8), std::string("WAVE"));
        std::size_t pos = 12;
        bool fmt = false;
        bool list = false;
        std::size_t data = 0;
        std::uint32_t dataSize = 0;
        while (pos + 8 <= wav.size()) {
            const std::string id = tag(wav, pos);
            const std::uint32_t size = le32(wav, pos + 4);
            if (id == "fmt ") {
                fmt = true;
                QCOMPARE(le16(wav, pos + 8), std::uint16_t(1));      // PCM
                QCOMPARE(le16(wav, pos + 10), std::uint16_t(2));     // channels
                QCOMPARE(le32(wav, pos + 12), std::uint32_t(44100)); // rate
                QCOMPARE(le16(wav, pos + 22), std::uint16_t(16));    // bits
            } else if (id == "LIST") {
                list = true;
                QCOMPARE(tag(wav, pos + 8), std::string("INFO"));
                QCOMPARE(tag(wav, pos + 12), std::string("ISFT"));
            } else if (id == "data") {
                data = pos + 8;
                dataSize = size;
            }
            pos += 8 + size + (size & 1);
        }
        QVERIFY(fmt && list);
        QCOMPARE(dataSize, std::uint32_t(66304)); // 16,576 frames
        QCOMPARE(pos, wav.size());

        // Loudness: a soft burst, up within 20 ms, peak near 100 ms at ~6 %, gone by 340 ms.
        const auto peakIn = [&](double fromMs, double toMs) {
            int peak = 0;
            for (int f = int(fromMs * 44.1); f < int(toMs * 44.1) && f < 16576; ++f)
                peak = std::max(peak, std::abs(int(std::int16_t(le16(wav, data + std::size_t(f) * 4)))));
            return peak / 32767.0;
        };
        const double overall = peakIn(0, 377);
        QVERIFY2(overall > 0.045 && overall <= 0.065, qPrintable(QString::number(overall)));
        QVERIFY(peakIn(20, 40) > 0.3 * overall);
        QVERIFY(peakIn(80, 130) > 0.9 * overall);
        QCOMPARE(peakIn(340, 377), 0.0);
        QCOMPARE(&clickSound(), &wav); // made once
    }

    // The setting lives beside a copy the user may write to, and in the
    // user's configuration folder for an installed one.
    void configurationFilePlace()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("portable"));
        const QString user = dir.filePath(QStringLiteral("config/kivo-launcher"));
        QVERIFY(QDir().mkpath(program));
        QCOMPARE(Music::configPathFor(program, user),
                 QDir(program).filePath(QStringLiteral("Music configuration.ini")));
        QVERIFY(!QFileInfo::exists(user));
        // A folder that cannot be written to (here: one that is not there,
        // as /usr/bin is not the user's): the user's folder, made on demand.
        const QString installed = dir.filePath(QStringLiteral("usr/bin"));
        QCOMPARE(Music::configPathFor(installed, user),
                 QDir(user).filePath(QStringLiteral("Music configuration.ini")));
        QVERIFY(QFileInfo(user).isDir());
    }
};

QTEST_APPLESS_MAIN(TestMusic)
#include "tst_music.moc"
