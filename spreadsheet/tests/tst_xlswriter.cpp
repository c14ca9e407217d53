// Byte-level checks of the BIFF8 workbook stream the writer builds, and of
// its limits and failures.

#include "biffrecords.h"
#include "xlswriter.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace biff;

namespace {

// Builds the workbook stream in memory. On failure the error is only printed as a warning and the
// array is returned as the builder left it, so the callers' record parsing fails rather than this
// call. When sheets is given it receives the worksheet count the builder reports.
QByteArray stream(const xls::Sheet &sheet, int *sheets = nullptr)
{
    QByteArray s;
    QString error;
    if (!xls::buildWorkbookStream(sheet, &s, &error, sheets))
        qWarning() << error;
    return s;
}

// Puts each value in a row of its own, so the values form column A under the optional captions.
xls::Sheet column(const QVariantList &values, const QStringList &captions = {})
{
    xls::Sheet sheet;
    sheet.captions = captions;
    for (const QVariant &v : values)
        sheet.rows.push_back({v});
    return sheet;
}

// Result of readSst. The first failure it finds goes into problem and ends the parse, so the lists
// hold only the strings read before it.
struct SstTable
{
    // Count of string uses in the workbook, the first 32 bits of the SST data.
    quint32 total = 0;
    // Count of distinct strings; readSst decodes exactly this many.
    quint32 unique = 0;
    QStringList strings;
    // Position of each string's 3-byte header in the stream, compared with EXTSST entries.
    QList<qsizetype> starts;       // stream position of each string
    QList<qsizetype> recordStarts; // position of the record each string starts in
    QString problem;
};

// Reads the SST starting at records[at] the way the format lays it down.
SstTable readSst(const QList<Record> &recs, qsizetype at)
{
    SstTable sst;
    // The SST record and every CONTINUE that directly follows it form one body; parts holds them
    // in order, and off is a byte offset inside the current part's data.
    QList<Record> parts{recs[at]};
    for (qsizetype i = at + 1; i < recs.size() && recs[i].id == Continue; ++i)
        parts.append(recs[i]);
    sst.total = u32(parts[0].data, 0);
    sst.unique = u32(parts[0].data, 4);
    // Strings begin after the two 32-bit counts, at offset 8 of the first part.
    qsizetype part = 0;
    qsizetype off = 8;
    for (quint32 n = 0; n < sst.unique; ++n) {
        // A string that ends exactly at a record's end leaves the next one starting at offset 0 of
        // the next CONTINUE, with no flag byte, because only a string cut partway gets one.
        if (off == parts[part].data.size()) {
            ++part;
            off = 0;
        }
        // The 2-byte character count and the flag byte must lie whole in one record; with 2 bytes
        // left in a part the header would straddle the boundary and the check fails.
        if (part >= parts.size() || off + 3 > parts[part].data.size()) {
            sst.problem = QStringLiteral("string %1: header split or missing").arg(n);
            return sst;
        }
        const QByteArray *d = &parts[part].data;
        // pos is where the record header sits, so the data's first byte is at pos + 4.
        sst.starts.append(parts[part].pos + 4 + off);
        sst.recordStarts.append(parts[part].pos);
        const int cch = u16(*d, off);
        const quint8 flags = quint8(d->at(off + 2));
        // Only bit 0, which marks 16-bit characters, may be set; any other bit ends the parse, so
        // the writer must emit plain strings.
        if (flags & ~1) {
            sst.problem = QStringLiteral("string %1: unexpected flags %2").arg(n).arg(flags);
            return sst;
        }
        off += 3;
        bool wide = flags & 1;
        QString s;
        // Characters are read in runs that fit the current part; cch counts UTF-16 units, the same
        // unit QString::size counts.
        while (s.size() < cch) {
            qsizetype avail = parts[part].data.size() - off;
            // The part is used up partway through a string: move to the next CONTINUE, whose first
            // byte must equal the string's own flag byte.
            if (avail == 0) {
                if (++part >= parts.size()) {
                    sst.problem = QStringLiteral("string %1 runs past the SST").arg(n);
                    return sst;
                }
                // A high surrogate as the last unit read means its low half would land in the next
                // record.
                if (!s.isEmpty() && s.back().isHighSurrogate()) {
                    sst.problem =
                        QStringLiteral("string %1: a surrogate pair split over records").arg(n);
                    return sst;
                }
                d = &parts[part].data;
                off = 0;
                const quint8 repeated = quint8(d->at(0));
                if (repeated != flags) {
                    sst.problem = QStringLiteral("string %1: CONTINUE starts with %2, not the "
                                                 "string's flag byte %3")
                                      .arg(n)
                                      .arg(repeated)
                                      .arg(flags);
                    return sst;
                }
                // The repeated byte sets the width for the rest of the string; with the equality
                // check above it always matches the first piece.
                wide = repeated & 1;
                off = 1;
                avail = d->size() - 1;
            }
            const int unit = wide ? 2 : 1;
            // Takes as many whole characters as both the string and the part allow: 9000 narrow
            // characters starting at offset 11 of an 8224-byte part take 8213 here, and the other
            // 787 come from the CONTINUE after its flag byte.
            const qsizetype k = std::min<qsizetype>(cch - s.size(), avail / unit);
            // For a wide string, a part with one odd byte left gives k == 0. With 5000 two-byte
            // characters from offset 11, 4106 of them fill up to offset 8223, so the writer must
            // end that record one byte short of 8224.
            if (k == 0) {
                sst.problem = QStringLiteral("string %1: a character split over records").arg(n);
                return sst;
            }
            for (qsizetype i = 0; i < k; ++i)
                s.append(wide ? QChar(u16(*d, off + 2 * i)) : QChar(quint8(d->at(off + i))));
            off += k * unit;
        }
        sst.strings.append(s);
    }
    // After the last string the parse must stand at the very end of the last CONTINUE; leftover
    // bytes or unused CONTINUE records are reported.
    if (part != parts.size() - 1 || off != parts[part].data.size())
        sst.problem = QStringLiteral("bytes left over after the last string");
    return sst;
}

// Index of the first record with this id at or after from, or -1 when there is none.
qsizetype indexOf(const QList<Record> &recs, quint16 id, qsizetype from = 0)
{
    for (qsizetype i = from; i < recs.size(); ++i)
        if (recs[i].id == id)
            return i;
    return -1;
}

// Records of the worksheet substream that starts at `pos`.
QList<Record> sheetRecords(const QList<Record> &recs, qsizetype pos)
{
    QList<Record> out;
    qsizetype i = 0;
    // Finds the record whose header sits exactly at pos; a pos matching no record leaves i at the
    // end and gives an empty list.
    while (i < recs.size() && recs[i].pos != pos)
        ++i;
    for (; i < recs.size(); ++i) {
        out.append(recs[i]);
        // The EOF is kept as the last entry so callers can check how the substream closes.
        if (recs[i].id == Eof)
            break;
    }
    return out;
}

// The worksheet positions that the BOUNDSHEET records give, in record order; substreams checks
// that each one is a worksheet BOF.
QList<quint32> sheetPositions(const QList<Record> &recs)
{
    QList<quint32> out;
    for (const Record &r : recs)
        if (r.id == BoundSheet)
            out.append(u32(r.data, 0));
    return out;
}

} // namespace

class TestXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    void substreams_data();
    void substreams();
    void sharedStrings_data();
    void sharedStrings();
    void cellRecords_data();
    void cellRecords();
    void dateFormats();
    void rowBlocks();
    void sheetSplit_data();
    void sheetSplit();
    void refusals_data();
    void refusals();
    void fileFailures();
    void replacesExistingFile();
};

void TestXlsWriter::substreams_data()
{
    QTest::addColumn<int>("rows");
    // The tests give 0 when no sheet is expected to need captions, so zero data rows with captions
    // must still make one worksheet.
    QTest::addColumn<bool>("captions");
    QTest::addColumn<int>("sheets");
    QTest::newRow("captions only") << 0 << true << 1;
    QTest::newRow("no captions, no rows") << 0 << false << 1;
    QTest::newRow("a few rows") << 40 << true << 1;
    // With a caption row a worksheet holds 65535 data rows, so 131071 rows give two full sheets
    // and a third holding one row.
    QTest::newRow("three sheets") << 65535 * 2 + 1 << true << 3;
}

// Every record fits its length limit, the globals list each worksheet at
// its BOF, and each substream closes with EOF.
void TestXlsWriter::substreams()
{
    QFETCH(int, rows);
    QFETCH(bool, captions);
    QFETCH(int, sheets);
    xls::Sheet sheet;
    if (captions)
        sheet.captions = {QStringLiteral("Sıra"), QStringLiteral("Ad")};
    for (int i = 0; i < rows; ++i)
        sheet.rows.push_back({i, QStringLiteral("Kişi %1").arg(i % 50)});
    int made = 0;
    const QByteArray s = stream(sheet, &made);
    QCOMPARE(made, sheets);
    bool ok = false;
    const QList<Record> recs = records(s, &ok);
    QVERIFY(ok);
    for (const Record &r : recs)
        QVERIFY2(r.data.size() <= 8224, qPrintable(QString::number(r.id, 16)));
    QCOMPARE(recs.first().id, quint16(Bof));
    // Workbook-globals BOF: BIFF8 version, then the globals type; the worksheet BOFs below carry
    // type 0x0010 instead.
    QCOMPARE(u16(recs.first().data, 0), quint16(0x0600));
    QCOMPARE(u16(recs.first().data, 2), quint16(0x0005));
    // The globals' EOF must lie exactly 4 bytes before the first worksheet, so it carries no data
    // and the first sheet follows with no gap.
    QCOMPARE(recs[indexOf(recs, Eof)].pos, sheetPositions(recs).first() - 4);

    const QList<quint32> starts = sheetPositions(recs);
    QCOMPARE(starts.size(), sheets);
    int bound = 0;
    for (const Record &r : recs) {
        if (r.id != BoundSheet)
            continue;
        QCOMPARE(quint8(r.data[5]), quint8(0)); // worksheet
        const int cch = quint8(r.data[6]);
        // Names are read as 8-bit characters after the option byte at offset 7, and must run
        // Sayfa1, Sayfa2 and so on in record order.
        QCOMPARE(QString::fromLatin1(r.data.mid(8, cch)), QStringLiteral("Sayfa%1").arg(++bound));
    }
    for (int i = 0; i < sheets; ++i) {
        const QList<Record> sub = sheetRecords(recs, starts[i]);
        QVERIFY(!sub.isEmpty());
        QCOMPARE(sub.first().id, quint16(Bof));
        QCOMPARE(u16(sub.first().data, 2), quint16(0x0010));
        QCOMPARE(sub.last().id, quint16(Eof));
        // INDEX must come directly after each worksheet BOF.
        QCOMPARE(sub[1].id, quint16(Index));
        // Substreams are contiguous: each EOF's 4-byte header ends where the next sheet starts,
        // and the last one ends the stream.
        if (i + 1 < sheets)
            QCOMPARE(quint32(sub.last().pos + 4), starts[i + 1]);
        else
            QCOMPARE(sub.last().pos + 4, s.size());
    }
}

void TestXlsWriter::sharedStrings_data()
{
    QTest::addColumn<QStringList>("strings");
    auto filler = [](int bytes) {
        // Short compressed strings that use up `bytes` of the first record.
        QStringList out;
        // Each string costs its length plus a 3-byte header, at most 53 bytes; e.g. filler(8205)
        // gives 154 strings of 50 digits and one of 40, 8162 + 43 = 8205 bytes exactly.
        // Zero-padding i keeps every string distinct.
        for (int i = 0; bytes > 0; ++i) {
            const int len = std::min(bytes - 3, 50);
            out << QStringLiteral("%1").arg(i, len, 10, QLatin1Char('0'));
            bytes -= len + 3;
        }
        return out;
    };
    const QString wide = QStringLiteral("ğüşıöçĞÜŞİÖÇ");
    // 9000 one-byte characters start at data offset 11, after the counts and header, so 8213 fit
    // in the SST record and 787 go to one CONTINUE.
    QTest::newRow("narrow, one boundary") << QStringList{QString(9000, u'a')};
    QTest::newRow("wide, one boundary") << QStringList{QString(5000, u'ş')};
    // 9000 wide characters need 18000 bytes, more than one CONTINUE can take, and the short string
    // after them starts in the middle of a record.
    QTest::newRow("wide, two boundaries")
        << QStringList{QString(9000, u'ş'), QStringLiteral("son")};
    // Two strings at the 32767-character cell limit, one wide and one narrow.
    QTest::newRow("longest cell") << QStringList{QString(32767, u'ğ'), QString(32767, u'x')};
    // 8205 filler bytes after the 8 count bytes put the wide string's header at offset 8213, so
    // its characters start at 8216 and only 4 fit before the record ends.
    QStringList odd = filler(8213 - 8);
    odd << wide.repeated(50);
    QTest::newRow("wide string from an odd offset") << odd;
    // 8150 filler bytes leave the last string's header at offset 8158, 66 bytes before the record
    // ends.
    QStringList mixed = filler(8150);
    mixed << QString(200, u'a') + wide;
    QTest::newRow("mixed near the end of a record") << mixed;
    // Each emoji is a surrogate pair, so a boundary falling between its two halves must move.
    QStringList emoji = filler(8150);
    emoji << QStringLiteral("😀").repeated(100) << QStringLiteral("😀").repeated(6000);
    QTest::newRow("emoji over boundaries") << emoji;
    // 8213 filler bytes end at offset 8221, leaving exactly the 3 bytes of the first short
    // string's header in the SST record and all its characters in the CONTINUE.
    QStringList tight = filler(8224 - 8 - 3);
    tight << QStringLiteral("bir") << QStringLiteral("iki");
    QTest::newRow("header at the very end") << tight;
    QStringList many;
    // 6000 distinct strings force a large bucket size: to stay within 128 EXTSST buckets each must
    // hold at least 47 strings.
    for (int i = 0; i < 6000; ++i)
        many << QStringLiteral("Kayıt %1 %2").arg(i).arg(i % 3 ? QStringLiteral("ş") : QString());
    QTest::newRow("many distinct") << many;
}

// The SST and its CONTINUE records: string headers never split, a
// continued string's CONTINUE starts with its flag byte, characters and
// surrogate pairs are never cut, and EXTSST points at bucket starts.
void TestXlsWriter::sharedStrings()
{
    QFETCH(QStringList, strings);
    QVariantList values;
    for (const QString &s : strings)
        values << s << s; // every string used twice
    bool ok = false;
    const QList<Record> recs = records(stream(column(values)), &ok);
    QVERIFY(ok);
    const qsizetype at = indexOf(recs, Sst);
    QVERIFY(at >= 0);
    const SstTable sst = readSst(recs, at);
    QVERIFY2(sst.problem.isEmpty(), qPrintable(sst.problem));
    QCOMPARE(sst.strings, strings);
    QCOMPARE(sst.total, quint32(values.size()));
    QCOMPARE(sst.unique, quint32(strings.size()));

    // EXTSST must come after the SST and all its CONTINUE records.
    const qsizetype ext = indexOf(recs, ExtSst, at);
    QVERIFY(ext > at);
    const QByteArray &e = recs[ext].data;
    // Strings per bucket come from the first two bytes; each bucket then takes 8 bytes.
    const int perBucket = u16(e, 0);
    QVERIFY(perBucket >= 8);
    // For example, 6000 strings at 47 per bucket give 128 buckets and 2 + 1024 bytes.
    const qsizetype buckets = (strings.size() + perBucket - 1) / perBucket;
    QCOMPARE(e.size(), 2 + 8 * buckets);
    QVERIFY(buckets <= 128);
    for (qsizetype b = 0; b < buckets; ++b) {
        const qsizetype first = b * perBucket;
        // A bucket holds the stream position of its first string's header and that header's offset
        // from its record's start, record header included; a bucket whose first string opens the
        // SST data reads 12, 4 header bytes plus the 8 count bytes.
        QCOMPARE(qsizetype(u32(e, 2 + 8 * b)), sst.starts[first]);
        QCOMPARE(qsizetype(u16(e, 6 + 8 * b)), sst.starts[first] - sst.recordStarts[first]);
    }
}

void TestXlsWriter::cellRecords_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("record"); // 0: no cell at all
    QTest::addColumn<int>("xf");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // XF 15 is the plain cell format; 16, 17 and 18 are the date, time and date-time formats that
    // dateFormats checks.
    QTest::newRow("zero") << QVariant(0) << int(Rk) << 15 << 0.0 << QString();
    QTest::newRow("negative") << QVariant(-1) << int(Rk) << 15 << -1.0 << QString();
    // RK integers take 30 signed bits, from -2^29 to 2^29 - 1; one past either end needs a NUMBER
    // record.
    QTest::newRow("largest RK integer")
        << QVariant(536870911) << int(Rk) << 15 << 536870911.0 << QString();
    QTest::newRow("smallest RK integer")
        << QVariant(-536870912) << int(Rk) << 15 << -536870912.0 << QString();
    QTest::newRow("beyond RK") << QVariant(536870912) << int(Number) << 15 << 536870912.0
                               << QString();
    QTest::newRow("2^53") << QVariant(qlonglong(1) << 53) << int(Number) << 15 << 9007199254740992.0
                          << QString();
    // 2^53 + 1 has no exact double, so its digits are kept as text rather than rounded; 2^53
    // itself is exact and stays a number.
    QTest::newRow("2^53+1 keeps its digits") << QVariant((qlonglong(1) << 53) + 1) << int(LabelSst)
                                             << 15 << 0.0 << QStringLiteral("9007199254740993");
    QTest::newRow("unsigned max keeps its digits")
        << QVariant(std::numeric_limits<qulonglong>::max()) << int(LabelSst) << 15 << 0.0
        << QStringLiteral("18446744073709551615");
    // A whole double such as 3.0 goes to RK like an integer, while fractions use NUMBER.
    QTest::newRow("whole double") << QVariant(3.0) << int(Rk) << 15 << 3.0 << QString();
    QTest::newRow("decimal") << QVariant(12.5) << int(Number) << 15 << 12.5 << QString();
    QTest::newRow("small negative") << QVariant(-0.001) << int(Number) << 15 << -0.001 << QString();
    QTest::newRow("huge") << QVariant(1e300) << int(Number) << 15 << 1e300 << QString();
    QTest::newRow("float") << QVariant(0.25f) << int(Number) << 15 << 0.25 << QString();
    // NaN becomes an error cell: the number column carries the error code byte, and the text
    // "error" tells cellRecords to expect the error flag set.
    QTest::newRow("NaN is #NUM!") << QVariant(nan) << int(BoolErr) << 15 << double(0x24)
                                  << QStringLiteral("error");
    QTest::newRow("true") << QVariant(true) << int(BoolErr) << 15 << 1.0 << QString();
    QTest::newRow("text") << QVariant(QStringLiteral("Işık")) << int(LabelSst) << 15 << 0.0
                          << QStringLiteral("Işık");
    // Empty text, null and an invalid date write no cell at all.
    QTest::newRow("empty text") << QVariant(QString()) << 0 << 0 << 0.0 << QString();
    QTest::newRow("null") << QVariant() << 0 << 0 << 0.0 << QString();
    // In the 1900 date system 31 Dec 2010 is serial 40543, and 1 March 1900 is 61; the rows show
    // that earlier dates are written as dd.MM.yyyy text.
    QTest::newRow("date") << QVariant(QDate(2010, 12, 31)) << int(Number) << 16 << 40543.0
                          << QString();
    QTest::newRow("1 March 1900") << QVariant(QDate(1900, 3, 1)) << int(Number) << 16 << 61.0
                                  << QString();
    QTest::newRow("28 Feb 1900 as text") << QVariant(QDate(1900, 2, 28)) << int(LabelSst) << 15
                                         << 0.0 << QStringLiteral("28.02.1900");
    QTest::newRow("1899 as text") << QVariant(QDate(1899, 12, 31)) << int(LabelSst) << 15 << 0.0
                                  << QStringLiteral("31.12.1899");
    // 31 Dec 9999 is serial 2958465; year 10000 falls back to text.
    QTest::newRow("last date") << QVariant(QDate(9999, 12, 31)) << int(Number) << 16 << 2958465.0
                               << QString();
    QTest::newRow("year 10000 as text") << QVariant(QDate(10000, 1, 1)) << int(LabelSst) << 15
                                        << 0.0 << QStringLiteral("01.01.10000");
    QTest::newRow("invalid date") << QVariant(QDate()) << 0 << 0 << 0.0 << QString();
    // 17:45:30 is 63930 seconds, so the cell holds 63930 / 86400 of a day.
    QTest::newRow("time") << QVariant(QTime(17, 45, 30)) << int(Number) << 17 << 63930.0 / 86400
                          << QString();
    QTest::newRow("midnight") << QVariant(QTime(0, 0)) << int(Number) << 17 << 0.0 << QString();
    // Date and time add up: 40543 plus 17:45 as 63900 / 86400.
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2010, 12, 31), QTime(17, 45)))
                                   << int(Number) << 18 << 40543.0 + 63900.0 / 86400 << QString();
    // A date-time before 1 March 1900 is text too, seconds included.
    QTest::newRow("early date and time as text")
        << QVariant(QDateTime(QDate(1900, 1, 1), QTime(1, 2, 3))) << int(LabelSst) << 15 << 0.0
        << QStringLiteral("01.01.1900 01:02:03");
}

// Each kind of value lands in the right record with the right format.
void TestXlsWriter::cellRecords()
{
    QFETCH(QVariant, value);
    QFETCH(int, record);
    QFETCH(int, xf);
    QFETCH(double, number);
    QFETCH(QString, text);

    bool ok = false;
    // The trailing "son" text cell is always written, so the count below is 2 when the value makes
    // a cell and 1 when it does not.
    const QList<Record> recs = records(stream(column({value, QStringLiteral("son")})), &ok);
    QVERIFY(ok);
    const QList<Record> sheet = sheetRecords(recs, sheetPositions(recs).first());
    QList<Record> cells;
    // Cell-record ids beyond the four handled below are collected too, so a value written as any
    // other kind of cell breaks the count.
    for (const Record &r : sheet)
        if (r.id == LabelSst || r.id == Number || r.id == Rk || r.id == BoolErr || r.id == 0x0201 ||
            r.id == 0x0204 || r.id == 0x0006)
            cells.append(r);
    QCOMPARE(cells.size(), record ? 2 : 1); // the "son" cell closes the column
    if (!record)
        return;
    const Record &c = cells.first();
    QCOMPARE(int(c.id), record);
    // Every cell record starts with row, column and XF index; the value lies in column A of row 0
    // because column() gets no captions here.
    QCOMPARE(u16(c.data, 0), quint16(0));
    QCOMPARE(u16(c.data, 2), quint16(0));
    QCOMPARE(int(u16(c.data, 4)), xf);
    switch (c.id) {
    case Number:
        // 6 bytes of row, column and XF plus an 8-byte double.
        QCOMPARE(c.data.size(), 14);
        QCOMPARE(f64(c.data, 6), number);
        break;
    case Rk:
        // 6 bytes plus the 32-bit RK value, which rkValue decodes.
        QCOMPARE(c.data.size(), 10);
        QCOMPARE(rkValue(u32(c.data, 6)), number);
        break;
    case BoolErr:
        // Value byte at offset 6, error flag at 7.
        QCOMPARE(c.data.size(), 8);
        QCOMPARE(double(quint8(c.data[6])), number);
        QCOMPARE(bool(c.data[7]), text == QLatin1String("error"));
        break;
    case LabelSst: {
        // The label carries a 32-bit index into the SST, which is decoded to compare the text.
        QCOMPARE(c.data.size(), 10);
        const SstTable sst = readSst(recs, indexOf(recs, Sst));
        QCOMPARE(sst.strings.value(u32(c.data, 6)), text);
        break;
    }
    }
}

// The date, time and caption formats point at the number formats they
// promise.
void TestXlsWriter::dateFormats()
{
    bool ok = false;
    const QList<Record> recs = records(stream(column({1}, {QStringLiteral("A")})), &ok);
    QVERIFY(ok);
    QHash<int, QString> formats;
    QList<Record> xfs;
    QList<Record> fonts;
    for (const Record &r : recs) {
        if (r.id == Format) {
            // FORMAT data: index, 16-bit length, a flag byte that must be 0 for 8-bit characters,
            // then the format string.
            const int cch = u16(r.data, 2);
            QCOMPARE(quint8(r.data[4]), quint8(0));
            formats.insert(u16(r.data, 0), QString::fromLatin1(r.data.mid(5, cch)));
        } else if (r.id == Xf) {
            QCOMPARE(r.data.size(), 20);
            xfs.append(r);
        } else if (r.id == 0x0031) {
            fonts.append(r);
        }
    }
    // XFs are collected in record order, so xfs[n] is XF index n as cell records refer to it.
    QVERIFY(xfs.size() >= 20);
    QCOMPARE(formats.value(u16(xfs[16].data, 2)), QStringLiteral("dd.mm.yyyy"));
    QCOMPARE(formats.value(u16(xfs[17].data, 2)), QStringLiteral("hh:mm"));
    QCOMPARE(formats.value(u16(xfs[18].data, 2)), QStringLiteral("dd.mm.yyyy hh:mm"));
    for (int i = 0; i < 15; ++i)
        QVERIFY(u16(xfs[i].data, 4) & 0x0004); // style XFs
    for (int i = 15; i < 20; ++i)
        QCOMPARE(u16(xfs[i].data, 4) & 0xFFF4, 0); // cell XFs under the Normal style
    // Caption XF uses the bold font; font index 4 is never used, so the fifth
    // FONT record is index 5.
    QCOMPARE(u16(xfs[19].data, 0), quint16(5));
    QCOMPARE(u16(fonts[4].data, 6), quint16(700));
    const int dateMode = indexOf(recs, 0x0022);
    QCOMPARE(u16(recs[dateMode].data, 0), quint16(0)); // 1900 date system
}

// ROW blocks, DBCELL back-pointers and the INDEX that finds them.
void TestXlsWriter::rowBlocks()
{
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Data row r lands on sheet row r + 1 under the captions; every seventh row gets no cell, and
    // rows divisible by 5 that have data start in column B.
    for (int r = 0; r < 100; ++r) {
        if (r % 7 == 3)
            sheet.rows.push_back({QVariant(), QString()}); // an empty row
        else if (r % 5 == 0)
            sheet.rows.push_back({QVariant(), r}); // starts in column B
        else
            sheet.rows.push_back({r, QStringLiteral("x%1").arg(r % 4), 1.5 * r});
    }
    bool ok = false;
    const QList<Record> all = records(stream(sheet), &ok);
    QVERIFY(ok);
    const QList<Record> recs = sheetRecords(all, sheetPositions(all).first());
    QHash<qsizetype, qsizetype> at; // stream position -> index in recs
    for (qsizetype i = 0; i < recs.size(); ++i)
        at.insert(recs[i].pos, i);

    // INDEX directly follows the BOF; from offset 4 it holds the first row, one past the last row,
    // the DEFCOLWIDTH position, then one DBCELL position per block.
    const Record &index = recs[1];
    QCOMPARE(index.id, quint16(Index));
    QCOMPARE(u32(index.data, 4), 0u);
    QCOMPARE(u32(index.data, 8), 101u); // caption row plus 100 rows
    QCOMPARE(recs[at.value(u32(index.data, 12))].id, quint16(DefColWidth));

    const Record &dim = recs[indexOf(recs, Dimensions)];
    QCOMPARE(u32(dim.data, 0), 0u);
    QCOMPARE(u32(dim.data, 4), 101u);
    QCOMPARE(u16(dim.data, 8), quint16(0));
    QCOMPARE(u16(dim.data, 10), quint16(3));

    // 101 rows in blocks of 32 make 0-31, 32-63, 64-95 and 96-100, so 4 DBCELL positions.
    const int blocks = int((index.data.size() - 16) / 4);
    QCOMPARE(blocks, 4); // rows 0-31, 32-63, 64-95, 96-100
    QSet<int> rowsSeen;
    for (int b = 0; b < blocks; ++b) {
        const qsizetype dbPos = u32(index.data, 16 + 4 * b);
        QVERIFY(at.contains(dbPos));
        const Record &db = recs[at.value(dbPos)];
        QCOMPARE(db.id, quint16(DbCell));
        // A DBCELL's first field is how far back its block's first ROW record lies.
        const qsizetype firstRowPos = dbPos - u32(db.data, 0);
        QVERIFY(at.contains(firstRowPos));
        qsizetype i = at.value(firstRowPos);
        QList<int> rowNumbers;
        // A block's ROW records run back to back, and their count must match the row offsets the
        // DBCELL lists.
        for (; recs[i].id == Row; ++i)
            rowNumbers.append(u16(recs[i].data, 0));
        QCOMPARE(rowNumbers.size(), (db.data.size() - 4) / 2);
        // Each ROW record is 20 bytes with its header. The first DBCELL offset reaches from there
        // to the first row's first cell, and each later one from the previous row's first cell to
        // the next row's first cell.
        qsizetype cellPos = firstRowPos + 20; // end of the first ROW record
        for (int k = 0; k < rowNumbers.size(); ++k) {
            cellPos += u16(db.data, 4 + 2 * k);
            QVERIFY(at.contains(cellPos));
            const Record &cell = recs[at.value(cellPos)];
            QCOMPARE(int(u16(cell.data, 0)), rowNumbers[k]);
            // Rows of block b lie in 32b to 32b + 31.
            QVERIFY(rowNumbers[k] / 32 == b);
            rowsSeen.insert(rowNumbers[k]);
        }
    }
    // Every row with cells is in a block; empty rows are not.
    for (int r = 0; r < 100; ++r)
        QCOMPARE(rowsSeen.contains(r + 1), r % 7 != 3);
}

void TestXlsWriter::sheetSplit_data()
{
    QTest::addColumn<bool>("captions");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("perSheet"); // data rows on each worksheet
    // With captions a worksheet holds 65535 data rows under the repeated caption, without them
    // 65536; one row more starts a new sheet.
    QTest::newRow("captions, full sheet") << true << 65535 << QList<int>{65535};
    QTest::newRow("captions, one more") << true << 65536 << QList<int>{65535, 1};
    QTest::newRow("no captions, full sheet") << false << 65536 << QList<int>{65536};
    QTest::newRow("no captions, one more") << false << 65537 << QList<int>{65536, 1};
    QTest::newRow("captions, three sheets") << true << 131071 << QList<int>{65535, 65535, 1};
}

// Lists longer than a worksheet continue on the next one, captions repeated,
// no row lost or doubled.
void TestXlsWriter::sheetSplit()
{
    QFETCH(bool, captions);
    QFETCH(int, rows);
    QFETCH(QList<int>, perSheet);
    xls::Sheet sheet;
    if (captions)
        sheet.captions = {QStringLiteral("Sıra")};
    sheet.rows.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        sheet.rows.push_back({i});
    int made = 0;
    bool ok = false;
    const QList<Record> recs = records(stream(sheet, &made), &ok);
    QVERIFY(ok);
    QCOMPARE(made, perSheet.size());
    const QList<quint32> starts = sheetPositions(recs);
    QCOMPARE(starts.size(), perSheet.size());
    int next = 0;
    for (qsizetype s = 0; s < starts.size(); ++s) {
        const QList<Record> sub = sheetRecords(recs, starts[s]);
        const Record &dim = sub[indexOf(sub, Dimensions)];
        // The DIMENSIONS field at offset 4 is one past the last row, which equals the sheet's row
        // count since rows start at 0.
        const quint32 sheetRows = quint32(perSheet[s] + (captions ? 1 : 0));
        QCOMPARE(u32(dim.data, 4), sheetRows);
        QVERIFY(sheetRows <= 65536);
        int row = 0;
        for (const Record &r : sub) {
            // Only the caption is text here and it must sit in row 0 of every sheet; the data are
            // small integers and so RK cells.
            if (r.id == LabelSst) {
                QCOMPARE(u16(r.data, 0), quint16(0)); // the caption heads every sheet
                QVERIFY(captions);
            } else if (r.id == Rk) {
                QCOMPARE(int(u16(r.data, 0)), row + (captions ? 1 : 0));
                // next runs on across sheets, so values must pick up where the previous sheet
                // stopped, none skipped or repeated.
                QCOMPARE(rkValue(u32(r.data, 6)), double(next));
                ++row;
                ++next;
            }
        }
        QCOMPARE(row, perSheet[s]);
    }
    QCOMPARE(next, rows);
}

void TestXlsWriter::refusals_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QString>("says");

    QStringList wide;
    // 257 columns is one more than a worksheet holds.
    for (int i = 0; i < 257; ++i)
        wide << QStringLiteral("S%1").arg(i);
    QVariantList wideRow;
    for (int i = 0; i < 257; ++i)
        wideRow << i;
    QTest::newRow("257 captions") << wide << QVariantList{} << QStringLiteral("257 sütun");
    QTest::newRow("257 cells in a row")
        << QStringList{QStringLiteral("A")} << wideRow << QStringLiteral("257 sütun");
    // 32768 characters is one over the cell text limit; the message must name the first data row
    // and its second column, counted from 1.
    QTest::newRow("text over 32767")
        << QStringList{QStringLiteral("A")} << QVariantList{1, QString(32768, u'ş')}
        << QStringLiteral("1. satırın 2. sütunundaki metin 32768");
    QTest::newRow("caption over 32767")
        << QStringList{QString(32768, u'a')} << QVariantList{} << QStringLiteral("32768 karakter");
}

// Data that does not fit the format is refused before anything is written.
void TestXlsWriter::refusals()
{
    QFETCH(QStringList, captions);
    QFETCH(QVariantList, row);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("liste.xls"));
    // A file with known content already at the path must survive the refusal untouched.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("eski");
    old.close();

    xls::Sheet sheet;
    sheet.captions = captions;
    if (!row.isEmpty())
        sheet.rows.push_back(std::vector<QVariant>(row.begin(), row.end()));
    xls::Writer writer;
    QVERIFY(!writer.write(path, sheet));
    QVERIFY2(writer.errorString().contains(says), qPrintable(writer.errorString()));
    QVERIFY(writer.errorString().contains(QDir::toNativeSeparators(path)));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("eski"));
    // No temporary or partial file is left beside the original.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("liste.xls")});
}

// A file that cannot be created gives a Turkish error naming it.
void TestXlsWriter::fileFailures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const xls::Sheet sheet = column({1, 2}, {QStringLiteral("A")});
    // One path lies in a directory that does not exist, and the other is the directory itself.
    const QStringList paths = {dir.filePath(QStringLiteral("yok/liste.xls")), dir.path()};
    for (const QString &path : paths) {
        xls::Writer writer;
        QVERIFY(!writer.write(path, sheet));
        QVERIFY2(writer.errorString().startsWith(QStringLiteral("Dosya yazılamadı: ") +
                                                 QDir::toNativeSeparators(path) + u':'),
                 qPrintable(writer.errorString()));
    }
    // An empty path must fail too, with some error text.
    xls::Writer writer;
    QVERIFY(!writer.write(QString(), sheet));
    QVERIFY(!writer.errorString().isEmpty());
}

void TestXlsWriter::replacesExistingFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("liste.xls"));
    xls::Writer writer;
    QVERIFY(writer.write(path, column({1}, {QStringLiteral("A")})));
    const qint64 small = QFileInfo(path).size();
    // 5000 number cells make the second file larger, so growth shows the first file was replaced
    // rather than kept.
    QVERIFY(writer.write(path, column(QVariantList(5000, 2.5), {QStringLiteral("A")})));
    QVERIFY(QFileInfo(path).size() > small);
    // The file length is a whole number of 512-byte blocks.
    QCOMPARE(QFileInfo(path).size() % 512, 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("liste.xls")});
    // 5001 rows fit one worksheet, and sheetCount reports the latest write.
    QCOMPARE(writer.sheetCount(), 1);
}

QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
