/*
 * Builds an .xlsx workbook, a zip of XML parts, in memory from a Sheet and hands it on to be
 * saved. build first checks the column count and the text lengths, then splits the rows into
 * slices of at most one worksheet each, with one row kept free for the captions when there are
 * any. It writes the content-types, workbook and relationship parts that list every worksheet, and
 * zips them with the fixed styles and root parts and one worksheet part per slice. worksheet
 * writes a slice's column widths and rows through SheetXml, whose value() turns each QVariant into
 * an inline-string, number, boolean or error cell. Style numbers index the cellXfs of kStyles.
 * write clears the error and sheet count from any earlier call and passes build to saveWorkbook.
 */
#include "xlsxwriter.h"

#include "ziparchive.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QTime>

#include <cmath>

namespace xls {
namespace {

// 2^53: every integer up to this magnitude has an exact double, so larger integers are written as
// text to keep all their digits.
constexpr qint64 kMaxExactInteger = qint64(1) << 53;
// Serial numbers count days from this date, so serial = Julian day minus this; 1900-03-01 gives
// 61.
const qint64 kSerialEpoch = QDate(1899, 12, 30).toJulianDay();
// Dates before this or after kLastDate are written as text, not as serial numbers.
const QDate kFirstDate(1900, 3, 1);
const QDate kLastDate(9999, 12, 31);

// Cell formats of styles.xml, by their place in cellXfs.
enum Style { Plain = 0, Bold = 1, DateStyle = 2, DateTimeStyle = 3, TimeStyle = 4 };

// Bijective base 26 with no zero digit: column 0 gives "A", 25 gives "Z", 26 gives c = 27 and so
// "AA", and 701 gives c = 702 and so "ZZ".
QByteArray columnName(int column) // 0-based
{
    QByteArray s;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        s.prepend(char('A' + (c - 1) % 26));
    return s;
}

// Text as XML character data. Characters XML 1.0 cannot carry are written
// as Excel writes them, "_x0001_"; so is a literal "_x" that would read as
// such an escape.
void appendText(QByteArray &o, const QString &s)
{
    const QChar *c = s.constData();
    const qsizetype n = s.size();
    qsizetype plainFrom = 0;
    // Copies the pending run of unescaped characters as UTF-8 in one piece. Runs only break at
    // escaped characters, which are never surrogates, so a surrogate pair is never split.
    auto flush = [&](qsizetype to) {
        if (to > plainFrom)
            o += QStringView(c + plainFrom, to - plainFrom).toUtf8();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = c[i].unicode();
        const char *entity = nullptr;
        char escape[8];
        if (u == u'&')
            entity = "&amp;";
        else if (u == u'<')
            entity = "&lt;";
        else if (u == u'>')
            entity = "&gt;";
        else if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE ||
                 u == 0xFFFF ||
                 (u == u'_' && i + 1 < n && (c[i + 1] == u'x' || c[i + 1] == u'X'))) {
            // u is at most 0xFFFF, so the seven characters and the terminator fit the eight-byte
            // buffer.
            std::snprintf(escape, sizeof escape, "_x%04X_", unsigned(u));
            entity = escape;
        } else if (u == u'\r') {
            entity = "&#13;";
        }
        if (entity) {
            flush(i);
            o += entity;
            plainFrom = i + 1;
        }
    }
    flush(n);
}

// Whole values below 1e15 in magnitude are printed as plain integers, so 3.0 becomes "3". Other
// values get the shortest round-trip form, so 1e15 becomes "1e+15".
void appendNumber(QByteArray &o, double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        o += QByteArray::number(qint64(v));
    else
        o += QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

// Appends complete <c> cell elements to a buffer it refers to but does not own; the buffer must
// outlive it. The caller writes the <row> tags around the cells.
class SheetXml
{
public:
    explicit SheetXml(QByteArray &o) : m_o(o) {}

    // The reference is the column letters followed by the row number, so "B" with 3 gives r="B3".
    // The tag is left open so the caller can add the s or t attribute.
    void begin(int rowNumber, const QByteArray &ref)
    {
        m_o += "<c r=\"";
        m_o += ref;
        m_o += QByteArray::number(rowNumber);
        m_o += '"';
    }
    void text(int rowNumber, const QByteArray &ref, const QString &s, int style = Plain)
    {
        begin(rowNumber, ref);
        // Style 0 is the default format, so it gets no s attribute.
        if (style)
            m_o += " s=\"" + QByteArray::number(style) + '"';
        m_o += " t=\"inlineStr\"><is><t";
        // s must not be empty, since front() and back() need a character; every caller checks this
        // or passes a non-empty string. xml:space keeps leading and trailing blanks.
        if (s.front().isSpace() || s.back().isSpace())
            m_o += " xml:space=\"preserve\"";
        m_o += '>';
        appendText(m_o, s);
        m_o += "</t></is></c>";
    }
    void number(int rowNumber, const QByteArray &ref, double v, int style = Plain)
    {
        begin(rowNumber, ref);
        if (style)
            m_o += " s=\"" + QByteArray::number(style) + '"';
        m_o += "><v>";
        appendNumber(m_o, v);
        m_o += "</v></c>";
    }
    void integer(int rowNumber, const QByteArray &ref, qint64 v)
    {
        // Beyond ±2^53, for example 2^53 + 1, a double would round the value, so it is written as
        // text instead.
        if (v < -kMaxExactInteger || v > kMaxExactInteger)
            return text(rowNumber, ref, QString::number(v));
        begin(rowNumber, ref);
        m_o += "><v>";
        m_o += QByteArray::number(v);
        m_o += "</v></c>";
    }
    // Type "b" is a boolean and "e" an error. value is written unescaped, so callers pass fixed
    // XML-safe literals.
    void raw(int rowNumber, const QByteArray &ref, const char *type, const char *value)
    {
        begin(rowNumber, ref);
        m_o += " t=\"";
        m_o += type;
        m_o += "\"><v>";
        m_o += value;
        m_o += "</v></c>";
    }

    // Null, unknown, invalid and empty values append nothing; worksheet relies on that to drop
    // rows that have no cell.
    void value(int r, const QByteArray &ref, const QVariant &v)
    {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            return;
        case QMetaType::QString: {
            const QString &s = *static_cast<const QString *>(v.constData());
            if (!s.isEmpty())
                text(r, ref, s);
            return;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::SChar:
        case QMetaType::Char:
            return integer(r, ref, v.toLongLong());
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = v.toULongLong();
            // Values up to and including 2^53 fit a number cell; larger ones go as text.
            if (u > quint64(kMaxExactInteger))
                return text(r, ref, QString::number(u));
            return integer(r, ref, qint64(u));
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            // NaN and infinities cannot be written in <v>, so they become a #NUM! error cell.
            if (!std::isfinite(d))
                return raw(r, ref, "e", "#NUM!");
            return number(r, ref, d);
        }
        case QMetaType::Bool:
            return raw(r, ref, "b", v.toBool() ? "1" : "0");
        case QMetaType::QDate: {
            const QDate d = *static_cast<const QDate *>(v.constData());
            if (!d.isValid())
                return;
            if (d < kFirstDate || d > kLastDate)
                return text(r, ref, d.toString(QStringLiteral("dd.MM.yyyy")));
            // Style 2 selects numFmt 164, dd.mm.yyyy; 1900-03-01 is written as 61.
            return number(r, ref, double(d.toJulianDay() - kSerialEpoch), DateStyle);
        }
        case QMetaType::QTime: {
            const QTime t = v.toTime();
            if (t.isValid())
                number(r, ref, t.msecsSinceStartOfDay() / 86400000.0, TimeStyle);
            return;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid())
                return;
            const QDate d = dt.date();
            const QTime t = dt.time();
            // Out-of-range dates become text with the time as HH:mm, or as HH:mm:ss when the
            // seconds are not zero.
            if (d < kFirstDate || d > kLastDate)
                return text(r, ref,
                            d.toString(QStringLiteral("dd.MM.yyyy ")) +
                                t.toString(t.second() ? QStringLiteral("HH:mm:ss")
                                                      : QStringLiteral("HH:mm")));
            // Day serial plus day fraction: 1900-03-01 18:00 gives 61.75.
            return number(r, ref,
                          double(d.toJulianDay() - kSerialEpoch) +
                              t.msecsSinceStartOfDay() / 86400000.0,
                          DateTimeStyle);
        }
        // Any other type is written as text through toString(); a type with an empty string form
        // gives no cell.
        default: {
            const QString s = v.toString();
            if (!s.isEmpty())
                text(r, ref, s);
            return;
        }
        }
    }

private:
    QByteArray &m_o;
};

// Estimated width in characters: text is capped at 60, and other types at 20 through their string
// form. A date counts as 10, a date-time as 16, and an unknown value as 0.
int displayWidth(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return int(std::min<qsizetype>(static_cast<const QString *>(v.constData())->size(), 60));
    case QMetaType::QDate:
        return 10;
    case QMetaType::QDateTime:
        return 16;
    case QMetaType::UnknownType:
        return 0;
    default:
        return int(std::min<qsizetype>(v.toString().size(), 20));
    }
}

// Writes rows first to first+count-1 of sheet.rows. The range must lie inside rows, and no row may
// have more than columns cells, because refs and widths are indexed by cell; build ensures this by
// taking columns as the widest row.
QByteArray worksheet(const Sheet &sheet, size_t first, size_t count, int columns)
{
    std::vector<QByteArray> refs;
    refs.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c)
        refs.push_back(columnName(c));
    // Column widths from the captions and the first thousand rows.
    std::vector<int> widths(size_t(columns), 8);
    // Every width is at least 8 and otherwise the caption length plus 2: "Toplam" (6) stays 8, and
    // a 13-character caption gives 15.
    for (int c = 0; c < sheet.captions.size() && c < columns; ++c)
        widths[size_t(c)] = std::max(widths[size_t(c)], int(sheet.captions[c].size()) + 2);
    for (size_t r = first; r < first + std::min<size_t>(count, 1000); ++r)
        for (size_t c = 0; c < sheet.rows[r].size(); ++c)
            widths[c] = std::max(widths[c], displayWidth(sheet.rows[r][c]) + 2);

    QByteArray o;
    // Pre-sized at about 24 bytes a cell plus 4 KB for the fixed markup, to cut down reallocation.
    o.reserve(qsizetype(count * size_t(columns) * 24 + 4096));
    o += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // With no columns there is no <col> to list, so <cols> is left out.
    if (columns > 0) {
        o += "<cols>";
        for (int c = 0; c < columns; ++c)
            o += "<col min=\"" + QByteArray::number(c + 1) + "\" max=\"" +
                 QByteArray::number(c + 1) + "\" width=\"" + QByteArray::number(widths[size_t(c)]) +
                 "\" customWidth=\"1\"/>";
        o += "</cols>";
    }
    o += "<sheetData>";
    SheetXml x(o);
    // Each worksheet numbers its own rows and repeats the captions in row 1, so its data starts at
    // row 2, or at row 1 without captions.
    int rowNumber = 0;
    if (!sheet.captions.isEmpty()) {
        rowNumber = 1;
        o += "<row r=\"1\">";
        for (int c = 0; c < sheet.captions.size(); ++c)
            if (!sheet.captions[c].isEmpty())
                x.text(1, refs[size_t(c)], sheet.captions[c], Bold);
        o += "</row>";
    }
    for (size_t r = first; r < first + count; ++r) {
        ++rowNumber;
        const auto &row = sheet.rows[r];
        // Rows without a cell are left out.
        const qsizetype before = o.size();
        o += "<row r=\"" + QByteArray::number(rowNumber) + "\">";
        const qsizetype cellsFrom = o.size();
        for (size_t c = 0; c < row.size(); ++c)
            x.value(rowNumber, refs[c], row[c]);
        // rowNumber has already advanced, so a dropped row stays as a gap and later rows keep
        // their numbers.
        if (o.size() == cellsFrom)
            o.truncate(before);
        else
            o += "</row>";
    }
    o += "</sheetData></worksheet>";
    return o;
}

// The order of the xf entries in cellXfs must match the Style enum: 0 plain, 1 bold font, 2 to 4
// date, date-time and time. Custom number formats start at id 164; the dots are escaped with a
// backslash so they print literally.
const char kStyles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"dd\\.mm\\.yyyy\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"dd\\.mm\\.yyyy\\ hh:mm\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"hh:mm\"/></numFmts>"
    "<fonts count=\"2\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
    "<font><b/><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
    "applyNumberFormat=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// Points the package at xl/workbook.xml as its main document.
const char kRootRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

} // namespace

bool XlsxWriter::build(const Sheet &sheet, QByteArray *file, QString *error, int *sheetCount)
{
    // The width of the sheet is the caption count or the longest row, whichever is larger.
    int columns = int(sheet.captions.size());
    for (const auto &row : sheet.rows)
        columns = std::max<int>(columns, int(row.size()));
    if (columns > kXlsxMaxColumns) {
        *error = QStringLiteral("Listede %1 sütun var; Excel çalışma sayfası en çok %2 sütun "
                                "alır. Daha az sütunla yeniden deneyin.")
                     .arg(columns)
                     .arg(kXlsxMaxColumns);
        return false;
    }
    // Sets the error with 1-based row and column numbers, using row 0 for the caption row, and
    // returns false.
    auto tooLong = [&](qsizetype row, qsizetype column, qsizetype length) {
        *error = QStringLiteral("%1. satırın %2. sütunundaki metin %3 karakter; Excel bir "
                                "hücrede en çok %4 karakter saklar.")
                     .arg(row)
                     .arg(column)
                     .arg(length)
                     .arg(kMaxTextLength);
        return false;
    };
    // All limits are checked before any output is built, so a refused sheet produces no bytes.
    for (qsizetype c = 0; c < sheet.captions.size(); ++c)
        if (sheet.captions[c].size() > kMaxTextLength)
            return tooLong(0, c + 1, sheet.captions[c].size());
    for (size_t r = 0; r < sheet.rows.size(); ++r)
        for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
            const QVariant &v = sheet.rows[r][c];
            if (v.typeId() == QMetaType::QString &&
                static_cast<const QString *>(v.constData())->size() > kMaxTextLength)
                return tooLong(qsizetype(r) + 1, qsizetype(c) + 1,
                               static_cast<const QString *>(v.constData())->size());
        }

    // With captions, 2,000,000 rows give perSheet 1,048,575 and, rounding up, 2 sheets. An empty
    // row list still gives one sheet, because a workbook needs at least one.
    const size_t perSheet = size_t(kXlsxMaxRowsPerSheet - (sheet.captions.isEmpty() ? 0 : 1));
    const size_t sheets = sheet.rows.empty() ? 1 : (sheet.rows.size() + perSheet - 1) / perSheet;

    QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<workbook "
                          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships\"><sheets>";
    QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId0\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>";
    // Worksheet i gets sheetId i and rId i. Styles keep rId0, so the ids never clash.
    for (size_t i = 1; i <= sheets; ++i) {
        const QByteArray n = QByteArray::number(qulonglong(i));
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbook += "<sheet name=\"Sayfa" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "worksheet\" Target=\"worksheets/sheet" +
                n + ".xml\"/>";
    }
    types += "</Types>";
    workbook += "</sheets></workbook>";
    rels += "</Relationships>";

    QBuffer buffer(file);
    buffer.open(QIODevice::WriteOnly);
    zip::Writer zip(buffer);
    zip.add(QStringLiteral("[Content_Types].xml"), types);
    zip.add(QStringLiteral("_rels/.rels"), kRootRels);
    zip.add(QStringLiteral("xl/workbook.xml"), workbook);
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    zip.add(QStringLiteral("xl/styles.xml"), kStyles);
    for (size_t i = 0; i < sheets; ++i) {
        const size_t first = i * perSheet;
        // This is the rows left after first, capped at perSheet; with no rows it is 0, giving a
        // sheet that holds only the captions.
        const size_t count =
            std::min(perSheet, sheet.rows.size() - std::min(first, sheet.rows.size()));
        zip.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                worksheet(sheet, first, count, columns));
    }
    zip.finish();
    // The check comes after the zip is finished, so *file already holds the bytes when false is
    // returned.
    if (file->size() >= 0xFFFFFFFFll) {
        *error = QStringLiteral("Liste bir .xlsx dosyasının alabileceğinden (4 GB) büyük.");
        return false;
    }
    if (sheetCount)
        *sheetCount = int(sheets);
    return true;
}

// Clears the error and sheet count so nothing from an earlier call remains. The writing lambda
// counts as successful only when every byte was written.
bool XlsxWriter::write(const QString &path, const Sheet &sheet)
{
    m_error.clear();
    m_sheetCount = 0;
    return saveWorkbook(
        path,
        [&](QByteArray *bytes, QString *why, int *sheets) {
            return build(sheet, bytes, why, sheets);
        },
        [](QIODevice &file, const QByteArray &bytes) { return file.write(bytes) == bytes.size(); },
        &m_error, &m_sheetCount);
}

} // namespace xls
