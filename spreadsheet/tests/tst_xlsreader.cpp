// The reader on workbooks made by our writer, on workbook streams changed
// record by record to hold what other programs write, on files that are not
// workbooks, and on damaged ones.

#include "biffrecords.h"
#include "compoundfile.h"
#include "xlsreader.h"
#include "xlswriter.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace biff;

namespace {

// Returns true only when the file opens and every byte is written, so a short write counts as
// failure; refusedFiles uses it to put each row's content on disk.
bool save(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Reads the whole file, or gives an empty array when it cannot be opened.
QByteArray load(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A compound file holding `stream` under `name`.
QByteArray container(const QByteArray &stream, const QString &name = QStringLiteral("Workbook"))
{
    // A QBuffer with no array of its own writes into an internal QByteArray, which data() hands
    // back once writeSingleStream has filled it.
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    xls::cfb::writeSingleStream(b, name, stream);
    return b.data();
}

// Gives the bare workbook stream, not wrapped in a compound file, so tests can split and edit its
// records before wrapping it with container().
QByteArray workbookStream(const xls::Sheet &sheet)
{
    QByteArray s;
    xls::buildWorkbookStream(sheet, &s, nullptr);
    return s;
}

// A small workbook: captions, then a date, a text and a number.
QByteArray smallStream()
{
    // Row 1 of the read sheet holds the captions, so the date lands at row 2, column 1 and must
    // read back as 31.12.2010.
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    sheet.rows.push_back({QDate(2010, 12, 31), QStringLiteral("x"), 5});
    return workbookStream(sheet);
}

// The stream with its records changed by `edit`.
QByteArray edited(const QByteArray &stream, const std::function<void(QList<Record> &)> &edit)
{
    // Splits the stream into records, lets `edit` change the list in place, and joins the records
    // again with build().
    bool ok = false;
    QList<Record> recs = records(stream, &ok);
    edit(recs);
    return build(recs);
}

// Linear search from index `from` for the first record with this id; returns -1 when no later
// record has it.
qsizetype find(const QList<Record> &recs, quint16 id, qsizetype from = 0)
{
    for (qsizetype i = from; i < recs.size(); ++i)
        if (recs[i].id == id)
            return i;
    return -1;
}

// Position of the first worksheet's first cell record.
qsizetype firstCell(const QList<Record> &recs)
{
    // Starting at index 1 skips the BOF at index 0 that opens the workbook globals, so the next
    // BOF opens the first sheet substream in record order. The loop tries the record types in the
    // listed order and returns the first type found, which is not always the earliest cell in the
    // sheet.
    const qsizetype sheetBof = find(recs, Bof, 1);
    for (quint16 id : {LabelSst, Rk, Number})
        if (const qsizetype at = find(recs, id, sheetBof); at > 0)
            return at;
    return -1;
}

// Six little-endian bytes: row, column and format index, both 0-based. The MULRK row keeps only
// the first four because that record has no format index there.
QByteArray cellHead(quint16 row, quint16 col, quint16 xf)
{
    QByteArray b(6, '\0');
    qToLittleEndian(row, b.data());
    qToLittleEndian(col, b.data() + 2);
    qToLittleEndian(xf, b.data() + 4);
    return b;
}

// FORMULA with an empty expression and the given 8-byte result.
Record formula(quint16 row, quint16 col, quint16 xf, const QByteArray &result)
{
    return record(Formula, cellHead(row, col, xf) + result + QByteArray(8, '\0'));
}

QByteArray numberResult(double v)
{
    // The 8 little-endian bytes of the IEEE double, as a formula's cached numeric result.
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A result other than a number: 0 text (in the next STRING record),
// 1 boolean, 2 error, 3 empty.
QByteArray specialResult(quint8 type, quint8 value)
{
    // Bytes 6 and 7 set to 0xFF make the top 16 bits of the value all ones. As a double that is a
    // NaN, so these bytes cannot be read as a plain number result. Byte 0 gives the kind and byte
    // 2 the boolean or error value.
    QByteArray b(8, '\0');
    b[0] = char(type);
    b[2] = char(value);
    b[6] = b[7] = char(0xFF);
    return b;
}

QByteArray u16Bytes(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray u32Bytes(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// UTF-16 code units, little-endian, with no length or flag byte in front. A character outside the
// BMP becomes two units.
QByteArray wideChars(const QString &s)
{
    QByteArray b;
    for (QChar c : s)
        b += u16Bytes(c.unicode());
    return b;
}

} // namespace

// QTest runs the private slots in declaration order and feeds each test from the _data slot of the
// same name. All tests write into the one temporary directory, which is removed when the object is
// destroyed.
class TestXlsReader : public QObject
{
    Q_OBJECT

private slots:
    // Every test writes its files into m_dir, so a directory that could not be made fails the
    // whole run here.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cellTexts_data();
    void cellTexts();
    void numberTexts_data();
    void numberTexts();
    void trailingEmpties();
    void longTexts();
    void workbookRecords_data();
    void workbookRecords();
    void refusedFiles_data();
    void refusedFiles();
    void damagedFiles();

private:
    QTemporaryDir m_dir;
};

// Each row gives a value for the first data cell and the text the reader must return for it.
// Decimals use a comma, dates dd.MM.yyyy, and seconds appear only when they are not zero.
void TestXlsReader::cellTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("Turkish text") << QVariant(QStringLiteral("Çağrı İşık ğüşöçı ĞÜŞÖÇİ"))
                                  << QStringLiteral("Çağrı İşık ğüşöçı ĞÜŞÖÇİ");
    QTest::newRow("spaces kept") << QVariant(QStringLiteral("  34 ABC 12 "))
                                 << QStringLiteral("  34 ABC 12 ");
    QTest::newRow("digits as text") << QVariant(QStringLiteral("0532")) << QStringLiteral("0532");
    const QString nul = QStringLiteral("34 ABC") + QChar(0) + QStringLiteral("12");
    QTest::newRow("NUL inside") << QVariant(nul) << nul;
    QTest::newRow("emoji") << QVariant(QStringLiteral("😀 araç")) << QStringLiteral("😀 araç");
    QTest::newRow("zero") << QVariant(0) << QStringLiteral("0");
    QTest::newRow("negative") << QVariant(-42) << QStringLiteral("-42");
    // RK integers hold 30 signed bits, so 1000000000 is larger than any RK integer and the writer
    // must store it another way.
    QTest::newRow("beyond RK") << QVariant(1000000000) << QStringLiteral("1000000000");
    QTest::newRow("beyond int") << QVariant(qlonglong(12345678901))
                                << QStringLiteral("12345678901");
    QTest::newRow("decimal") << QVariant(12.5) << QStringLiteral("12,5");
    QTest::newRow("negative decimal") << QVariant(-0.001) << QStringLiteral("-0,001");
    QTest::newRow("no grouping") << QVariant(1234567.25) << QStringLiteral("1234567,25");
    QTest::newRow("whole double") << QVariant(1e12) << QStringLiteral("1000000000000");
    QTest::newRow("date") << QVariant(QDate(2010, 12, 31)) << QStringLiteral("31.12.2010");
    QTest::newRow("leap day") << QVariant(QDate(2024, 2, 29)) << QStringLiteral("29.02.2024");
    // 1 March 1900 and 1 January 1900 sit on either side of the 29 February 1900 that the 1900
    // date system counts, so a one-day shift in either direction would show here.
    QTest::newRow("1 March 1900") << QVariant(QDate(1900, 3, 1)) << QStringLiteral("01.03.1900");
    QTest::newRow("before March 1900")
        << QVariant(QDate(1900, 1, 1)) << QStringLiteral("01.01.1900");
    QTest::newRow("2031") << QVariant(QDate(2031, 6, 30)) << QStringLiteral("30.06.2031");
    // 2100 is no leap year; 2400 is.
    QTest::newRow("1 March 2100") << QVariant(QDate(2100, 3, 1)) << QStringLiteral("01.03.2100");
    QTest::newRow("end of 2100") << QVariant(QDate(2100, 12, 31)) << QStringLiteral("31.12.2100");
    QTest::newRow("leap day 2400") << QVariant(QDate(2400, 2, 29)) << QStringLiteral("29.02.2400");
    QTest::newRow("last date") << QVariant(QDate(9999, 12, 31)) << QStringLiteral("31.12.9999");
    QTest::newRow("time") << QVariant(QTime(17, 45)) << QStringLiteral("17:45");
    QTest::newRow("time with seconds") << QVariant(QTime(23, 59, 59)) << QStringLiteral("23:59:59");
    QTest::newRow("midnight") << QVariant(QTime(0, 0)) << QStringLiteral("00:00");
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2010, 12, 31), QTime(17, 45)))
                                   << QStringLiteral("31.12.2010 17:45");
    QTest::newRow("date and time with seconds")
        << QVariant(QDateTime(QDate(2011, 1, 2), QTime(3, 4, 5)))
        << QStringLiteral("02.01.2011 03:04:05");
    // 23:59:59.999 is rounded to the whole second, which carries into the next day, so 1 March
    // 2100 reads back as 02.03.2100 00:00.
    QTest::newRow("date and time after 2100")
        << QVariant(QDateTime(QDate(2100, 3, 1), QTime(23, 59, 59, 999)))
        << QStringLiteral("02.03.2100 00:00");
    QTest::newRow("true") << QVariant(true) << QStringLiteral("1");
    QTest::newRow("false") << QVariant(false) << QStringLiteral("0");
    // A NaN comes back as an error text rather than as a number.
    QTest::newRow("NaN") << QVariant(qQNaN()) << QStringLiteral("#SAYI!");
    QTest::newRow("empty") << QVariant() << QString();
}

// What the writer puts down, the reader gives back as the import expects it.
void TestXlsReader::cellTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // The second column, "son", checks that the value under test does not shift or swallow the
    // cell after it.
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("Değer"), QStringLiteral("Son")};
    sheet.rows.push_back({value, QStringLiteral("son")});
    const QString path = m_dir.filePath(QStringLiteral("cell.xls"));
    xls::Writer writer;
    QVERIFY2(writer.write(path, sheet), qPrintable(writer.errorString()));
    xls::Reader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
    // The reader counts rows and columns from 1, with the caption row as row 1, so one data row
    // gives two rows.
    QCOMPARE(reader.rowCount(), 2);
    QCOMPARE(reader.columnCount(), 2);
    QCOMPARE(reader.sheetName(), QStringLiteral("Sayfa1"));
    QCOMPARE(reader.text(1, 1), QStringLiteral("Değer"));
    QCOMPARE(reader.text(2, 1), text);
    QCOMPARE(reader.text(2, 2), QStringLiteral("son"));
}

// Runs formatNumber directly, with no file, on doubles the writer never produces from ordinary
// values.
void TestXlsReader::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    // 0.1 + 0.2 is 0.30000000000000004 in binary. Rounding to at most 15 significant digits gives
    // "0,3", while the fifteen-digit row keeps all its digits.
    QTest::newRow("binary noise") << 0.1 + 0.2 << QStringLiteral("0,3");
    QTest::newRow("2^53") << 9007199254740992.0 << QStringLiteral("9007199254740992");
    // 1e20 lies past 2^53, where whole doubles are no longer exact, and comes out in exponent form
    // as 1E+20.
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
    // The third caption and every value in the third column are empty, and the last two data rows
    // hold only empties. That leaves three rows (captions and two data rows) and two columns.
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
    // Row 0 is below the 1-based range and 70000 by 300 is past any BIFF8 sheet; both read as
    // empty instead of failing.
    QCOMPARE(reader.text(0, 1), QString());
    QCOMPARE(reader.text(4, 1), QString());
    QCOMPARE(reader.text(1, 3), QString());
    QCOMPARE(reader.text(70000, 300), QString());
}

// Texts of any length come back whole, over as many CONTINUE records as
// they take, switching between one- and two-byte characters at a boundary.
void TestXlsReader::longTexts()
{
    // 8000 two-byte 'ş' need 16000 bytes and 32767 'x' need 32767, each more than one record's
    // data can hold, so the string table must continue them. The mixed text changes character
    // width partway through. The emoji text is 32000 UTF-16 units of surrogate pairs.
    const QStringList texts = {QString(8000, u'ş'),
                               QString(16000, u'a'),
                               QString(20000, u'ğ'),
                               QString(32767, u'x'),
                               QString(9000, u'a') + QString(9000, u'ş') + QString(9000, u'b'),
                               QStringLiteral("😀").repeated(16000),
                               QStringLiteral("son")};
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("Not")};
    for (const QString &t : texts)
        sheet.rows.push_back({t});
    const QString path = m_dir.filePath(QStringLiteral("long.xls"));
    xls::Writer writer;
    QVERIFY(writer.write(path, sheet));
    xls::Reader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
    // One row per text plus the caption row.
    QCOMPARE(reader.rowCount(), int(texts.size()) + 1);
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(reader.text(i + 2, 1), texts[i]);
}

void TestXlsReader::workbookRecords_data()
{
    // Each row gives an edited workbook stream, the sheet name the reader must pick, and (row,
    // column, text) triples in the reader's 1-based numbering, held as strings and converted with
    // toInt.
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QList<QStringList>>("cells"); // row, column, text

    const QByteArray small = smallStream();
    QTest::newRow("as written") << small << "Sayfa1"
                                << QList<QStringList>{{"2", "1", "31.12.2010"}, {"2", "2", "x"}};

    // The same serial, 40543, that reads as 31.12.2010 in the 1900 system is counted from 1
    // January 1904 once the DATEMODE record says 1.
    QTest::newRow("1904 date system")
        << edited(small, [](QList<Record> &recs) { recs[find(recs, DateMode)].data = u16Bytes(1); })
        << "Sayfa1"
        << QList<QStringList>{{"2", "1", QDate(1904, 1, 1).addDays(40543).toString("dd.MM.yyyy")}};

    // A text result in a STRING record split over a CONTINUE record, where
    // the characters turn from one byte to two.
    QTest::newRow("formula results") << edited(small, [](QList<Record> &recs) {
        // Inserting at at + i keeps the list's order, so the STRING and CONTINUE records follow
        // the formula whose text result they hold.
        const qsizetype at = firstCell(recs);
        QList<Record> add = {
            formula(2, 3, 15, numberResult(12.5)),
            formula(2, 4, 15, specialResult(0, 0)),
            record(String, u16Bytes(5) + QByteArray(1, '\0') + "ab"),
            record(Continue, QByteArray(1, '\1') + wideChars(QStringLiteral("çğı"))),
            formula(2, 5, 15, specialResult(2, 0x07)),
            formula(2, 6, 15, specialResult(1, 1)),
            formula(2, 7, 15, specialResult(3, 0)),
            formula(2, 8, 16, numberResult(73475)), // a date cell
            formula(2, 9, 15, specialResult(0, 0)), // no STRING follows
        };
        // The formulas sit in 0-based row 2 and columns 3 to 9, which the reader reports as row 3
        // and columns 4 to 10.
        for (qsizetype i = 0; i < add.size(); ++i)
            recs.insert(at + i, add[i]);
    }) << "Sayfa1" << QList<QStringList>{{"3", "4", "12,5"},     {"3", "5", "abçğı"},
                                         {"3", "6", "#SAYI/0!"}, {"3", "7", "1"},
                                         {"3", "8", ""},         {"3", "9", "01.03.2101"},
                                         {"3", "10", ""},        {"2", "1", "31.12.2010"}};

    QTest::newRow("LABEL, RSTRING and MULRK")
        << edited(small,
                  [](QList<Record> &recs) {
                      // Each record is inserted at the same index, so they end up in reverse order
                      // ahead of the original cells; the reader places cells by their row and
                      // column, not by record order.
                      const qsizetype at = firstCell(recs);
                      const QByteArray wide =
                          u16Bytes(4) + QByteArray(1, '\1') + wideChars(QStringLiteral("Işık"));
                      recs.insert(at, record(Label, cellHead(2, 3, 15) + wide));
                      recs.insert(at,
                                  record(0x00D6, cellHead(2, 4, 15) + u16Bytes(3) +
                                                     QByteArray(1, '\0') + "abc" + u16Bytes(0)));
                      // 1 (whole), 2.5 (hundredths), 31.12.2010 in the date format
                      recs.insert(at, record(MulRk, cellHead(2, 5, 15).left(4) + u16Bytes(15) +
                                                        u32Bytes(1 << 2 | 2) + u16Bytes(15) +
                                                        u32Bytes(250 << 2 | 3) + u16Bytes(16) +
                                                        u32Bytes(40543 << 2 | 2) + u16Bytes(7)));
                  })
        << "Sayfa1"
        << QList<QStringList>{{"3", "4", "Işık"},
                              {"3", "5", "abc"},
                              {"3", "6", "1"},
                              {"3", "7", "2,5"},
                              {"3", "8", "31.12.2010"}};

    QTest::newRow("cells out of order, one written twice")
        << edited(small,
                  [](QList<Record> &recs) {
                      // The RK records go just before the first sheet's EOF, after every original
                      // cell.
                      const qsizetype at = find(recs, Eof, find(recs, Bof, 1));
                      // Row 1, column 1 (0-based) is where "x" was written. A later record for the
                      // same cell replaces it, so reader cell (2, 2) reads 7.
                      recs.insert(at, record(Rk, cellHead(1, 1, 15) + u32Bytes(7 << 2 | 2)));
                      // A cell in the caption row placed after row 2's cells lands at reader (1,
                      // 6) without disturbing caption B.
                      recs.insert(at, record(Rk, cellHead(0, 5, 15) + u32Bytes(9 << 2 | 2)));
                  })
        << "Sayfa1" << QList<QStringList>{{"2", "2", "7"}, {"1", "6", "9"}, {"1", "2", "B"}};

    // The first worksheet is the first BOUNDSHEET of a worksheet, wherever
    // its substream lies in the file.
    xls::Sheet two;
    two.captions = {QStringLiteral("Sıra")};
    // Captions plus 65536 rows are one row more than a BIFF8 sheet holds, so the writer starts a
    // second sheet. Sayfa2 gets the caption again and the last value, 65535, at row 2, with
    // nothing at row 3.
    for (int i = 0; i < 65536; ++i)
        two.rows.push_back({i});
    const QByteArray twoSheets = workbookStream(two);
    const QList<QStringList> second = {{"1", "1", "Sıra"}, {"2", "1", "65535"}, {"3", "1", ""}};
    QTest::newRow("sheets listed in another order") << edited(twoSheets, [](QList<Record> &recs) {
        // Swapping the whole data, including stream offsets and names, lists Sayfa2's substream
        // first while the records themselves stay in place.
        const qsizetype a = find(recs, BoundSheet);
        const qsizetype b = find(recs, BoundSheet, a + 1);
        std::swap(recs[a].data, recs[b].data);
    }) << "Sayfa2" << second;
    QTest::newRow("a chart sheet first")
        << edited(twoSheets, [](QList<Record> &recs) { recs[find(recs, BoundSheet)].data[5] = 2; })
        << "Sayfa2" << second;
}

// Records as other programs write them, read through the whole reader.
void TestXlsReader::workbookRecords()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, sheetName);
    QFETCH(QList<QStringList>, cells);
    xls::Reader reader;
    // read() takes the compound file from memory, with a file name used only for messages, instead
    // of a path.
    QVERIFY2(reader.read(container(stream), QStringLiteral("kitap.xls")),
             qPrintable(reader.errorString()));
    QCOMPARE(reader.sheetName(), sheetName);
    for (const QStringList &c : cells)
        QCOMPARE(reader.text(c[0].toInt(), c[1].toInt()), c[2]);
}

void TestXlsReader::refusedFiles_data()
{
    // An empty content is left empty for "missing", made a directory for "folder", and written as
    // a zero-byte file for "empty file".
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty: made in the test
    QTest::addColumn<QString>("says");

    QTest::newRow("missing") << QStringLiteral("yok.xls") << QByteArray() << "bulunamadı";
    QTest::newRow("folder") << QStringLiteral("klasor.xls") << QByteArray() << "dosya değil";
    QTest::newRow("empty file") << QStringLiteral("bos.xls") << QByteArray("")
                                << "çalışma kitabı değil";
    QTest::newRow("text") << QStringLiteral("liste.csv")
                          << QByteArray("Plaka;Marka\n34 ABC 12;Ford\n") << "çalışma kitabı değil";
    // The 12 bytes start a zip archive but stop before its central directory, which is what the
    // reader must report.
    QTest::newRow("zip cut short")
        << QStringLiteral("yeni.xlsx") << QByteArray("PK\x03\x04\x14\x00\x06\x00rest", 12)
        << "zip arşivinin dizini bulunamadı";
    // A 512-byte header with the signature and every other field zero fails the check on the
    // sector size.
    QTest::newRow("header only") << QStringLiteral("kisa.xls")
                                 << QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0')
                                 << "dosya bozuk: başlıktaki sektör boyu";

    const QByteArray small = smallStream();
    QTest::newRow("another document")
        << QStringLiteral("belge.xls") << container(small, QStringLiteral("WordDocument"))
        << "içinde Excel çalışma kitabı yok";
    QTest::newRow("encrypted package")
        << QStringLiteral("sifreli.xls") << container(small, QStringLiteral("EncryptedPackage"))
        << "parola korumalı";
    // FILEPASS with an RC4 header: version 1.1, zero salt and verifier.
    QTest::newRow("encrypted")
        << QStringLiteral("parola.xls")
        << container(edited(small,
                            [](QList<Record> &recs) {
                                recs.insert(1,
                                            record(FilePass, QByteArray::fromHex("010001000100") +
                                                                 QByteArray(48, '\0')));
                            }))
        << "parola korumalı";
    // The high byte of the BOF version set to 5, under the stream name "Book", makes the workbook
    // look like Excel 5.0/95.
    QTest::newRow("Excel 5.0")
        << QStringLiteral("eski.xls")
        << container(edited(small, [](QList<Record> &recs) { recs[0].data[1] = 0x05; }),
                     QStringLiteral("Book"))
        << "Excel 5.0/95";
    // With the only sheet marked as a chart, there is no worksheet left.
    QTest::newRow("no worksheet") << QStringLiteral("grafik.xls")
                                  << container(edited(small,
                                                      [](QList<Record> &recs) {
                                                          recs[find(recs, BoundSheet)].data[5] = 2;
                                                      }))
                                  << "çalışma kitabında çalışma sayfası yok";
    // Dropping the last 30 bytes cuts off the end of the sheet substream, including its EOF.
    QTest::newRow("sheet cut short")
        << QStringLiteral("yarim.xls") << container(small.left(small.size() - 30))
        << "yarıda kesilmiş ya da bozuk: ilk çalışma sayfasının sonu eksik";
    QTest::newRow("sheet offset past the end")
        << QStringLiteral("yer.xls")
        << container(edited(small,
                            [](QList<Record> &recs) {
                                // The first four bytes of BOUNDSHEET give the substream's position
                                // in the stream; 0x7FFFFFFF lies far past its end.
                                recs[find(recs, BoundSheet)].data.replace(0, 4,
                                                                          u32Bytes(0x7FFFFFFF));
                            }))
        << "ilk çalışma sayfasının yeri dosyanın dışında";
    QTest::newRow("column past 256")
        << QStringLiteral("sutun.xls")
        << container(edited(small,
                            [](QList<Record> &recs) {
                                // The 0-based column 300 is reported 1-based as 301.
                                recs.insert(firstCell(recs),
                                            record(Rk, cellHead(1, 300, 15) + u32Bytes(2)));
                            }))
        << "sütunu (301)";
    QTest::newRow("text index past the table")
        << QStringLiteral("metin.xls")
        << container(edited(small,
                            [](QList<Record> &recs) {
                                // Index 99 points far past the few entries in the small workbook's
                                // string table.
                                recs.insert(firstCell(recs),
                                            record(LabelSst, cellHead(1, 0, 15) + u32Bytes(99)));
                            }))
        << "metin tablosunda olmayan";
    QTest::newRow("cell record too short")
        << QStringLiteral("hucre.xls")
        << container(edited(small,
                            [](QList<Record> &recs) {
                                // A NUMBER record with only the six-byte cell head lacks its
                                // 8-byte value.
                                recs.insert(firstCell(recs), record(Number, cellHead(1, 0, 15)));
                            }))
        << "bir hücrenin kaydı eksik";
    // One flipped bit in a string's flag byte announces phonetic data that
    // is not there.
    QTest::newRow("string table that does not add up")
        << QStringLiteral("sst.xls")
        << container(
               edited(small, [](QList<Record> &recs) { recs[find(recs, Sst)].data[8 + 2] = 0x04; }))
        << "metin tablosu eksik ya da hatalı";
}

// Whatever is wrong with a file, open() says what in Turkish and names it.
void TestXlsReader::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    const QString path = m_dir.filePath(name);
    // "missing" writes nothing, "folder" makes a directory by that name, and every other row
    // writes its content to the file.
    if (name == QLatin1String("klasor.xls"))
        QVERIFY(QDir(m_dir.path()).mkpath(name));
    else if (name != QLatin1String("yok.xls"))
        QVERIFY(save(path, content));
    xls::Reader reader;
    QVERIFY(!reader.open(path));
    // Each message begins with the same Turkish prefix, the path in native separators and a colon,
    // then the reason.
    QVERIFY2(reader.errorString().startsWith(QStringLiteral("Dosya okunamadı: ") +
                                             QDir::toNativeSeparators(path) + u':'),
             qPrintable(reader.errorString()));
    QVERIFY2(reader.errorString().contains(says), qPrintable(reader.errorString()));
    // A failed open leaves the reader empty: closed, no rows, and empty text for any cell.
    QVERIFY(!reader.isOpen());
    QCOMPARE(reader.rowCount(), 0);
    QCOMPARE(reader.text(1, 1), QString());
}

// Truncated and bit-flipped copies of a workbook give an error or data,
// never a crash or a hang.
void TestXlsReader::damagedFiles()
{
    xls::Sheet sheet;
    // 1500 rows of texts, dates and decimals make a workbook large enough that random damage lands
    // in many different records.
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

    // A fixed seed makes every round, and so any failure, repeat exactly from run to run.
    QRandomGenerator random(20240612);
    QElapsedTimer clock;
    clock.start();
    int opened = 0;
    for (int round = 0; round < 600; ++round) {
        QByteArray bad = good;
        if (round % 3 == 0) {
            // One round in three cuts the file to a random length from 0 up to one byte short of
            // the whole.
            bad.truncate(random.bounded(int(good.size())));
        } else {
            // Flips concentrated on the header, the tables at the end and
            // the records, where a wrong bit does the most damage.
            const int flips = 1 + random.bounded(8);
            for (int k = 0; k < flips; ++k) {
                const int zone = random.bounded(3);
                // Zone 0 covers the first 512 bytes and zone 1 the last 4096; zone 2 may hit any
                // byte.
                const int at = zone == 0   ? random.bounded(512)
                               : zone == 1 ? int(good.size()) - 1 - random.bounded(4096)
                                           : random.bounded(int(good.size()));
                bad[at] = char(bad[at] ^ (1 << random.bounded(8)));
            }
        }
        xls::Reader reader;
        // An opened file must still keep rows and columns within BIFF8 limits, and every cell is
        // read so that damage reaching text() surfaces here.
        if (reader.read(bad, QStringLiteral("bozuk.xls"))) {
            ++opened;
            QVERIFY(reader.rowCount() >= 0 && reader.rowCount() <= 65536);
            QVERIFY(reader.columnCount() >= 0 && reader.columnCount() <= 256);
            for (int r = 1; r <= reader.rowCount(); ++r)
                for (int c = 1; c <= reader.columnCount(); ++c)
                    reader.text(r, c);
        } else {
            // A refused file must still carry the reader's own message prefix and must not contain
            // the text "hata -".
            QVERIFY(reader.errorString().startsWith(QStringLiteral("Dosya okunamadı: ")));
            QVERIFY2(!reader.errorString().contains(QStringLiteral("hata -")),
                     qPrintable(reader.errorString()));
        }
    }
    QVERIFY(opened > 0); // many flips hit cell data only
    // The time limit turns a hang or a runaway loop on damaged input into a failure.
    QVERIFY(clock.elapsed() < 60000);
}

QTEST_GUILESS_MAIN(TestXlsReader)
#include "tst_xlsreader.moc"
