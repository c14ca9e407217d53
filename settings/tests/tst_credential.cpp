// The remembered password's encoding: worked examples both ways, the decoder's
// tolerance of odd input, and passwords the Turkish code page cannot hold.

#include "settings/credential.h"
#include "settings/windows1254.h"

#include <QStringDecoder>
#include <QTest>

// Each data-driven slot pairs a _data function that builds named rows with a body that fetches one
// row and checks EncodeCredential, DecodeCredential or canEncodeCredential against it.
class TestCredential : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void decodeOddInput_data();
    void decodeOddInput();
    void unencodablePassword_data();
    void unencodablePassword();
    void codePageTableMatchesSystemConverter();
};

// Each row pairs a password with the exact text EncodeCredential must produce, so any change to
// the output breaks the test even if decoding still works. The ASCII rows cover inputs of one to
// four bytes, and the two single-character rows pin code-page bytes 254 and 128.
void TestCredential::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("encoded");

    QTest::newRow("one byte") << "a"
                              << "OG";
    QTest::newRow("two bytes") << "ab"
                               << "OM8";
    QTest::newRow("three bytes") << "abc"
                                 << "OM9Z";
    QTest::newRow("four bytes") << "abcd"
                                << "OM9ZP0";
    QTest::newRow("s-cedilla is byte 254") << QString::fromUtf8("ş") << "/W";
    QTest::newRow("euro is byte 128") << QString::fromUtf8("€") << "W0";
    QTest::newRow("Turkish letters") << QString::fromUtf8("ĞÜŞİÖÇğüşıöç") << "qDpUtTR7yFp+/VRd";
    QTest::newRow("space and digit") << QString::fromUtf8("Şifre 1ğ") << "tcbcScKWCV0";
    // An empty password must encode to an empty text that still counts as success.
    QTest::newRow("empty") << ""
                           << "";
}

void TestCredential::roundTrip()
{
    QFETCH(QString, password);
    QFETCH(QString, encoded);

    // ok starts false, so the check below proves that EncodeCredential sets it to true.
    bool ok = false;
    const QString code = EncodeCredential(password, &ok);
    QVERIFY(ok);
    QCOMPARE(code, encoded);
    // An empty password gives an empty but non-null text, because a null result is what marks
    // failure in unencodablePassword.
    QVERIFY(!code.isNull());
    QVERIFY(canEncodeCredential(password));
    QCOMPARE(DecodeCredential(encoded), password);
}

// The decoder never fails. It stops at the first character outside its symbol set, drops bits that
// do not fill a byte, and treats letter case as part of the symbol.
void TestCredential::decodeOddInput_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("stops at padding sign") << "OM9Z="
                                           << "abc";
    QTest::newRow("stops at first non-symbol") << "OM9Z OM8"
                                               << "abc";
    QTest::newRow("left-over bits dropped") << "OH"
                                            << "a";
    QTest::newRow("one symbol is no byte") << "O"
                                           << "";
    QTest::newRow("non-symbol first") << "=OG"
                                      << "";
    // Lower-case symbols give a different byte, here one that decodes to Ê, rather than being
    // folded to upper case.
    QTest::newRow("case matters") << "og" << QString::fromUtf8("Ê");
}

void TestCredential::decodeOddInput()
{
    QFETCH(QString, encoded);
    QFETCH(QString, decoded);
    QCOMPARE(DecodeCredential(encoded), decoded);
}

void TestCredential::unencodablePassword_data()
{
    QTest::addColumn<QString>("password");

    QTest::newRow("schwa") << QString::fromUtf8("parolaə");
    QTest::newRow("CJK") << QString::fromUtf8("中");
    QTest::newRow("emoji (surrogate pair)") << QString::fromUtf8("a😀");
    // The combining cedilla has no byte of its own, and the encoder is expected not to compose s
    // plus cedilla into ş.
    QTest::newRow("decomposed s-cedilla") << QString::fromUtf8("s\u0327");
    // Byte F0 decodes to ğ in this code page, so U+00F0 has no byte at all.
    QTest::newRow("Icelandic eth, replaced in the Turkish page") << QString::fromUtf8("ð");
}

void TestCredential::unencodablePassword()
{
    QFETCH(QString, password);

    // ok starts true, so the check below proves that the encoder clears it.
    bool ok = true;
    const QString code = EncodeCredential(password, &ok);
    QVERIFY(!ok);
    // Failure gives a null QString, not an empty one, which keeps it apart from the empty password
    // in roundTrip.
    QVERIFY(code.isNull());
    QVERIFY(!canEncodeCredential(password));
}

// Checks the hand-built table against Qt's own converter where the build has one, and otherwise
// skips.
void TestCredential::codePageTableMatchesSystemConverter()
{
    QStringDecoder system("windows-1254");
    if (!system.isValid())
        QSKIP("this Qt build has no windows-1254 converter to compare with");

    // All 256 byte values are tried, including the unassigned ones.
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString ours = Windows1254::decode(byte);
        QCOMPARE(ours, QString(system(byte)));
        // Encoding the decoded character must give back the same single byte. value_or turns a
        // failed encode into a visible mismatch instead of dereferencing an empty optional.
        QCOMPARE(Windows1254::encode(ours).value_or(QByteArray("none")), byte);
    }
}

QTEST_GUILESS_MAIN(TestCredential)
#include "tst_credential.moc"
