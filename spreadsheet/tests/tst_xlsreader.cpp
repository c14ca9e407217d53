// The reader on workbooks made by our writer, on files that are not
// workbooks, and on damaged ones.

#include "biffrecords.h"
#include "compoundfile.h"
#include "xlsreader.h"
#include "xlswriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray load(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool saveStream(const QString &path, const QByteArray &stream)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           xls::cfb::writeSingleStream(f, QStringLiteral("Workbook"), stream);
}

// Puts `record` right after the globals' BOF and moves the sheet pointers.
QByteArray insertAfterBof(const QByteArray &stream, quint16 id, const QByteArray &data)
{
    QByteArray rec(4, '\0');
    qToLittleEndian(id, rec.data());
    qToLittleEndian(quint16(data.size()), rec.data() + 2);
    rec += data;
    bool ok = false;
    const QList<biff::Record> recs = biff::records(stream, &ok);
    QByteArray out = stream;
    const qsizetype at = recs[1].pos;
    for (const biff::Record &r : recs) {
        if (r.id == biff::BoundSheet) {
            const qsizetype field = r.pos + 4;
            qToLittleEndian(biff::u32(stream, field) + quint32(rec.size()), out.data() + field);
        }
    }
    out.insert(at, rec);
    return out;
}

} // namespace

class TestXlsReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cellTexts_data();
    void cellTexts();
    void numberTexts_data();
    void numberTexts();
    void trailingEmpties();
    void longTexts();
    void refusedFiles_data();
    void refusedFiles();
    void damagedStringTable();
    void damagedFiles();

private:
    QTemporaryDir m_dir;
};

void TestXlsReader::cellTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("Turkish text") << QVariant(QStringLiteral("Çağrı İşık ğüşöçı ĞÜŞÖÇİ"))
                                  << QStringLiteral("Çağrı İşık ğüşöçı ĞÜŞÖÇİ");
    QTest::newRow("spaces kept") << QVariant(QStringLiteral("  34 ABC 12 "))
                                 << QStringLiteral("  34 ABC 12 ");
    QTest::newRow("digits as text") << QVariant(QStringLiteral("0532")) << QStringLiteral("0532");
    QTest::newRow("zero") << QVariant(0) << QStringLiteral("0");
    QTest::newRow("negative") << QVariant(-42) << QStringLiteral("-42");
    QTest::newRow("beyond RK") << QVariant(1000000000) << QStringLiteral("1000000000");
    QTest::newRow("beyond int") << QVariant(qlonglong(12345678901))
                                << QStringLiteral("12345678901");
    QTest::newRow("decimal") << QVariant(12.5) << QStringLiteral("12,5");
    QTest::newRow("negative decimal") << QVariant(-0.001) << QStringLiteral("-0,001");
    QTest::newRow("no grouping") << QVariant(1234567.25) << QStringLiteral("1234567,25");
    QTest::newRow("whole double") << QVariant(1e12) << QStringLiteral("1000000000000");
    QTest::newRow("date") << QVariant(QDate(2010, 12, 31)) << QStringLiteral("31.12.2010");
    QTest::newRow("leap day") << QVariant(QDate(2024, 2, 29)) << QStringLiteral("29.02.2024");
    QTest::newRow("1 March 1900") << QVariant(QDate(1900, 3, 1)) << QStringLiteral("01.03.1900");
    QTest::newRow("before March 1900")
        << QVariant(QDate(1900, 1, 1)) << QStringLiteral("01.01.1900");
    QTest::newRow("time") << QVariant(QTime(17, 45)) << QStringLiteral("17:45");
    QTest::newRow("time with seconds") << QVariant(QTime(23, 59, 59)) << QStringLiteral("23:59:59");
    QTest::newRow("midnight") << QVariant(QTime(0, 0)) << QStringLiteral("00:00");
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2010, 12, 31), QTime(17, 45)))
                                   << QStringLiteral("31.12.2010 17:45");
    QTest::newRow("date and time with seconds")
        << QVariant(QDateTime(QDate(2011, 1, 2), QTime(3, 4, 5)))
        << QStringLiteral("02.01.2011 03:04:05");
    QTest::newRow("true") << QVariant(true) << QStringLiteral("1");
    QTest::newRow("false") << QVariant(false) << QStringLiteral("0");
    QTest::newRow("NaN") << QVariant(qQNaN()) << QStringLiteral("#SAYI!");
    QTest::newRow("empty") << QVariant() << QString();
}

// What the writer puts down, the reader gives back as the import expects it.
void TestXlsReader::cellTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("Değer"), QStringLiteral("Son")};
    sheet.rows.push_back({value, QStringLiteral("son")});
    const QString path = m_dir.filePath(QStringLiteral("cell.xls"));
    xls::Writer writer;
    QVERIFY2(writer.write(path, sheet), qPrintable(writer.errorString()));
    xls::Reader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
    QCOMPARE(reader.rowCount(), 2);
    QCOMPARE(reader.columnCount(), 2);
    QCOMPARE(reader.sheetName(), QStringLiteral("Sayfa1"));
    QCOMPARE(reader.text(1, 1), QStringLiteral("Değer"));
    QCOMPARE(reader.text(2, 1), text);
    QCOMPARE(reader.text(2, 2), QStringLiteral("son"));
}

void TestXlsReader::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("binary noise") << 0.1 + 0.2 << QStringLiteral("0,3");
    QTest::newRow("2^53") << 9007199254740992.0 << QStringLiteral("9007199254740992");
    QTest::newRow("beyond 2^53") << 1e20 << QStringLiteral("1E+20");
    QTest::newRow("tiny") << 1e-7 << QStringLiteral("1E-07");
    QTest::newRow("fifteen digits") << 1234.56789012345 << QStringLiteral("1234,56789012345");
    QTest::newRow("infinity") << qInf() << QString();
}

void TestXlsReader::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(xls::formatNumber(value), text);
}

// Rows and columns that only hold empty cells at the end are not data;
// cells outside the sheet read as empty.
void TestXlsReader::trailingEmpties()
{
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("A"), QStringLiteral("B"), QString()};
    sheet.rows.push_back({1, QVariant(), QString()});
    sheet.rows.push_back({QVariant(), 2});
    sheet.rows.push_back({QString(), QVariant(), QDate()});
    sheet.rows.push_back({});
    const QString path = m_dir.filePath(QStringLiteral("empties.xls"));
    xls::Writer writer;
    QVERIFY(writer.write(path, sheet));
    xls::Reader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
    QCOMPARE(reader.rowCount(), 3);
    QCOMPARE(reader.columnCount(), 2);
    QCOMPARE(reader.text(2, 1), QStringLiteral("1"));
    QCOMPARE(reader.text(2, 2), QString());
    QCOMPARE(reader.text(3, 1), QString());
    QCOMPARE(reader.text(3, 2), QStringLiteral("2"));
    QCOMPARE(reader.text(0, 1), QString());
    QCOMPARE(reader.text(4, 1), QString());
    QCOMPARE(reader.text(1, 3), QString());
}

// Texts up to about two records long come back whole; longer ones, which
// the parser cannot take, are refused by name instead of read as garbage.
void TestXlsReader::longTexts()
{
    const QString wide = QString(8000, u'ş');
    const QString narrow = QString(16000, u'a');
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("Not")};
    sheet.rows.push_back({QStringLiteral("kısa")});
    sheet.rows.push_back({wide});
    sheet.rows.push_back({narrow});
    sheet.rows.push_back({QStringLiteral("son")});
    const QString path = m_dir.filePath(QStringLiteral("long.xls"));
    xls::Writer writer;
    QVERIFY(writer.write(path, sheet));
    xls::Reader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
    QCOMPARE(reader.text(3, 1), wide);
    QCOMPARE(reader.text(4, 1), narrow);
    QCOMPARE(reader.text(5, 1), QStringLiteral("son"));

    sheet.rows.push_back({QString(20000, u'ğ')});
    QVERIFY(writer.write(path, sheet));
    QVERIFY(!reader.open(path));
    QVERIFY2(reader.errorString().contains(QStringLiteral("20000 karakterlik")),
             qPrintable(reader.errorString()));
    QCOMPARE(reader.rowCount(), 0);
}

void TestXlsReader::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: made in the test
    QTest::addColumn<QString>("says");

    QTest::newRow("missing") << QStringLiteral("yok.xls") << QByteArray() << "bulunamadı";
    QTest::newRow("folder") << QStringLiteral("klasor.xls") << QByteArray() << "dosya değil";
    QTest::newRow("empty file") << QStringLiteral("bos.xls") << QByteArray("") << "(.xls) değil";
    QTest::newRow("text") << QStringLiteral("liste.csv")
                          << QByteArray("Plaka;Marka\n34 ABC 12;Ford\n") << "(.xls) değil";
    QTest::newRow("xlsx") << QStringLiteral("yeni.xlsx")
                          << QByteArray("PK\x03\x04\x14\x00\x06\x00rest", 12) << ".xlsx";
    QTest::newRow("header only") << QStringLiteral("kisa.xls")
                                 << QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0')
                                 << "Dosya okunamadı";
    QTest::newRow("encrypted") << QStringLiteral("parola.xls") << QByteArray() << "parola";
}

// Whatever is wrong with a file, open() says so in Turkish and names it.
void TestXlsReader::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    const QString path = m_dir.filePath(name);
    if (name == QLatin1String("klasor.xls")) {
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    } else if (name == QLatin1String("parola.xls")) {
        xls::Sheet sheet;
        sheet.captions = {QStringLiteral("A")};
        sheet.rows.push_back({1});
        QByteArray stream;
        QVERIFY(xls::buildWorkbookStream(sheet, &stream, nullptr));
        // FILEPASS with an RC4 header: version 1.1, zero salt and verifier.
        QByteArray filePass = QByteArray::fromHex("010001000100") + QByteArray(48, '\0');
        QVERIFY(saveStream(path, insertAfterBof(stream, biff::FilePass, filePass)));
    } else if (name != QLatin1String("yok.xls")) {
        QVERIFY(save(path, content));
    }
    xls::Reader reader;
    QVERIFY(!reader.open(path));
    QVERIFY2(reader.errorString().startsWith(QStringLiteral("Dosya okunamadı: ") +
                                             QDir::toNativeSeparators(path) + u':'),
             qPrintable(reader.errorString()));
    QVERIFY2(reader.errorString().contains(says), qPrintable(reader.errorString()));
    QVERIFY(!reader.isOpen());
    QCOMPARE(reader.rowCount(), 0);
    QCOMPARE(reader.text(1, 1), QString());
}

// One flipped bit in a string's flag byte announces phonetic data that is
// not there; the reader must refuse the file, not read past the table.
void TestXlsReader::damagedStringTable()
{
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("Ad"), QStringLiteral("Sayı")};
    for (int i = 0; i < 3000; ++i)
        sheet.rows.push_back({QStringLiteral("s%1").arg(i), 42});
    QByteArray stream;
    QVERIFY(xls::buildWorkbookStream(sheet, &stream, nullptr));
    bool ok = false;
    const QList<biff::Record> recs = biff::records(stream, &ok);
    qsizetype flagsAt = -1;
    for (const biff::Record &r : recs) {
        if (r.id != biff::Sst)
            continue;
        qsizetype at = 8;
        for (int n = 0; n < 100; ++n) {
            const int cch = biff::u16(r.data, at);
            const bool wide = r.data[at + 2] & 1;
            at += 3 + cch * (wide ? 2 : 1);
        }
        flagsAt = r.pos + 4 + at + 2;
    }
    QVERIFY(flagsAt > 0);
    QCOMPARE(stream[flagsAt], '\0');
    stream[flagsAt] = 0x04;
    const QString path = m_dir.filePath(QStringLiteral("sst.xls"));
    QVERIFY(saveStream(path, stream));
    xls::Reader reader;
    QVERIFY(!reader.open(path));
    QVERIFY2(reader.errorString().contains(QStringLiteral("bozuk")),
             qPrintable(reader.errorString()));
}

// Truncated and bit-flipped copies of a workbook give an error or data,
// never a crash or a hang.
void TestXlsReader::damagedFiles()
{
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("Plaka"), QStringLiteral("Sahibi"), QStringLiteral("Tarih"),
                      QStringLiteral("Tutar")};
    for (int i = 0; i < 1500; ++i)
        sheet.rows.push_back({QStringLiteral("34 ABC %1").arg(i),
                              QStringLiteral("Şoför %1 Işıklı").arg(i % 97),
                              QDate(2020, 1, 1).addDays(i), i * 1.25});
    const QString source = m_dir.filePath(QStringLiteral("saglam.xls"));
    xls::Writer writer;
    QVERIFY(writer.write(source, sheet));
    const QByteArray good = load(source);

    QRandomGenerator random(20240612);
    const QString path = m_dir.filePath(QStringLiteral("bozuk.xls"));
    QElapsedTimer clock;
    clock.start();
    int opened = 0;
    for (int round = 0; round < 240; ++round) {
        QByteArray bad = good;
        if (round % 3 == 0) {
            bad.truncate(random.bounded(int(good.size())));
        } else {
            // Flips concentrated on the header, the tables at the end and
            // the records, where a wrong bit does the most damage.
            const int flips = 1 + random.bounded(8);
            for (int k = 0; k < flips; ++k) {
                const int zone = random.bounded(3);
                const int at = zone == 0   ? random.bounded(512)
                               : zone == 1 ? int(good.size()) - 1 - random.bounded(4096)
                                           : random.bounded(int(good.size()));
                bad[at] = char(bad[at] ^ (1 << random.bounded(8)));
            }
        }
        QVERIFY(save(path, bad));
        xls::Reader reader;
        if (reader.open(path)) {
            ++opened;
            QVERIFY(reader.rowCount() >= 0 && reader.rowCount() <= 65536);
            QVERIFY(reader.columnCount() >= 0 && reader.columnCount() <= 256);
            for (int r = 1; r <= reader.rowCount(); ++r)
                for (int c = 1; c <= reader.columnCount(); ++c)
                    reader.text(r, c);
        } else {
            QVERIFY(reader.errorString().startsWith(QStringLiteral("Dosya okunamadı: ")));
        }
    }
    QVERIFY(opened > 0); // many flips hit cell data only
    QVERIFY(clock.elapsed() < 120000);
}

QTEST_GUILESS_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
