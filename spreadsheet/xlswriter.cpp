/*
 * Turns a Sheet of QVariant rows into a BIFF8 workbook stream and saves it as the Workbook stream
 * of a compound file. makePlan() first classifies every cell once, interns the texts for the
 * shared-string table, and records each row's filled column span and each column's width. It also
 * splits the rows over as many worksheets as they need and repeats the caption row on each.
 * globals() then writes the workbook globals with a zero offset in each BOUNDSHEET record, and
 * buildWorkbookStream() patches each offset as the matching worksheet begins. All output goes
 * through Out, which appends little-endian values and fills in each record's length once its data
 * is written.
 */
#include "xlswriter.h"

#include "compoundfile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace xls {
namespace {

// Record identifiers used by the writer.
enum : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kInterfaceHdr = 0x00E1,
    kMms = 0x00C1,
    kInterfaceEnd = 0x00E2,
    kWriteAccess = 0x005C,
    kCodePage = 0x0042,
    kDsf = 0x0161,
    kRrTabId = 0x013D,
    kWinProtect = 0x0019,
    kProtect = 0x0012,
    kPassword = 0x0013,
    kProt4Rev = 0x01AF,
    kProt4RevPass = 0x01BC,
    kWindow1 = 0x003D,
    kBackup = 0x0040,
    kHideObj = 0x008D,
    kDate1904 = 0x0022,
    kPrecision = 0x000E,
    kRefreshAll = 0x01B7,
    kBookBool = 0x00DA,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kUsesElfs = 0x0160,
    kBoundSheet = 0x0085,
    kCountry = 0x008C,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kIndex = 0x020B,
    kCalcMode = 0x000D,
    kCalcCount = 0x000C,
    kRefMode = 0x000F,
    kIteration = 0x0011,
    kDelta = 0x0010,
    kSaveRecalc = 0x005F,
    kPrintHeaders = 0x002A,
    kPrintGrid = 0x002B,
    kGridSet = 0x0082,
    kGuts = 0x0080,
    kDefaultRowHeight = 0x0225,
    kWsBool = 0x0081,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kRow = 0x0208,
    kDbCell = 0x00D7,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kRk = 0x027E,
    kBoolErr = 0x0205,
    kWindow2 = 0x023E,
    kPane = 0x0041,
};

// The largest data part a BIFF8 record may have; sst() starts a CONTINUE record once the current
// record would pass it.
constexpr int kMaxRecordData = 8224;
// Rows are grouped into blocks by row number / 32. Each block is followed by one DBCELL record and
// has one slot in the INDEX record.
constexpr int kRowBlock = 32;
// One ROW record with its header: 4 header bytes plus the 16 data bytes written in worksheet().
// DBCELL offsets count from the end of the first ROW record of a block.
constexpr int kRowRecordSize = 4 + 16;

// Cell formats (XF indexes). 0-14 are the style XFs every workbook carries,
// 15 is the default cell format.
enum : quint16 {
    // These numbers are positions in the XF list that globals() writes, so the order of its xf()
    // calls must match them.
    kXfGeneral = 15,
    kXfDate = 16,
    kXfTime = 17,
    kXfDateTime = 18,
    kXfCaption = 19,
};

// ---------------------------------------------------------------------------
// Byte output

class Out
{
public:
    // Appends to `b`; the buffer runs ahead of the bytes written, finish()
    // trims it.
    explicit Out(QByteArray &b) : m_b(b), m_size(b.size()) {}

    qint64 pos() const { return m_size; }
    // Reserves n bytes and returns where they start. The buffer grows to at least double its size,
    // or to the need plus 64 KiB, so appends are amortised. The pointer is valid only until the
    // next grow, so callers fill it at once.
    char *grow(qsizetype n)
    {
        if (m_size + n > m_b.size())
            m_b.resize(std::max(m_b.size() * 2, m_size + n + 65536));
        char *p = m_b.data() + m_size;
        m_size += n;
        return p;
    }
    // Cuts off the unused tail left by grow(); the buffer is not a complete stream until this
    // runs.
    void finish() { m_b.resize(m_size); }
    void u8(quint8 v) { *grow(1) = char(v); }
    void u16(quint16 v) { qToLittleEndian(v, grow(2)); }
    void u32(quint32 v) { qToLittleEndian(v, grow(4)); }
    void f64(double v) { qToLittleEndian(v, grow(8)); }
    // Overwrites bytes already written, for fields whose value is known only later (record
    // lengths, stream offsets).
    void patch16(qint64 at, quint16 v) { qToLittleEndian(v, m_b.data() + at); }
    void patch32(qint64 at, quint32 v) { qToLittleEndian(v, m_b.data() + at); }

    // Starts a record; returns its position for end().
    qint64 begin(quint16 id)
    {
        const qint64 at = pos();
        u16(id);
        u16(0);
        return at;
    }
    // The length counts everything after the 4-byte header. Example: begin() at 100 and two u16
    // values written gives pos 108, so the length is 108 - 100 - 4 = 4.
    void end(qint64 at) { patch16(at + 2, quint16(pos() - at - 4)); }

    void empty(quint16 id) { end(begin(id)); }
    void rec16(quint16 id, quint16 v)
    {
        const qint64 r = begin(id);
        u16(v);
        end(r);
    }

private:
    QByteArray &m_b;
    qsizetype m_size;
};

// True when any character is above U+00FF and so cannot be stored one byte per character. Example:
// Ç (U+00C7) still fits in one byte, while ğ (U+011F) makes the whole string 16-bit.
bool needsHighByte(const QString &s)
{
    const QChar *c = s.constData();
    const QChar *e = c + s.size();
    for (; c != e; ++c)
        if (c->unicode() > 0xFF)
            return true;
    return false;
}

void putChars(char *p, const QChar *c, qsizetype n, bool wide)
{
    if (wide) {
        for (qsizetype i = 0; i < n; ++i, p += 2)
            qToLittleEndian(c[i].unicode(), p);
    } else {
        // The compressed form keeps only the low byte, which holds every character because
        // needsHighByte() found none above 0xFF.
        for (qsizetype i = 0; i < n; ++i)
            p[i] = char(c[i].unicode());
    }
}

// XLUnicodeString (16-bit length) or ShortXLUnicodeString (8-bit length).
void unicodeString(Out &o, const QString &s, bool shortLength)
{
    // The length counts UTF-16 units, not bytes. The flag byte after it (1 for 16-bit) tells the
    // reader how wide the characters are.
    const bool wide = needsHighByte(s);
    if (shortLength)
        o.u8(quint8(s.size()));
    else
        o.u16(quint16(s.size()));
    o.u8(wide ? 1 : 0);
    putChars(o.grow(s.size() * (wide ? 2 : 1)), s.constData(), s.size(), wide);
}

// ---------------------------------------------------------------------------
// Cell values

enum class Kind : quint8 { Empty, Text, Rk, Number, Bool, Error, Date, Time, DateTime };

struct Cell
{
    Kind kind = Kind::Empty;
    // The encoded RK value for Rk cells, 1 or 0 for Bool cells.
    quint32 rk = 0;
    // Holds plain numbers, and the serial day values of Date, Time and DateTime cells.
    double number = 0;
    QString text;
};

// Beyond 2^53 not every integer has an exact double, so larger values are kept as text to keep all
// their digits.
constexpr qint64 kMaxExactInteger = qint64(1) << 53;
// Serial days count from 30.12.1899, so 1.3.1900 is serial 61 as in Excel's 1900 system. That
// system also counts a 29.2.1900 that never existed, so earlier dates would come out one day off;
// kFirstDate sends them to text instead.
const qint64 kSerialEpoch = QDate(1899, 12, 30).toJulianDay();
const QDate kFirstDate(1900, 3, 1);
const QDate kLastDate(9999, 12, 31);

// An RK integer has 30 bits, so only -2^29 up to 2^29 - 1 fits.
bool fitsRk(qint64 v)
{
    return v >= -(qint64(1) << 29) && v < (qint64(1) << 29);
}

Cell integerCell(qint64 v)
{
    Cell c;
    if (fitsRk(v)) {
        c.kind = Kind::Rk;
        // RK integer form: the value shifted left by two, with bit 1 set for an integer and bit 0
        // clear for not divided by 100. Example: 42 gives 42 << 2 | 2 = 170.
        c.rk = (quint32(qint32(v)) << 2) | 2u;
    } else if (v >= -kMaxExactInteger && v <= kMaxExactInteger) {
        c.kind = Kind::Number;
        c.number = double(v);
    } else {
        c.kind = Kind::Text;
        c.text = QString::number(v);
    }
    return c;
}

Cell doubleCell(double v)
{
    Cell c;
    // Infinities and NaN have no BIFF number; they become an error cell, which writeCell() writes
    // as #NUM!.
    if (!std::isfinite(v)) {
        c.kind = Kind::Error;
        return c;
    }
    // Whole values small enough for RK take the shorter RK record: 3.0 becomes RK 14, while 12.5
    // stays a NUMBER.
    if (v == std::floor(v) && std::fabs(v) < double(1 << 29))
        return integerCell(qint64(v));
    c.kind = Kind::Number;
    c.number = v;
    return c;
}

QString timeText(const QTime &t)
{
    // Seconds appear only when they are not zero, matching the reader's time texts.
    return t.second() ? t.toString(QStringLiteral("HH:mm:ss"))
                      : t.toString(QStringLiteral("HH:mm"));
}

Cell textCell(QString s)
{
    Cell c;
    // An empty string counts as no cell, so it takes no SST entry and does not widen its row's
    // extent.
    if (!s.isEmpty()) {
        c.kind = Kind::Text;
        c.text = std::move(s);
    }
    return c;
}

// Maps one QVariant to a cell kind. The common types are read straight from constData(); the rest
// go through QVariant's conversions.
Cell classify(const QVariant &v)
{
    Cell c;
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return c;
    case QMetaType::QString:
        return textCell(*static_cast<const QString *>(v.constData()));
    case QMetaType::Int:
        return integerCell(*static_cast<const int *>(v.constData()));
    case QMetaType::LongLong:
        return integerCell(*static_cast<const qlonglong *>(v.constData()));
    case QMetaType::Double:
        return doubleCell(*static_cast<const double *>(v.constData()));
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::SChar:
    case QMetaType::Char:
        return integerCell(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // Unsigned values past 2^53 go to text before the cast to qint64, so even the largest
        // values keep their digits.
        if (u > quint64(kMaxExactInteger))
            return textCell(QString::number(u));
        return integerCell(qint64(u));
    }
    case QMetaType::Float:
        return doubleCell(v.toDouble());
    case QMetaType::Bool:
        c.kind = Kind::Bool;
        c.rk = v.toBool() ? 1 : 0;
        return c;
    case QMetaType::QDate: {
        const QDate d = *static_cast<const QDate *>(v.constData());
        if (!d.isValid())
            return c;
        // Dates outside 1.3.1900 to 31.12.9999 have no faithful serial, so they are written as
        // dd.MM.yyyy text.
        if (d < kFirstDate || d > kLastDate)
            return textCell(d.toString(QStringLiteral("dd.MM.yyyy")));
        c.kind = Kind::Date;
        c.number = double(d.toJulianDay() - kSerialEpoch);
        return c;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            return c;
        c.kind = Kind::Time;
        // A time is a fraction of a day: 06:00 is 21,600,000 ms / 86,400,000 = 0.25.
        c.number = t.msecsSinceStartOfDay() / 86400000.0;
        return c;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return c;
        const QDate d = dt.date();
        // Out-of-range dates that carry a time become dd.MM.yyyy text followed by timeText()'s
        // clock part.
        if (d < kFirstDate || d > kLastDate)
            return textCell(d.toString(QStringLiteral("dd.MM.yyyy ")) + timeText(dt.time()));
        c.kind = Kind::DateTime;
        // The date's serial plus the day fraction, both taken from the date and time the QDateTime
        // holds.
        c.number =
            double(d.toJulianDay() - kSerialEpoch) + dt.time().msecsSinceStartOfDay() / 86400000.0;
        return c;
    }
    default:
        // Any other type becomes its toString() text; a type with no text conversion yields an
        // empty string and so an empty cell.
        return textCell(v.toString());
    }
}

// Rough display width in characters, for the column widths.
int displayWidth(const Cell &c)
{
    switch (c.kind) {
    case Kind::Empty:
        return 0;
    case Kind::Text:
        // Texts count by characters, capped at 60 so one long text cannot make its column
        // enormous.
        return int(std::min<qsizetype>(c.text.size(), 60));
    case Kind::Rk: {
        // Decodes the RK integer back (the arithmetic shift keeps the sign) and counts its digits,
        // plus one for a minus sign: -1234 gives 5.
        qint32 v = qint32(c.rk) >> 2;
        int n = v < 0 ? 2 : 1;
        for (v = v < 0 ? -v : v; v >= 10; v /= 10)
            ++n;
        return n;
    }
    case Kind::Number:
        return 12;
    case Kind::Bool:
    case Kind::Error:
        return 6;
    case Kind::Date:
        return 10;
    case Kind::Time:
        return 5;
    case Kind::DateTime:
        return 16;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Layout of the rows over worksheets

struct Extent
{
    quint16 first = 0; // first column with data
    quint16 end = 0;   // one past the last; first == end: empty row
    bool empty() const { return first == end; }
};

// Unique strings for the SST. An open-addressing table over the strings'
// indexes with a cheap hash: the shared strings of a 650,000-cell list are
// found in a fraction of the time QHash<QString> takes.
class StringTable
{
public:
    // Returns the SST index of s and appends s to strings when it is new. The table grows before
    // it would pass half full, so probing always ends at a free slot. Slots hold index + 1 so that
    // 0 can mean free, and the stored hash lets most mismatches skip the string compare.
    quint32 intern(std::vector<QString> &strings, const QString &s)
    {
        if ((strings.size() + 1) * 2 > m_slots.size())
            grow(strings);
        const quint64 h = hash(s);
        for (size_t i = size_t(h) & m_mask;; i = (i + 1) & m_mask) {
            const quint32 slot = m_slots[i];
            if (slot == 0) {
                m_slots[i] = quint32(strings.size() + 1);
                m_hashes[i] = h;
                strings.push_back(s);
                return quint32(strings.size() - 1);
            }
            if (m_hashes[i] == h && strings[slot - 1] == s)
                return slot - 1;
        }
    }

private:
    static quint64 hash(const QString &s)
    {
        // Mixes in the length and each UTF-16 unit by multiplication. The final fold brings high
        // bits down, because only the low bits, through m_mask, pick the slot.
        quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(s.size());
        const ushort *c = s.utf16();
        for (qsizetype i = 0; i < s.size(); ++i)
            h = (h ^ c[i]) * 0x100000001B3ull;
        return h ^ (h >> 29);
    }
    void grow(const std::vector<QString> &strings)
    {
        // Sizes stay powers of two from 1024 up, which the mask arithmetic relies on.
        const size_t size = std::max<size_t>(1024, m_slots.size() * 2);
        m_slots.assign(size, 0);
        m_hashes.assign(size, 0);
        m_mask = size - 1;
        // Reinserts every stored string into the new table; the strings are already unique, so no
        // comparison is needed.
        for (size_t k = 0; k < strings.size(); ++k) {
            const quint64 h = hash(strings[k]);
            size_t i = size_t(h) & m_mask;
            while (m_slots[i])
                i = (i + 1) & m_mask;
            m_slots[i] = quint32(k + 1);
            m_hashes[i] = h;
        }
    }

    std::vector<quint32> m_slots; // string index + 1, 0 for a free slot
    // The full hash of each slot's string, compared before the string itself.
    std::vector<quint64> m_hashes;
    size_t m_mask = 0;
};

// A classified cell as the worksheet writer needs it: text cells keep only
// their SST index.
struct Packed
{
    double number = 0;
    quint32 value = 0; // RK value, SST index or boolean
    Kind kind = Kind::Empty;
};

// Everything makePlan() works out before any byte is written, so a failure (too many columns,
// sheets or characters) leaves no partial stream.
struct Plan
{
    int columns = 0;
    int sheets = 1;
    int rowsPerSheet = kMaxRowsPerSheet; // data rows per worksheet
    bool hasCaptions = false;
    Extent captionExtent;
    std::vector<Extent> rowExtents; // per input row
    std::vector<int> widths;        // characters per column
    std::vector<QString> strings;   // unique strings in first-use order
    StringTable stringIndex;
    std::vector<quint32> captionStrings; // SST index per caption (0 for empty ones)
    std::vector<Packed> cells;           // every input cell, row after row
    std::vector<size_t> rowStart;        // first entry of each input row in cells
    quint32 stringRefs = 0;              // cstTotal
};

quint32 internString(Plan &p, const QString &s)
{
    return p.stringIndex.intern(p.strings, s);
}

QString tooLongText(qsizetype row, int column, qsizetype length)
{
    return QStringLiteral("%1. satırın %2. sütunundaki metin %3 karakter; Excel 97-2003 bir "
                          "hücrede en çok %4 karakter saklar.")
        .arg(row)
        .arg(column)
        .arg(length)
        .arg(kMaxTextLength);
}

bool makePlan(const Sheet &sheet, Plan &p, QString *error)
{
    // The column count is the widest of the caption list and every row; a short row simply has
    // fewer cells.
    p.columns = int(sheet.captions.size());
    for (const auto &row : sheet.rows)
        p.columns = std::max<int>(p.columns, int(row.size()));
    if (p.columns > kMaxColumns) {
        *error = QStringLiteral("Listede %1 sütun var; Excel 97-2003 çalışma sayfası en çok %2 "
                                "sütun alır. Daha az sütunla yeniden deneyin.")
                     .arg(p.columns)
                     .arg(kMaxColumns);
        return false;
    }
    p.hasCaptions = !sheet.captions.isEmpty();
    // Each worksheet repeats the caption row, so one row fewer is left for data.
    p.rowsPerSheet = kMaxRowsPerSheet - (p.hasCaptions ? 1 : 0);
    const qint64 rows = qint64(sheet.rows.size());
    // Ceiling division, with at least one sheet so an empty list still gives a workbook. Example:
    // 2 × rowsPerSheet + 1 rows need 3 sheets.
    p.sheets = rows == 0 ? 1 : int((rows + p.rowsPerSheet - 1) / p.rowsPerSheet);
    // The sheet count is capped at 4000 before any per-sheet data is built.
    if (p.sheets > 4000) {
        *error = QStringLiteral("Liste %1 satır; bir çalışma kitabına sığmıyor.").arg(rows);
        return false;
    }
    p.widths.assign(size_t(p.columns), 0);

    if (p.hasCaptions) {
        int first = -1;
        int end = 0;
        for (int c = 0; c < sheet.captions.size(); ++c) {
            const QString &s = sheet.captions.at(c);
            if (s.isEmpty()) {
                // Empty captions keep their place with 0, so captionStrings stays indexed by
                // column. writeRowCells() skips these captions, so that 0 is never read as an SST
                // index.
                p.captionStrings.push_back(0);
                continue;
            }
            if (s.size() > kMaxTextLength) {
                *error = QStringLiteral("%1. sütunun başlığı %2 karakter; Excel 97-2003 bir "
                                        "hücrede en çok %3 karakter saklar.")
                             .arg(c + 1)
                             .arg(s.size())
                             .arg(kMaxTextLength);
                return false;
            }
            p.captionStrings.push_back(internString(p, s));
            // The caption is written once on every sheet, so it adds one reference per sheet to
            // the SST total.
            p.stringRefs += quint32(p.sheets);
            // One character more than the caption's length for the bold font, capped like texts.
            p.widths[size_t(c)] = int(std::min<qsizetype>(s.size(), 60)) + 1;
            if (first < 0)
                first = c;
            end = c + 1;
        }
        if (first >= 0)
            p.captionExtent = {quint16(first), quint16(end)};
    }

    p.rowExtents.resize(sheet.rows.size());
    size_t cellCount = 0;
    for (const auto &row : sheet.rows)
        cellCount += row.size();
    // Cells are stored flat, empty ones included, so a cell's column is its offset from its row's
    // rowStart entry.
    p.cells.resize(cellCount);
    p.rowStart.reserve(sheet.rows.size() + 1);
    size_t next = 0;
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const auto &row = sheet.rows[r];
        p.rowStart.push_back(next);
        int first = -1;
        int end = 0;
        for (size_t c = 0; c < row.size(); ++c) {
            const Cell cell = classify(row[c]);
            Packed &packed = p.cells[next++];
            packed.kind = cell.kind;
            packed.number = cell.number;
            packed.value = cell.rk;
            // An empty cell keeps its slot but adds no string, width or extent.
            if (cell.kind == Kind::Empty)
                continue;
            if (cell.kind == Kind::Text) {
                if (cell.text.size() > kMaxTextLength) {
                    *error = tooLongText(qsizetype(r) + 1, int(c) + 1, cell.text.size());
                    return false;
                }
                packed.value = internString(p, cell.text);
                ++p.stringRefs;
            }
            // Widths count only filled cells; an empty column keeps 0, which colInfos() raises to
            // its minimum.
            p.widths[c] = std::max(p.widths[c], displayWidth(cell));
            if (first < 0)
                first = int(c);
            end = int(c) + 1;
        }
        if (first >= 0)
            p.rowExtents[r] = {quint16(first), quint16(end)};
    }
    // The closing entry gives rowStart one element more than there are rows, so row r always spans
    // rowStart[r] up to rowStart[r + 1].
    p.rowStart.push_back(next);
    return true;
}

// ---------------------------------------------------------------------------
// Workbook globals

void bof(Out &o, quint16 type)
{
    // Type 0x0005 starts the globals and 0x0010 a worksheet; the same writer serves both.
    const qint64 r = o.begin(kBof);
    o.u16(0x0600); // BIFF8
    o.u16(type);
    o.u16(0x0DBB); // build
    o.u16(0x07CC); // year
    o.u32(0);
    o.u32(0x00000006); // lowest BIFF version that can read the file
    o.end(r);
}

void font(Out &o, bool bold)
{
    const qint64 r = o.begin(kFont);
    o.u16(200);    // 10 pt in twips
    o.u16(0);      // no italic, strike-out, ...
    o.u16(0x7FFF); // automatic colour
    o.u16(bold ? 700 : 400);
    o.u16(0); // no super/subscript
    o.u8(0);  // no underline
    o.u8(0);  // family
    o.u8(0);  // character set
    o.u8(0);
    unicodeString(o, QStringLiteral("Arial"), true);
    o.end(r);
}

void format(Out &o, quint16 index, const QString &code)
{
    const qint64 r = o.begin(kFormat);
    o.u16(index);
    unicodeString(o, code, false);
    o.end(r);
}

void xf(Out &o, quint16 fontIndex, quint16 formatIndex, bool style, quint8 usedAttributes)
{
    const qint64 r = o.begin(kXf);
    o.u16(fontIndex);
    o.u16(formatIndex);
    o.u16(style ? 0xFFF5 : 0x0001); // locked; style XFs have no parent (0xFFF)
    o.u8(0x20);                     // bottom aligned
    o.u8(0);
    o.u8(0);
    o.u8(usedAttributes);
    o.u32(0); // no borders
    o.u32(0);
    o.u16(0x20C0); // default pattern colours 64/65
    o.end(r);
}

void sheetName(Out &o, int index)
{
    unicodeString(o, QStringLiteral("Sayfa%1").arg(index + 1), true);
}

struct SstBucket
{
    quint32 streamPos;
    quint16 recordOffset;
};

// The SST with its CONTINUE records. A string's length and flag byte always
// stay in one record together with its first characters; when the
// characters run over a record boundary, the CONTINUE record starts with the
// flag byte again. A boundary never falls inside a surrogate pair (an emoji,
// say): readers refuse a string whose two halves are apart.
std::vector<SstBucket> sst(Out &o, const Plan &p, int perBucket)
{
    std::vector<SstBucket> buckets;
    qint64 rec = o.begin(kSst);
    // The SST header: the total references (each text cell, plus each caption once per sheet),
    // then the number of unique strings.
    o.u32(p.stringRefs);
    o.u32(quint32(p.strings.size()));
    // Data bytes still free in the current record, whether SST or CONTINUE.
    auto room = [&] { return kMaxRecordData - (o.pos() - rec - 4); };
    auto nextRecord = [&] {
        o.end(rec);
        rec = o.begin(kContinue);
    };
    for (size_t i = 0; i < p.strings.size(); ++i) {
        const QString &s = p.strings[i];
        const bool wide = needsHighByte(s);
        const int unit = wide ? 2 : 1;
        // Room for the header and two characters, so that the first part
        // holds at least one whole character.
        if (room() < 3 + 2 * unit)
            nextRecord();
        // Every perBucket-th string records its stream position and its offset from the start of
        // its record, header included, for EXTSST.
        if (i % size_t(perBucket) == 0)
            buckets.push_back({quint32(o.pos()), quint16(o.pos() - rec)});
        o.u16(quint16(s.size()));
        o.u8(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < s.size()) {
            // Takes as many whole characters as fit. Example: 5 free bytes for a 16-bit string
            // give 2 characters and leave the odd byte unused.
            qsizetype n = std::min(room() / unit, s.size() - done);
            // If the part would end on a high surrogate with more still to come, it stops one
            // character early so the pair moves to the next record together.
            if (done + n < s.size() && n > 0 && s.at(done + n - 1).isHighSurrogate())
                --n;
            // Nothing fits (room for less than one character, or only a lone high surrogate), so a
            // CONTINUE record starts; it must open with the flag byte again before the rest of the
            // characters.
            if (n == 0) {
                nextRecord();
                o.u8(wide ? 1 : 0);
                continue;
            }
            putChars(o.grow(n * unit), s.constData() + done, n, wide);
            done += n;
        }
    }
    o.end(rec);
    return buckets;
}

// Writes the globals substream; returns the positions of the BOUNDSHEET
// fields that must receive each sheet's start.
std::vector<qint64> globals(Out &o, const Plan &p)
{
    bof(o, 0x0005);
    o.rec16(kInterfaceHdr, 1200);
    o.rec16(kMms, 0);
    o.empty(kInterfaceEnd);
    {
        // The name is padded with spaces so the record holds 112 data bytes; the padding is
        // whatever the string's 3 header bytes and its characters leave.
        const qint64 r = o.begin(kWriteAccess);
        const qint64 start = o.pos();
        unicodeString(o, QStringLiteral("Orv Personel"), false);
        const qsizetype pad = 112 - (o.pos() - start);
        memset(o.grow(pad), ' ', size_t(pad));
        o.end(r);
    }
    o.rec16(kCodePage, 1200); // UTF-16
    o.rec16(kDsf, 0);
    {
        const qint64 r = o.begin(kRrTabId);
        // One tab id per sheet, counting up from 1.
        for (int i = 0; i < p.sheets; ++i)
            o.u16(quint16(i + 1));
        o.end(r);
    }
    o.rec16(kWinProtect, 0);
    o.rec16(kProtect, 0);
    o.rec16(kPassword, 0);
    o.rec16(kProt4Rev, 0);
    o.rec16(kProt4RevPass, 0);
    {
        const qint64 r = o.begin(kWindow1);
        o.u16(0);
        o.u16(0);
        o.u16(0x4000);
        o.u16(0x2000);
        o.u16(0x0038); // scroll bars and sheet tabs shown
        o.u16(0);      // active sheet
        o.u16(0);      // first visible tab
        o.u16(1);      // selected tabs
        o.u16(600);    // tab bar share, per mille
        o.end(r);
    }
    o.rec16(kBackup, 0);
    o.rec16(kHideObj, 0);
    o.rec16(kDate1904, 0); // dates count from 1900
    o.rec16(kPrecision, 1);
    o.rec16(kRefreshAll, 0);
    o.rec16(kBookBool, 0);

    for (int i = 0; i < 4; ++i)
        font(o, false);
    font(o, true); // index 5: font index 4 does not exist in BIFF
    format(o, 164, QStringLiteral("dd.mm.yyyy"));
    format(o, 165, QStringLiteral("hh:mm"));
    format(o, 166, QStringLiteral("dd.mm.yyyy hh:mm"));
    // XF 0 is the Normal style and 1-14 are the other style XFs, followed by the cell XFs 15-19.
    // Records are numbered by their position, so none may be added or reordered here without
    // changing the constants.
    xf(o, 0, 0, true, 0x00);
    for (int i = 1; i < 15; ++i)
        xf(o, 0, 0, true, 0xF4);
    xf(o, 0, 0, false, 0x00);   // 15 general
    xf(o, 0, 164, false, 0x04); // 16 date
    xf(o, 0, 165, false, 0x04); // 17 time
    xf(o, 0, 166, false, 0x04); // 18 date and time
    xf(o, 5, 0, false, 0x08);   // 19 captions, bold
    {
        const qint64 r = o.begin(kStyle);
        o.u16(0x8000); // built-in style on XF 0
        o.u8(0);       // "Normal"
        o.u8(0xFF);
        o.end(r);
    }
    o.rec16(kUsesElfs, 0);

    std::vector<qint64> positions;
    // Each BOUNDSHEET gets a zero stream offset now. Its position is returned so
    // buildWorkbookStream() can patch in the worksheet's BOF position once that is known.
    for (int i = 0; i < p.sheets; ++i) {
        const qint64 r = o.begin(kBoundSheet);
        positions.push_back(o.pos());
        o.u32(0);
        o.u8(0); // visible
        o.u8(0); // worksheet
        sheetName(o, i);
        o.end(r);
    }
    {
        const qint64 r = o.begin(kCountry);
        o.u16(90); // Turkey
        o.u16(90);
        o.end(r);
    }

    // At least 8 strings per EXTSST bucket and no more than 128 buckets. Examples: 100 strings
    // give 8 per bucket and 13 buckets; 10,000 strings give 79 per bucket and 127 buckets.
    const int perBucket = std::max(8, int((p.strings.size() + 127) / 128)); // at most 128 buckets
    const std::vector<SstBucket> buckets = sst(o, p, perBucket);
    {
        const qint64 r = o.begin(kExtSst);
        o.u16(quint16(perBucket));
        for (const SstBucket &b : buckets) {
            o.u32(b.streamPos);
            o.u16(b.recordOffset);
            o.u16(0);
        }
        o.end(r);
    }
    o.empty(kEof);
    return positions;
}

// ---------------------------------------------------------------------------
// Worksheets

struct SheetRows
{
    const Sheet &sheet;
    const Plan &plan;
    int index;         // worksheet number
    size_t firstInput; // first input row on this sheet
    int dataRows;      // input rows on this sheet

    // Sheet rows include the caption row when there is one. extent() maps sheet row 0 to the
    // captions and sheet row r to input row firstInput + r - 1.
    int rows() const { return dataRows + (plan.hasCaptions ? 1 : 0); }
    Extent extent(int row) const
    {
        if (plan.hasCaptions) {
            if (row == 0)
                return plan.captionExtent;
            --row;
        }
        return plan.rowExtents[firstInput + size_t(row)];
    }
};

// Writes a cell record's 4-byte header and its row, column and XF fields into bytes already
// reserved, which avoids begin() and end() for the most frequent records.
inline void cellHeader(char *p, quint16 id, quint16 len, quint16 row, quint16 col, quint16 xf)
{
    qToLittleEndian(id, p);
    qToLittleEndian(len, p + 2);
    qToLittleEndian(row, p + 4);
    qToLittleEndian(col, p + 6);
    qToLittleEndian(xf, p + 8);
}

void writeCell(Out &o, quint16 row, quint16 col, const Packed &c)
{
    switch (c.kind) {
    case Kind::Empty:
        return;
    case Kind::Text: {
        // LABELSST has 10 data bytes: the common fields, then the 32-bit SST index.
        char *p = o.grow(14);
        cellHeader(p, kLabelSst, 10, row, col, kXfGeneral);
        qToLittleEndian(c.value, p + 10);
        return;
    }
    case Kind::Rk: {
        char *p = o.grow(14);
        cellHeader(p, kRk, 10, row, col, kXfGeneral);
        qToLittleEndian(c.value, p + 10);
        return;
    }
    case Kind::Number:
    case Kind::Date:
    case Kind::Time:
    case Kind::DateTime: {
        const quint16 xfIndex = c.kind == Kind::Date       ? kXfDate
                                : c.kind == Kind::Time     ? kXfTime
                                : c.kind == Kind::DateTime ? kXfDateTime
                                                           : kXfGeneral;
        // NUMBER holds the 8-byte double. Dates and times differ from plain numbers only by their
        // XF, which points at formats 164-166.
        char *p = o.grow(18);
        cellHeader(p, kNumber, 14, row, col, xfIndex);
        qToLittleEndian(c.number, p + 10);
        return;
    }
    case Kind::Bool:
    case Kind::Error: {
        char *p = o.grow(12);
        cellHeader(p, kBoolErr, 8, row, col, kXfGeneral);
        // The value byte is 1 or 0 for a boolean and the #NUM! code for an error; the next byte
        // tells the two apart.
        p[10] = char(c.kind == Kind::Bool ? c.value : 0x24); // 0x24: #NUM!
        p[11] = char(c.kind == Kind::Error ? 1 : 0);
        return;
    }
    }
}

// Writes the cells of one sheet row.
void writeRowCells(Out &o, const SheetRows &s, int row)
{
    const quint16 rw = quint16(row);
    // Sheet row 0 is the caption row when captions exist; it uses the bold XF and skips empty
    // captions.
    if (s.plan.hasCaptions && row == 0) {
        for (int c = 0; c < s.sheet.captions.size(); ++c) {
            if (s.sheet.captions.at(c).isEmpty())
                continue;
            char *p = o.grow(14);
            cellHeader(p, kLabelSst, 10, rw, quint16(c), kXfCaption);
            qToLittleEndian(s.plan.captionStrings[size_t(c)], p + 10);
        }
        return;
    }
    // Maps the sheet row back to its input row, one lower when a caption row comes first.
    const size_t input = s.firstInput + size_t(row - (s.plan.hasCaptions ? 1 : 0));
    const size_t begin = s.plan.rowStart[input];
    const size_t end = s.plan.rowStart[input + 1];
    for (size_t i = begin; i < end; ++i)
        writeCell(o, rw, quint16(i - begin), s.plan.cells[i]);
}

void colInfos(Out &o, const Plan &p)
{
    // Runs of equal width share one record; there may be at most 255.
    std::vector<std::pair<int, int>> runs; // first column, width in 1/256 characters
    for (int c = 0; c < p.columns; ++c) {
        // Adds two characters of margin, then clamps to 8-62 characters in 1/256 units. Example: a
        // widest entry of 10 characters gives 12 × 256 = 3072.
        const int width = std::clamp(p.widths[size_t(c)] + 2, 8, 62) * 256;
        if (runs.empty() || runs.back().second != width)
            runs.push_back({c, width});
    }
    // With 256 runs, the last run is merged into the 255th, keeping the wider of the two widths.
    if (runs.size() > 255) {
        runs[254].second = std::max(runs[254].second, runs[255].second);
        runs.pop_back();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        // Each run ends where the next one begins; the last run reaches the final column.
        const int last = i + 1 < runs.size() ? runs[i + 1].first - 1 : p.columns - 1;
        const qint64 r = o.begin(kColInfo);
        o.u16(quint16(runs[i].first));
        o.u16(quint16(last));
        o.u16(quint16(runs[i].second));
        o.u16(kXfGeneral);
        o.u16(0x0002); // width set by the user: keep it
        o.u16(0);
        o.end(r);
    }
}

void worksheet(Out &o, const SheetRows &s)
{
    const Plan &p = s.plan;
    std::vector<int> used; // sheet rows that carry cells
    quint16 colMic = 0xFFFF;
    quint16 colMac = 0;
    // First pass: collects the rows that hold any cell, and the smallest first column and largest
    // end column over them, for INDEX and DIMENSIONS.
    for (int r = 0; r < s.rows(); ++r) {
        const Extent e = s.extent(r);
        if (e.empty())
            continue;
        used.push_back(r);
        colMic = std::min(colMic, e.first);
        colMac = std::max(colMac, e.end);
    }
    int blocks = 0;
    // Counts blocks by the same rule as the writing loop below, so INDEX reserves exactly one
    // DBCELL slot per block written.
    for (size_t i = 0; i < used.size(); ++i)
        if (i == 0 || used[i] / kRowBlock != used[i - 1] / kRowBlock)
            ++blocks;

    bof(o, 0x0010);
    // INDEX holds a reserved field, the first row, one past the last used row, then the
    // DEFCOLWIDTH position and the DBCELL positions, which are patched in later.
    const qint64 index = o.begin(kIndex);
    o.u32(0);
    o.u32(used.empty() ? 0 : quint32(used.front()));
    o.u32(used.empty() ? 0 : quint32(used.back() + 1));
    const qint64 defColWidthField = o.pos();
    o.u32(0);
    const qint64 dbCellFields = o.pos();
    // The DBCELL slots are only reserved here; each block patches its own slot.
    o.grow(qsizetype(blocks) * 4);
    o.end(index);

    o.rec16(kCalcMode, 1);
    o.rec16(kCalcCount, 100);
    o.rec16(kRefMode, 1);
    o.rec16(kIteration, 0);
    {
        const qint64 r = o.begin(kDelta);
        o.f64(0.001);
        o.end(r);
    }
    o.rec16(kSaveRecalc, 1);
    o.rec16(kPrintHeaders, 0);
    o.rec16(kPrintGrid, 0);
    o.rec16(kGridSet, 1);
    {
        const qint64 r = o.begin(kGuts);
        o.u32(0);
        o.u32(0);
        o.end(r);
    }
    {
        const qint64 r = o.begin(kDefaultRowHeight);
        o.u16(0);
        o.u16(0x00FF);
        o.end(r);
    }
    o.rec16(kWsBool, 0x04C1);
    // DEFCOLWIDTH's stream position goes into the INDEX field reserved for it.
    o.patch32(defColWidthField, quint32(o.pos()));
    o.rec16(kDefColWidth, 8);
    colInfos(o, p);
    {
        const qint64 r = o.begin(kDimensions);
        // Rows and columns run from the first used to one past the last used; an empty sheet gives
        // all zeros.
        o.u32(used.empty() ? 0 : quint32(used.front()));
        o.u32(used.empty() ? 0 : quint32(used.back() + 1));
        o.u16(used.empty() ? 0 : colMic);
        o.u16(used.empty() ? 0 : colMac);
        o.u16(0);
        o.end(r);
    }

    // Row blocks: the ROW records of up to 32 rows, their cells, then a
    // DBCELL pointing back at both.
    int block = 0;
    std::vector<qint64> cellStarts;
    for (size_t i = 0; i < used.size();) {
        size_t j = i;
        // A block is the used rows that share row / 32, so gaps between rows do not shift block
        // boundaries.
        while (j < used.size() && used[j] / kRowBlock == used[i] / kRowBlock)
            ++j;
        const qint64 firstRow = o.pos();
        for (size_t k = i; k < j; ++k) {
            const Extent e = s.extent(used[k]);
            // Each ROW record holds the row number, its first column and one past its last column.
            const qint64 r = o.begin(kRow);
            o.u16(quint16(used[k]));
            o.u16(e.first);
            o.u16(e.end);
            o.u16(0x00FF); // default height
            o.u16(0);
            o.u16(0);
            o.u32(0x000F0100); // XF 15, reserved bit set
            o.end(r);
        }
        cellStarts.clear();
        for (size_t k = i; k < j; ++k) {
            cellStarts.push_back(o.pos());
            writeRowCells(o, s, used[k]);
        }
        const qint64 dbCell = o.pos();
        o.patch32(dbCellFields + 4 * block++, quint32(dbCell));
        const qint64 r = o.begin(kDbCell);
        // DBCELL first gives the offset back from itself to the block's first ROW record. Then it
        // gives, per row, the offset of that row's cells: the first from the end of the first ROW
        // record, each next one from the previous row's cells. Example: two ROW records (40 bytes)
        // with 3 text cells of 14 bytes each give 20, then 42.
        o.u32(quint32(dbCell - firstRow));
        for (size_t k = 0; k < cellStarts.size(); ++k) {
            const qint64 from = k == 0 ? firstRow + kRowRecordSize : cellStarts[k - 1];
            o.u16(quint16(cellStarts[k] - from));
        }
        o.end(r);
        i = j;
    }

    {
        const qint64 r = o.begin(kWindow2);
        quint16 flags = 0x00B6; // grid, headers, zeros, default colours, outline symbols
        // Only the first sheet is selected and shown when the workbook opens.
        if (s.index == 0)
            flags |= 0x0600; // selected and shown
        if (p.hasCaptions)
            flags |= 0x0108; // frozen panes without split bars
        o.u16(flags);
        o.u16(0);
        o.u16(0);
        o.u16(64); // grid colour: automatic
        o.u16(0);
        o.u16(0);
        o.u16(0);
        o.u32(0);
        o.end(r);
    }
    if (p.hasCaptions) {
        // Keep the caption row in view while scrolling.
        const qint64 r = o.begin(kPane);
        // The split comes after one row and the lower pane starts at row 1, so row 0, the
        // captions, stays fixed.
        o.u16(0);
        o.u16(1);
        o.u16(1);
        o.u16(0);
        o.u8(2); // lower pane active
        o.u8(0);
        o.end(r);
    }
    o.empty(kEof);
}

QString fileError(const QString &path, const QString &reason)
{
    return QStringLiteral("Dosya yazılamadı: %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

bool buildWorkbookStream(const Sheet &sheet, QByteArray *stream, QString *error, int *sheetCount)
{
    Plan plan;
    QString why;
    if (!makePlan(sheet, plan, &why)) {
        if (error)
            *error = why;
        return false;
    }
    QByteArray bytes;
    size_t cells = 0;
    for (const auto &row : sheet.rows)
        cells += row.size();
    // A size guess from the cell, row and string counts avoids most regrowth; Out still grows if
    // the guess falls short.
    bytes.reserve(qsizetype(cells * 14 + sheet.rows.size() * 20 + plan.strings.size() * 16) +
                  65536);
    Out o(bytes);
    const std::vector<qint64> sheetStarts = globals(o, plan);
    for (int i = 0; i < plan.sheets; ++i) {
        // This sheet's BOF begins at the current position, which goes into its BOUNDSHEET field.
        o.patch32(sheetStarts[size_t(i)], quint32(o.pos()));
        const size_t first = size_t(i) * size_t(plan.rowsPerSheet);
        // The last sheet gets whatever rows remain. The inner min keeps first from passing the row
        // count, so an empty list gives one sheet with 0 data rows.
        const int count = int(std::min(sheet.rows.size() - std::min(first, sheet.rows.size()),
                                       size_t(plan.rowsPerSheet)));
        worksheet(o, SheetRows{sheet, plan, i, first, count});
    }
    if (sheetCount)
        *sheetCount = plan.sheets;
    // Trims the spare capacity before the bytes are moved out.
    o.finish();
    *stream = std::move(bytes);
    return true;
}

bool saveWorkbook(const QString &path,
                  const std::function<bool(QByteArray *, QString *, int *)> &build,
                  const std::function<bool(QIODevice &, const QByteArray &)> &store, QString *error,
                  int *sheetCount)
{
    if (path.isEmpty()) {
        *error = QStringLiteral("Dosya yazılamadı: dosya adı boş.");
        return false;
    }
    QByteArray bytes;
    QString why;
    int sheets = 0;
    // The stream is built completely before any file is opened, so a build failure touches nothing
    // on disk. error and sheetCount must point to valid storage here.
    if (!build(&bytes, &why, &sheets)) {
        *error = QStringLiteral("Dosya yazılmadı: %1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // store or commit leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = fileError(path, file.errorString());
        return false;
    }
    if (!store(file, bytes)) {
        *error = fileError(path, file.errorString());
        // cancelWriting() marks the write as failed, so the temporary file is discarded instead of
        // committed.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = fileError(path, file.errorString());
        return false;
    }
    *sheetCount = sheets;
    return true;
}

bool Writer::write(const QString &path, const Sheet &sheet)
{
    // Cleared first, so a failed write does not report the previous call's error or sheet count.
    m_error.clear();
    m_sheetCount = 0;
    return saveWorkbook(
        path,
        [&](QByteArray *bytes, QString *why, int *sheets) {
            return buildWorkbookStream(sheet, bytes, why, sheets);
        },
        [](QIODevice &file, const QByteArray &bytes) {
            // The BIFF stream is stored as the compound file's only stream, named Workbook, which
            // is the first name readXls() looks for.
            return cfb::writeSingleStream(file, QStringLiteral("Workbook"), bytes);
        },
        &m_error, &m_sheetCount);
}

} // namespace xls
