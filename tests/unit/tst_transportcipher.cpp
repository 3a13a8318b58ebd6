// The transport form of the update service's texts. The known answers come
// from tests/unit/vectors/transport_vectors.py, an independent reading of
// the cipher; its header works the digit rules through by hand.

#include "update/transportcipher.h"

#include <QtTest>

#include <random>

using namespace std::string_literals;

namespace {

// Pins the transport form of texts down to the byte. A text is XORed with a keystream made from
// the key and written as two upper-case digits per byte; decoding reads the digits, applies the
// same keystream and ends the text at a zero byte. Fixed answers check the whole path, the
// keystream and the digit reading separately, so a failure points at one stage. A round trip over
// random keys and texts then covers many lengths.
const std::string DemoKey = "KIVOLAUNCHERUPDATE,NOTESKY";

QByteArray hex(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toHex().toUpper();
}

std::string unhex(const char* digits)
{
    return QByteArray::fromHex(digits).toStdString();
}

// The length of a alone sets the loop, so b must be at least as long.
std::string xorBytes(std::string a, const std::string& b)
{
    for (std::size_t n = 0; n < a.size(); ++n)
        a[n] = char(a[n] ^ b[n]);
    return a;
}

std::string longKey()
{
    // Bytes 1 to 255 and then XYZ make 258 bytes, so the 256 that count end with the X.
    std::string key;
    for (int b = 1; b < 256; ++b)
        key.push_back(char(b));
    return key + "XYZ";
}

} // namespace

// Lets QtTest carry std::string in data columns, for addColumn() and QFETCH.
Q_DECLARE_METATYPE(std::string)

class TestTransportCipher final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void knownAnswers_data()
    {
        QTest::addColumn<std::string>("key");
        QTest::addColumn<std::string>("text");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("demo key, ASCII") << DemoKey << "Hello"s << QByteArray("EFD198F971");
        // "修复已知问题，提升稳定性" in GBK.
        QTest::newRow("demo key, GBK")
            << DemoKey << unhex("D0DEB8B4D2D1D6AACECACCE2A3ACCCE1C9FDCEC8B6A8D0D4")
            << QByteArray("776A4C21CC0512CEEEAC8F1353B53BE71DAE7AC996F94064");
        // Agrees with the stream for A in keystreams_data(): 61 ^ E5 = 84, 62 ^ 56 = 34 and 63 ^
        // 57 = 34.
        QTest::newRow("one-character key") << "A"s << "abc"s << QByteArray("843434");
        QTest::newRow("empty key") << ""s << "zero key"s << QByteArray("6BEE181899F732BB");
        QTest::newRow("258-byte key") << longKey() << "long key"s
                                      << QByteArray("0AD7439EAEF07AAD");
    }

    void knownAnswers()
    {
        QFETCH(std::string, key);
        QFETCH(std::string, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(QByteArray::fromStdString(encodeTransportText(text, key)), encoded);
        // With true the given key decodes and the last argument, the default key, must have no
        // effect. The next check shows that lower-case digits are read alike.
        QCOMPARE(decodeTransportText(encoded.toStdString(), key, true, "ignored"), text);
        QCOMPARE(decodeTransportText(encoded.toLower().toStdString(), key, true, "ignored"),
                 text);
    }

    void keystreams_data()
    {
        QTest::addColumn<std::string>("key");
        QTest::addColumn<QByteArray>("stream");
        // A key of one character is 256 copies of it; the empty key 256 zeros.
        QTest::newRow("A") << "A"s << QByteArray("E556570AD4F8F5D6");
        QTest::newRow("A x 256") << std::string(256, 'A') << QByteArray("E556570AD4F8F5D6");
        QTest::newRow("empty") << ""s << QByteArray("118B6A77B99C57C2");
        QTest::newRow("256 zeros") << std::string(256, '\0') << QByteArray("118B6A77B99C57C2");
        // Only the first 256 bytes of a long key count.
        QTest::newRow("first 256 of the long key")
            << longKey().substr(0, 256) << hex(xorBytes(unhex("0AD7439EAEF07AAD"), "long key"s));
    }

    void keystreams()
    {
        QFETCH(std::string, key);
        QFETCH(QByteArray, stream);
        // XOR with zeros leaves the keystream itself. Two digits stand for one byte, so 16 digits
        // ask for 8 zeros.
        std::string zeros(std::size_t(stream.size() / 2), '\0');
        transport_detail::applyKeystream(zeros, key);
        QCOMPARE(hex(zeros), stream);
    }

    void digitRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("lower case") << QByteArray("3f") << QByteArray("3F");
        QTest::newRow("upper case") << QByteArray("3F") << QByteArray("3F");
        QTest::newRow("odd last digit alone") << QByteArray("A17") << QByteArray("A107");
        QTest::newRow("one digit") << QByteArray("c") << QByteArray("0C");
        // This row and the three after it fit a rule where a character that is no digit counts as
        // -2, modulo 256: G1 is -2 * 16 + 1 = -31, or E1; zz is -32 - 2 = -34, or DE; 1- is 16 - 2
        // = 14, or 0E.
        QTest::newRow("other character first") << QByteArray("G1") << QByteArray("E1");
        QTest::newRow("other characters both") << QByteArray("zz") << QByteArray("DE");
        QTest::newRow("other character second") << QByteArray("1-") << QByteArray("0E");
        QTest::newRow("mixed") << QByteArray("0G1zz7") << QByteArray("FE0EE7");
    }

    void digitRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(hex(transport_detail::hexToBytes(text.toStdString())), bytes);
    }

    void decodesWithTheRightKey()
    {
        // use_given_key false: the given key is ignored, the default one used.
        QCOMPARE(decodeTransportText("EFD198F971", "wrong", false, DemoKey), "Hello"s);
        QCOMPARE(decodeTransportText("EFD198F971", DemoKey, true, "wrong"), "Hello"s);
        QVERIFY(decodeTransportText("EFD198F971", "wrong", true, DemoKey) != "Hello"s);
        // Non-hexadecimal input still decodes, through the digit rules.
        QCOMPARE(hex(decodeTransportText("0G1zz7", "", false, DemoKey)), QByteArray("59BA13"));
        QCOMPARE(decodeTransportText("", "", false, DemoKey), ""s);
    }

    void decodedTextEndsAtAZeroByte()
    {
        // The length 5 is needed: without it the constructor would stop at the zero and take only
        // ab.
        const std::string plain("ab\0cd", 5);
        const std::string encoded = encodeTransportText(plain, DemoKey);
        // Encoding does not stop at the zero: five bytes give ten digits. The cut comes in
        // decoding.
        QCOMPARE(encoded.size(), std::size_t(10));
        QCOMPARE(decodeTransportText(encoded, "", false, DemoKey), "ab"s);
        // A leading zero leaves nothing.
        QCOMPARE(decodeTransportText(encodeTransportText(std::string(1, '\0') + "x", DemoKey), "",
                                     false, DemoKey),
                 ""s);
    }

    void encodingWritesTwoUpperCaseDigitsPerByte()
    {
        const std::string encoded = encodeTransportText("Hello", "A");
        QCOMPARE(encoded.size(), std::size_t(10));
        for (char c : encoded)
            QVERIFY(std::string_view("0123456789ABCDEF").find(c) != std::string_view::npos);
    }

    void roundTripOverRandomKeysAndTexts()
    {
        // The fixed seed repeats the same keys and texts on each run, so a failing round can be
        // reproduced.
        std::mt19937 rng(20261215);
        std::uniform_int_distribution<int> byte(1, 255); // no zero inside a text
        std::uniform_int_distribution<int> length(0, 700);
        for (int round = 0; round < 300; ++round) {
            // Key lengths range from 0 to 299, so the empty key and keys beyond the 256 bytes that
            // count are both within reach.
            std::string key(std::size_t(length(rng) % 300), '\0');
            for (char& c : key)
                c = char(byte(rng));
            std::string text(std::size_t(length(rng)), '\0');
            for (char& c : text)
                c = char(byte(rng));
            const std::string encoded = encodeTransportText(text, key);
            QCOMPARE(decodeTransportText(encoded, key, true, ""), text);
        }
    }
};

// Creates no application object; these tests need no event loop.
QTEST_APPLESS_MAIN(TestTransportCipher)
#include "tst_transportcipher.moc"
