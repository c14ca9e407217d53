// The .xlsx and .ods readers and the .xlsx writer: our own files read back,
// hand-made packages holding what other programs write, and damaged or
// hostile packages refused with a sentence.

#include "compoundfile.h"
#include "xlsreader.h"
#include "xlsxwriter.h"
#include "ziparchive.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

using Parts = QList<std::pair<QString, QByteArray>>;

QByteArray zipOf(const Parts &parts, int level = 1)
{
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    xls::zip::Writer w(b);
    for (const auto &[name, data] : parts)
        w.add(name, data, level);
    w.finish();
    return b.data();
}

const QByteArray kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships\"";

QByteArray rel(const QByteArray &id, const QByteArray &type, const QByteArray &target)
{
    return "<Relationship Id=\"" + id +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
           "\" Target=\"" + target + "\"/>";
}

// A workbook of one sheet: sheetData's content, and the shared strings and
// cell formats when given. `workbookPr` goes into the workbook part.
QByteArray xlsxOf(const QByteArray &sheetData, const QByteArray &strings = {},
                  const QByteArray &styles = {}, const QByteArray &workbookPr = {})
{
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\">" +
                      rel("rId1", "worksheet", "worksheets/sheet1.xml");
    // The package is built by hand rather than by the writer. The relationship to the workbook
    // uses an absolute target while the sheet targets are relative to xl/. The sheet name is
    // non-ASCII so the tests can compare it exactly. The content types part is empty.
    Parts parts{{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                {QStringLiteral("_rels/.rels"),
                 "<Relationships>" + rel("rId1", "officeDocument", "/xl/workbook.xml") +
                     "</Relationships>"},
                {QStringLiteral("xl/workbook.xml"),
                 "<workbook " + kMain + ">" + workbookPr +
                     "<sheets><sheet name=\"Araçlar\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                     "</workbook>"},
                {QStringLiteral("xl/worksheets/sheet1.xml"),
                 "<worksheet " + kMain + "><sheetData>" + sheetData + "</sheetData></worksheet>"}};
    // Tests for a null array, not an empty one: the default {} leaves the part out, while an
    // explicit "" would still add an empty shared-strings part and its relationship.
    if (!strings.isNull()) {
        rels += rel("rId2", "sharedStrings", "sharedStrings.xml");
        parts.append(
            {QStringLiteral("xl/sharedStrings.xml"), "<sst " + kMain + ">" + strings + "</sst>"});
    }
    if (!styles.isNull()) {
        rels += rel("rId3", "styles", "styles.xml");
        parts.append({QStringLiteral("xl/styles.xml"),
                      "<styleSheet " + kMain + ">" + styles + "</styleSheet>"});
    }
    // Appended last because the relationships text only becomes complete after the optional
    // shared-strings and styles entries have been added above.
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>"});
    // Level 1 deflate suffices here; only the zip-bomb row needs level 9 to reach its compression
    // ratio.
    return zipOf(parts);
}

const QByteArray kOdsNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\"";

QByteArray odsOf(const QByteArray &rows, const QByteArray &manifest = "<manifest/>")
{
    // The first member holds the spreadsheet media type. The table declares three columns, and the
    // test rows vary only the rows text passed in.
    return zipOf({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                  {QStringLiteral("META-INF/manifest.xml"), manifest},
                  {QStringLiteral("content.xml"),
                   "<office:document-content " + kOdsNs +
                       "><office:body><office:spreadsheet><table:table table:name=\"Sayfa1\">"
                       "<table:table-column table:number-columns-repeated=\"3\"/>" +
                       rows +
                       "</table:table></office:spreadsheet></office:body>"
                       "</office:document-content>"}});
}

QByteArray cell(const QByteArray &attrs, const QByteArray &text = {})
{
    // A null text writes no paragraph at all, giving an empty cell element; this is how the
    // repeated empty cells below are made.
    return "<table:table-cell " + attrs + ">" +
           (text.isNull() ? QByteArray() : "<text:p>" + text + "</text:p>") + "</table:table-cell>";
}

QByteArray row(const QByteArray &cells, const QByteArray &attrs = {})
{
    return "<table:table-row " + attrs + ">" + cells + "</table:table-row>";
}

// The sheet as "A1=text|B1=text|..." for the cells that hold something.
QString dump(const xls::Reader &r)
{
    QStringList out;
    // Columns are lettered as A plus (col - 1) % 26, which covers the A to H columns these tests
    // dump. Empty texts are skipped, so blank cells never appear in the expected strings.
    for (int row = 1; row <= r.rowCount(); ++row)
        for (int col = 1; col <= r.columnCount(); ++col) {
            const QString t = r.text(row, col);
            if (!t.isEmpty())
                out << QStringLiteral("%1%2=%3").arg(QChar(u'A' + (col - 1) % 26)).arg(row).arg(t);
        }
    return out.join(u'|');
}

// A member whose directory entry is edited after writing: `patch` gets the
// archive and the offset of the (only) central directory entry.
QByteArray patchedZip(const Parts &parts, const std::function<void(QByteArray &, int)> &patch)
{
    QByteArray z = zipOf(parts);
    // With a single member, the last central directory signature is the only one. Callers add
    // fixed offsets from the ZIP central header: 8 for the flags, 16 for the CRC-32 and 24 for the
    // uncompressed size.
    patch(z, int(z.lastIndexOf(QByteArray("PK\x01\x02", 4))));
    return z;
}

void put32(QByteArray &b, int at, quint32 v)
{
    // Writes little-endian, as ZIP fields are stored: 1000 is written as the bytes E8 03 00 00 at
    // at..at+3.
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

} // namespace

// Each xxx_data slot fills a table that QTest then runs through the matching slot once per row,
// fetching the columns by name.
class TestXlsxReader : public QObject
{
    Q_OBJECT
private slots:
    void writerRoundTrip_data();
    void writerRoundTrip();
    void writerLimits();
    void xlsxCells_data();
    void xlsxCells();
    void odsCells_data();
    void odsCells();
    void refused_data();
    void refused();
    void oversizedPackageRefused();
};

void TestXlsxReader::writerRoundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("text") << QVariant(QStringLiteral("İğdır Şüphe ÇÖ")) << "İğdır Şüphe ÇÖ";
    QTest::newRow("markup characters") << QVariant(QStringLiteral("<a & b>")) << "<a & b>";
    QTest::newRow("spaces kept") << QVariant(QStringLiteral("  x ")) << "  x ";
    // Control characters, a tab and CR LF must come back byte for byte, so the writer has to carry
    // characters that XML text cannot hold directly.
    QTest::newRow("control character")
        << QVariant(QStringLiteral("a\x01z\tq\r\n")) << QStringLiteral("a\x01z\tq\r\n");
    // Literal text shaped like an OOXML character escape; it must not come back as "A" on reading.
    QTest::newRow("escape-like text") << QVariant(QStringLiteral("_x0041_")) << "_x0041_";
    QTest::newRow("int") << QVariant(-42) << "-42";
    // 2^53 is the largest integer up to which every integer is exact in a double, so it can stay a
    // number. The next row, which is larger, is expected back unchanged as text.
    QTest::newRow("2^53") << QVariant(qlonglong(1) << 53) << "9007199254740992";
    QTest::newRow("beyond 2^53 as text")
        << QVariant(qlonglong(1234567890123456789)) << "1234567890123456789";
    // Decimals read back with a comma separator, and tiny values in exponent form, as the expected
    // texts show.
    QTest::newRow("decimal") << QVariant(12.5) << "12,5";
    QTest::newRow("tiny") << QVariant(1e-20) << "1E-20";
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "#SAYI!";
    QTest::newRow("true") << QVariant(true) << "1";
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << "29.02.2024";
    // In the 1900 date system, serial numbers before 1900-03-01 are off by one day because 1900 is
    // counted as a leap year. The expected text shows this date comes back correct.
    QTest::newRow("date before 1900-03-01 as text") << QVariant(QDate(1899, 1, 5)) << "05.01.1899";
    QTest::newRow("time") << QVariant(QTime(8, 30)) << "08:30";
    QTest::newRow("date and time")
        << QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))) << "31.12.2023 23:59:59";
    QTest::newRow("null") << QVariant() << "";
}

void TestXlsxReader::writerRoundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    xls::Sheet sheet;
    sheet.captions = {QStringLiteral("Değer"), QStringLiteral("Son")};
    // A second column follows the value under test, so a null or empty first cell is still
    // followed by a cell, and the row's end is checked as well.
    sheet.rows.push_back({value, QStringLiteral("son")});
    QByteArray file;
    QString error;
    QVERIFY(xls::XlsxWriter::build(sheet, &file, &error));
    xls::Reader r;
    QVERIFY2(r.read(file, QStringLiteral("a.xlsx")), qPrintable(r.errorString()));
    // The reader names the writer's sheet "Sayfa1". Row 1 holds the captions and row 2 the data,
    // with columns counted from 1.
    QCOMPARE(r.sheetName(), QStringLiteral("Sayfa1"));
    QCOMPARE(r.text(1, 1), QStringLiteral("Değer"));
    QCOMPARE(r.text(2, 1), text);
    QCOMPARE(r.text(2, 2), QStringLiteral("son"));
}

// Too many columns or too long a text is refused before writing; more rows
// than a sheet holds go on to a second sheet under the captions.
void TestXlsxReader::writerLimits()
{
    QByteArray file;
    QString error;
    xls::Sheet wide;
    // One column more than kXlsxMaxColumns; the expected message puts that count at 16385.
    wide.rows.push_back(std::vector<QVariant>(size_t(xls::kXlsxMaxColumns) + 1, 1));
    QVERIFY(!xls::XlsxWriter::build(wide, &file, &error));
    QVERIFY2(error.contains(QStringLiteral("16385 sütun")), qPrintable(error));

    xls::Sheet longText;
    // One character past kMaxTextLength, in row 1, column 2, which the message numbers from 1; the
    // expected text gives the length as 32768.
    longText.rows.push_back({1, QString(xls::kMaxTextLength + 1, u'a')});
    QVERIFY(!xls::XlsxWriter::build(longText, &file, &error));
    QVERIFY2(error.startsWith(QStringLiteral("1. satırın 2. sütunundaki metin 32768 karakter")),
             qPrintable(error));

    xls::Sheet tall;
    tall.captions = {QStringLiteral("No")};
    // kXlsxMaxRowsPerSheet data rows plus the caption row are one row too many for one sheet. Only
    // the last row holds a value, 7, which lands on the second sheet.
    tall.rows.assign(size_t(xls::kXlsxMaxRowsPerSheet), std::vector<QVariant>{QVariant()});
    tall.rows.back() = {7};
    int sheets = 0;
    QVERIFY(xls::XlsxWriter::build(tall, &file, &error, &sheets));
    QCOMPARE(sheets, 2);
    xls::Reader r;
    QVERIFY(r.read(file, QStringLiteral("a.xlsx")));
    // The reader opens the first sheet. A row count of 1 means the rows of null values add nothing
    // to it and the 7 is not there; only the caption remains.
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.text(1, 1), QStringLiteral("No"));
}

void TestXlsxReader::xlsxCells_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("cells");

    // Rich-text runs are joined into "34 ABC" and the phonetic rPh text is dropped.
    // xml:space="preserve" keeps the spaces around the inline string.
    QTest::newRow("shared, rich and inline strings")
        << xlsxOf(
               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
               "<c r=\"C1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> iç </t></is></c></row>",
               "<si><t>Plaka</t></si><si><r><rPr><b/></rPr><t>34 </t></r><r><t>ABC</t></r>"
               "<rPh><t>ふりがな</t></rPh></si>")
        << "A1=Plaka|B1=34 ABC|C1= iç ";
    // Numbers print without grouping and with a decimal comma. D2, a boolean false, prints 0, and
    // the E2 error is rewritten as the expected text gives it. The str formula gives its cached
    // value, and H2, a formula with no cached value, gives nothing.
    QTest::newRow("numbers, booleans, errors, formula results")
        << xlsxOf("<row r=\"2\"><c r=\"A2\"><v>1000000000000</v></c><c r=\"B2\"><v>-0.5</v></c>"
                  "<c r=\"C2\"><v>1.5E+20</v></c><c r=\"D2\" t=\"b\"><v>0</v></c>"
                  "<c r=\"E2\" t=\"e\"><v>#DIV/0!</v></c>"
                  "<c r=\"F2\" t=\"str\"><f>A1&amp;\"x\"</f><v>abc</v></c>"
                  "<c r=\"G2\"><f>1+1</f><v>2</v></c><c r=\"H2\"><f>1+1</f></c></row>")
        << "A2=1000000000000|B2=-0,5|C2=1,5E+20|D2=0|E2=#SAYI/0!|F2=abc|G2=2";
    // s indexes cellXfs, which maps to a number format. Built-in 14 turns 45000 into 15.03.2023,
    // and custom 164 turns 45000.75 into 18:00 on that day. Built-in 20 turns 0.5 into 12:00, and
    // [h]:mm shows 1.5 days as elapsed 36:00. Format 166 and General leave 45000 as a number.
    QTest::newRow("dates by number format")
        << xlsxOf("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45000</v></c><c r=\"B1\" s=\"2\"><v>45000.75"
                  "</v></c><c r=\"C1\" s=\"3\"><v>0.5</v></c><c r=\"D1\" s=\"4\"><v>1.5</v></c>"
                  "<c r=\"E1\" s=\"5\"><v>45000</v></c><c r=\"F1\" s=\"0\"><v>45000</v></c></row>",
                  {},
                  "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd\\.mm\\.yyyy\\ hh:mm\"/>"
                  "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/>"
                  "<numFmt numFmtId=\"166\" formatCode=\"#,##0.00\"/></numFmts>"
                  "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                  "<xf numFmtId=\"20\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/></cellXfs>")
        << "A1=15.03.2023|B1=15.03.2023 18:00|C1=12:00|D1=36:00|E1=45000|F1=45000";
    // With date1904 set, serial 0 is 01.01.1904. t="d" cells carry ISO text, and the time part is
    // shown only when it is not midnight.
    QTest::newRow("1904 dates and date cells")
        << xlsxOf("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c>"
                  "<c r=\"B1\" t=\"d\"><v>2024-05-01T00:00:00</v></c>"
                  "<c r=\"C1\" t=\"d\"><v>2024-05-01T08:30:00</v></c></row>",
                  {}, "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>",
                  "<workbookPr date1904=\"1\"/>")
        << "A1=01.01.1904|B1=01.05.2024|C1=01.05.2024 08:30";
    // A row without r follows the previous row, and a cell without r follows the previous cell: C2
    // is followed by D2, and the first row starts at A1.
    QTest::newRow("cells and rows without references")
        << xlsxOf("<row><c><v>1</v></c><c><v>2</v></c></row><row><c r=\"C2\"><v>3</v></c>"
                  "<c><v>4</v></c></row>")
        << "A1=1|B1=2|C2=3|D2=4";
    // _x000D_ decodes to a carriage return. _x005F_ is an escaped underscore, so the text after it
    // stays literal "_x0041_".
    QTest::newRow("escaped characters")
        << xlsxOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a_x000D_b_x005F_x0041_</t></is>"
                  "</c></row>")
        << "A1=a\rb_x0041_";
    // An empty expected string selects the corner check in xlsxCells: the last row and the XFD
    // column make the sheet span the full 1048576 × 16384 grid with only two cells in it.
    QTest::newRow("a billion rows claimed, a few there")
        << xlsxOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                  "<row r=\"1048576\" spans=\"1:16384\"><c r=\"XFD1048576\"><v>2</v></c></row>")
        << "";
}

void TestXlsxReader::xlsxCells()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, cells);
    xls::Reader r;
    QVERIFY2(r.read(file, QStringLiteral("a.xlsx")), qPrintable(r.errorString()));
    QCOMPARE(r.sheetName(), QStringLiteral("Araçlar"));
    // Dumping the full grid would visit about 17 billion cells, so only the size and the two
    // corner cells are checked.
    if (cells.isEmpty()) { // the corners only
        QCOMPARE(r.rowCount(), 1048576);
        QCOMPARE(r.columnCount(), 16384);
        QCOMPARE(r.text(1, 1), QStringLiteral("1"));
        QCOMPARE(r.text(1048576, 16384), QStringLiteral("2"));
        return;
    }
    QCOMPARE(dump(r), cells);
}

void TestXlsxReader::odsCells_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("cells");

    // Typed cells take their value from the attributes, not from the displayed paragraph: "12,50"
    // is read as 12.5 and "1.000.000" as 1000000. The percentage gives 0,25 and true gives 1.
    // PT36H30M becomes 36:30. The calcext error uses its displayed text, rewritten as expected.
    QTest::newRow("values by type")
        << odsOf(row(cell("office:value-type=\"string\"", "34 <text:span>ABC</text:span>12") +
                     cell("office:value-type=\"float\" office:value=\"12.5\"", "12,50") +
                     cell("office:value-type=\"float\" office:value=\"1000000\"", "1.000.000") +
                     cell("office:value-type=\"percentage\" office:value=\"0.25\"", "25%") +
                     cell("office:value-type=\"boolean\" office:boolean-value=\"true\"", "DOĞRU")) +
                 row(cell("office:value-type=\"date\" office:date-value=\"2024-05-01\"", "x") +
                     cell("office:value-type=\"date\" office:date-value=\"2024-05-01T08:30:00\"") +
                     cell("office:value-type=\"time\" office:time-value=\"PT36H30M00S\"") +
                     cell("office:value-type=\"float\" office:value=\"0\" "
                          "calcext:value-type=\"error\"",
                          "#DIV/0!")))
        << "A1=34 ABC12|B1=12,5|C1=1000000|D1=0,25|E1=1|A2=01.05.2024|B2=01.05.2024 08:30|"
           "C2=36:30|D2=#SAYI/0!";
    // text:s with c="3" gives three spaces and text:tab gives a tab. The second paragraph is
    // joined with a newline.
    QTest::newRow("paragraphs, spaces, tabs")
        << odsOf(row(cell("office:value-type=\"string\"",
                          "a<text:s text:c=\"3\"/>b<text:tab/>c</text:p><text:p>d")))
        << "A1=a   b\tc\nd";
    // What LibreOffice writes after the data: empty rows and cells repeated
    // to the sheet's end.
    QTest::newRow("repeated cells and rows")
        << odsOf(row(cell("table:number-columns-repeated=\"2\" office:value-type=\"string\"", "x") +
                         cell("table:number-columns-repeated=\"3\""),
                     "table:number-rows-repeated=\"2\"") +
                 row(cell("table:number-columns-repeated=\"16384\""),
                     "table:number-rows-repeated=\"1048574\""))
        << "A1=x|B1=x|A2=x|B2=x";
    QTest::newRow("empty cells in millions")
        << odsOf(row(cell("table:number-columns-repeated=\"4000000000\"") +
                     cell("office:value-type=\"string\"", "z")))
        << "";
}

void TestXlsxReader::odsCells()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, cells);
    xls::Reader r;
    const bool ok = r.read(file, QStringLiteral("a.ods"));
    // Only the row with four billion repeated cells has an empty expected string; it must fail
    // with the column-limit phrase rather than produce a sheet.
    if (cells.isEmpty()) { // a cell past the last column
        QVERIFY(!ok);
        QVERIFY2(r.errorString().contains(QStringLiteral("sınırlarının")),
                 qPrintable(r.errorString()));
        return;
    }
    QVERIFY2(ok, qPrintable(r.errorString()));
    QCOMPARE(r.sheetName(), QStringLiteral("Sayfa1"));
    QCOMPARE(dump(r), cells);
}

void TestXlsxReader::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("says");

    // 64 MB of spaces deflate to 64 KB, a thousand to one.
    QTest::newRow("zip bomb") << zipOf({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                        {QStringLiteral("xl/workbook.xml"),
                                         QByteArray(64 << 20, ' ')}},
                                       9)
                              << "sıkıştırma oranı";
    QTest::newRow("size claimed past the limit")
        << patchedZip({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}},
                      [](QByteArray &z, int at) { put32(z, at + 24, 0xFFFFFF00u); })
        << "en çok 512 MB okunur";
    QTest::newRow("more inside than claimed")
        << patchedZip({{QStringLiteral("xl/workbook.xml"), QByteArray(100000, 'x')}},
                      [](QByteArray &z, int at) { put32(z, at + 24, 1000); })
        << "\"xl/workbook.xml\" bölümü bozuk";
    QTest::newRow("check sum that does not match")
        << patchedZip({{QStringLiteral("xl/workbook.xml"), QByteArray(3 << 20, 'x')}},
                      [](QByteArray &z, int at) { z[at + 16] = char(z[at + 16] ^ 1); })
        << "\"xl/workbook.xml\" bölümü bozuk";
    QTest::newRow("encrypted member")
        << patchedZip({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}},
                      [](QByteArray &z, int at) { z[at + 8] = char(z[at + 8] | 1); })
        << "parola korumalı";
    QTest::newRow("encrypted workbook (compound file)") << [] {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        // A compound file holding only an EncryptedPackage stream must be reported as
        // password-protected, not as an unknown format.
        xls::cfb::writeSingleStream(b, QStringLiteral("EncryptedPackage"), QByteArray(5000, 'e'));
        return b.data();
    }() << "parola korumalı";
    QTest::newRow("password-protected .ods")
        << odsOf(row(cell("office:value-type=\"string\"", "x")),
                 "<manifest><file-entry><encryption-data/></file-entry></manifest>")
        << "parola korumalı";
    QTest::newRow("manifest of megabytes")
        << odsOf(row(cell("office:value-type=\"string\"", "x")),
                 "<manifest>" + QByteArray(2 << 20, ' ') + "</manifest>")
        << "\"META-INF/manifest.xml\" bölümü beklenmedik kadar büyük";
    QTest::newRow("missing shared strings")
        << xlsxOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")
        << "metin tablosu (sharedStrings) eksik";
    QTest::newRow("shared string past the table")
        << xlsxOf("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>")
        << "metin tablosunda olmayan";
    // The row number is far past 1048576, and the message must state both sheet limits.
    QTest::newRow("a billion rows")
        << xlsxOf("<row r=\"1000000000\"><c r=\"A1000000000\"><v>1</v></c></row>")
        << "1048576 satır, 16384 sütun";
    // Without a DTD, &xxe; is an undeclared entity, so the XML is simply broken.
    QTest::newRow("external entity")
        << xlsxOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&xxe;</t></is></c></row>")
        << "bölümü bozuk";
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>";
    // A document type declaration is refused as such, before any entity, nested or SYSTEM, is
    // expanded.
    QTest::newRow("document type with entities")
        << zipOf({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                  {QStringLiteral("xl/workbook.xml"), laughs + "<workbook " + kMain +
                                                          "><sheets><sheet name=\"&lol2;&xxe;\" "
                                                          "r:id=\"rId1\"/></sheets></workbook>"}})
        << "belge türü tanımı (DTD)";
    QTest::newRow("repeated non-empty cells in millions")
        << odsOf(row(
               cell("table:number-columns-repeated=\"3000000\" office:value-type=\"string\"", "x")))
        << "sınırlarının";
    // 16384 columns × 1048576 rows would be 17179869184 filled cells, so the reader has to refuse
    // on the count of filled cells rather than build them.
    QTest::newRow("repeated non-empty rows in millions")
        << odsOf(row(
               cell("table:number-columns-repeated=\"16384\" office:value-type=\"string\"", "x"),
               "table:number-rows-repeated=\"1048576\""))
        << "milyondan çok dolu hücre";
    QTest::newRow("text document")
        << zipOf({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                  {QStringLiteral("content.xml"), "<office:document-content/>"}})
        << "OpenDocument belgesi (application/vnd.oasis.opendocument.text), ama çalışma tablosu "
           "değil";
    QTest::newRow("some other zip")
        << zipOf({{QStringLiteral("word/document.xml"), "<w/>"}}) << "çalışma kitabı yok";
    QTest::newRow("no worksheet") << zipOf({{QStringLiteral("xl/workbook.xml"), "<workbook/>"}})
                                  << "çalışma sayfası yok";
    QTest::newRow("sheet part missing")
        << zipOf({{QStringLiteral("xl/workbook.xml"),
                   "<workbook " + kMain + "><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"},
                  {QStringLiteral("xl/_rels/workbook.xml.rels"),
                   "<Relationships>" + rel("rId1", "worksheet", "worksheets/sheet9.xml") +
                       "</Relationships>"}})
        << "\"xl/worksheets/sheet9.xml\" bölümü yok";
    // The c element is never closed before </row>.
    QTest::newRow("broken XML") << xlsxOf("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")
                                << "bölümü bozuk";
}

// Refused with a sentence naming the file, quickly and without a crash.
void TestXlsxReader::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    QElapsedTimer clock;
    clock.start();
    xls::Reader r;
    // Every row is read under the same .xlsx name, including the .ods and compound-file rows, so
    // each expected refusal depends on the bytes rather than the extension.
    QVERIFY(!r.read(file, QStringLiteral("bozuk.xlsx")));
    QVERIFY2(r.errorString().startsWith(QStringLiteral("Dosya okunamadı: bozuk.xlsx: ")),
             qPrintable(r.errorString()));
    QVERIFY2(r.errorString().contains(says), qPrintable(r.errorString()));
    // A limit of 5 seconds per input; a refusal that first inflates or expands the input would
    // take longer than this.
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// A package far larger than any list is refused before it is read into
// memory (a sparse file: nothing is written to the disk).
void TestXlsxReader::oversizedPackageRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("büyük.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04");
    // Only the 4-byte ZIP signature is written; resizing to 600 MB (629145600 bytes) leaves the
    // rest as a hole, and the message must give the size in MB.
    QVERIFY(f.resize(qint64(600) << 20));
    f.close();
    xls::Reader r;
    // Uses open(path), not read(bytes): the size must be checked before the file is loaded.
    QVERIFY(!r.open(path));
    QVERIFY2(r.errorString().contains(QStringLiteral("dosya çok büyük (600 MB)")),
             qPrintable(r.errorString()));
}

// The test runs without a GUI application. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
