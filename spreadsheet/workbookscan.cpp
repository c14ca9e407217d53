/*
 * Reads the binary record stream of an Excel 97-2003 workbook and builds a sheet from its first
 * worksheet, whose cells become display text only when asked for. Scanner::run works in a fixed
 * order: globals reads the workbook part (date system, number formats, cell formats, shared
 * strings, where the first worksheet starts), worksheet walks that sheet's records from there, and
 * finish sorts the cells and builds a per-row index. Records splits the bytes into id, length and
 * data, and Pieces joins a record with the CONTINUE records after it so strings can span them.
 * Damaged or unsupported input throws a Failure, which scanWorkbook turns into its error message
 * and a null result.
 */
#include "workbookscan.h"

#include <QDate>
#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

namespace xls::detail {
namespace {

// Record identifiers the reader acts on.
enum : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

// Cell columns at or past this count make addCell throw, so a column always fits the sheet's
// 16-bit field.
constexpr int kMaxColumns = 256;

// Little-endian reads with no bounds check: each caller first checks the record size covers the
// bytes it reads.
quint16 rd16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 rd32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// RK packs a number in 32 bits: bit 1 set means the upper 30 bits are a signed integer, otherwise
// they are the top 30 bits of a double whose low 32 bits are zero; bit 0 then divides by 100. For
// example rk 403 (100 shifted left two, bits 1 and 0 set) gives 1.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 2) {
        // The signed shift keeps the sign, so negative integers come out negative.
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

// Carries the message up to scanWorkbook, the only place that catches it; fail, damaged and cut
// never return.
struct Failure
{
    QString text;
};

[[noreturn]] void fail(const QString &text)
{
    throw Failure{text};
}

[[noreturn]] void damaged(const QString &what)
{
    fail(QStringLiteral("dosya bozuk: %1").arg(what));
}

[[noreturn]] void cut(const QString &what)
{
    fail(QStringLiteral("dosya yarıda kesilmiş ya da bozuk: %1 eksik.").arg(what));
}

// ---------------------------------------------------------------------------
// Records

struct Record
{
    quint16 id = 0;
    const char *data = nullptr;
    qsizetype size = 0;
};

// Holds a reference to the byte array, which must outlive it. Each record is a 16-bit id, a 16-bit
// length and that many bytes, so no record holds more than 65535 bytes of data.
class Records
{
public:
    Records(const QByteArray &s, qsizetype at) : m_s(s), m_at(at) {}

    // False at the end of the stream and when a record runs past it.
    bool next(Record &r)
    {
        if (m_at + 4 > m_s.size())
            return false;
        const char *p = m_s.constData() + m_at;
        const qsizetype len = rd16(p + 2);
        if (m_at + 4 + len > m_s.size())
            return false;
        r = {rd16(p), p + 4, len};
        m_at += 4 + len;
        return true;
    }
    // Looks at the next id without moving, so Pieces can take CONTINUE records and stop at
    // anything else.
    bool nextIs(quint16 id) const
    {
        return m_at + 4 <= m_s.size() && rd16(m_s.constData() + m_at) == id;
    }

private:
    const QByteArray &m_s;
    qsizetype m_at;
};

// The data of a record and of the CONTINUE records after it, read as one
// run of bytes. Where a string's characters run on into a CONTINUE record,
// that record starts with a new flag byte (the characters may change between
// one and two bytes there); everything else simply runs on.
class Pieces
{
public:
    // Takes every CONTINUE record that follows right away from recs, so recs then stands after
    // them; build it before reading further records. The start offset is clamped to the first
    // record's size, so it never points past that record.
    Pieces(Records &recs, const Record &first, qsizetype offset)
    {
        m_parts.push_back(first);
        Record more;
        while (recs.nextIs(kContinue) && recs.next(more))
            m_parts.push_back(more);
        m_off = std::min(offset, first.size);
    }

    // Copies n bytes, running on into later parts as needed; false when the parts run out first.
    bool bytes(char *out, qsizetype n)
    {
        while (n > 0) {
            if (left() == 0 && !nextPart())
                return false;
            const qsizetype k = std::min(n, left());
            memcpy(out, m_parts[m_part].data + m_off, size_t(k));
            m_off += k;
            out += k;
            n -= k;
        }
        return true;
    }

    // Takes a 64-bit count because richString skips runs times four plus a 32-bit extra, which can
    // pass what qsizetype holds on narrow builds.
    bool skip(quint64 n)
    {
        while (n > 0) {
            if (left() == 0 && !nextPart())
                return false;
            const qsizetype k = qsizetype(std::min<quint64>(n, quint64(left())));
            m_off += k;
            n -= quint64(k);
        }
        return true;
    }

    // `count` characters, one or two bytes each as `wide` says, appended to
    // `out`.
    bool chars(std::vector<char16_t> &out, quint32 count, bool wide)
    {
        while (count > 0) {
            const qsizetype unit = wide ? 2 : 1;
            // Takes as many whole characters as the current part still holds; for two-byte
            // characters an odd last byte is not counted.
            const quint32 n = quint32(std::min<qsizetype>(count, left() / unit));
            if (n == 0) {
                // Characters run on into the next record, behind a flag byte.
                // A lone byte left over cannot be half a character: skip it.
                if (!nextPart() || left() == 0)
                    return false;
                // Only bit 0 of the new flag byte is read: it switches between one-byte and
                // two-byte characters for the rest of the string.
                wide = m_parts[m_part].data[m_off++] & 1;
                continue;
            }
            const char *p = m_parts[m_part].data + m_off;
            const size_t at = out.size();
            out.resize(at + n);
            char16_t *o = out.data() + at;
            if (wide) {
                for (quint32 i = 0; i < n; ++i)
                    o[i] = rd16(p + 2 * i);
            } else {
                for (quint32 i = 0; i < n; ++i)
                    o[i] = quint8(p[i]);
            }
            m_off += n * unit;
            count -= n;
        }
        return true;
    }

    // XLUnicodeString: 16-bit length, flag byte, characters.
    bool plainString(std::vector<char16_t> &out)
    {
        // h[0..1] is the character count and h[2] the flag byte whose bit 0 marks two-byte
        // characters.
        char h[3];
        return bytes(h, 3) && chars(out, rd16(h), h[2] & 1);
    }

    // XLUnicodeRichExtendedString: as above, with formatting runs and
    // phonetic data after the characters, which are skipped.
    bool richString(std::vector<char16_t> &out)
    {
        char h[3];
        if (!bytes(h, 3))
            return false;
        // Bit 3 adds a 16-bit count of formatting runs and bit 2 a 32-bit size of phonetic data,
        // read in that order before the characters.
        const quint8 flags = quint8(h[2]);
        char n[4];
        quint32 runs = 0;
        quint32 extra = 0;
        if (flags & 0x08) {
            if (!bytes(n, 2))
                return false;
            runs = rd16(n);
        }
        if (flags & 0x04) {
            if (!bytes(n, 4))
                return false;
            extra = rd32(n);
        }
        // Each formatting run takes 4 bytes; runs and phonetic data follow the characters and may
        // cross into CONTINUE records too, so skip goes through Pieces.
        return chars(out, rd16(h), flags & 1) && skip(quint64(runs) * 4 + extra);
    }

private:
    // Bytes still unread in the current part.
    qsizetype left() const { return m_parts[m_part].size - m_off; }
    bool nextPart()
    {
        if (m_part + 1 >= m_parts.size())
            return false;
        ++m_part;
        m_off = 0;
        return true;
    }

    std::vector<Record> m_parts;
    size_t m_part = 0;
    qsizetype m_off = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Number formats

// Built-in formats a workbook refers to by number alone.
Shown builtinShown(int index)
{
    // Numbers not listed here, including unknown ones, show as plain numbers.
    if ((index >= 14 && index <= 17) || (index >= 27 && index <= 36) ||
        (index >= 50 && index <= 58) || (index >= 71 && index <= 81))
        return Shown::Date;
    if ((index >= 18 && index <= 21) || index == 45 || index == 47)
        return Shown::Time;
    if (index == 22)
        return Shown::DateTime;
    if (index == 46)
        return Shown::Elapsed;
    return Shown::Number;
}

// What a format code shows a number as: "dd.mm.yyyy" a date, "hh:mm" a time,
// "[h]:mm" elapsed time, "#,##0.00" a number. Only the first section (for
// positive numbers) counts; quoted text, escaped characters, colours, locale
// and currency tags ("[$-41F]", "[$₺-41F]") and conditions do not.
Shown codeShown(const QString &code)
{
    bool date = false;
    bool time = false;
    bool elapsed = false;
    QChar previous; // the last date or time letter seen
    const qsizetype size = code.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Lower-cased so the letter tests match either case; the multi-letter tests below compare
        // without case anyway.
        const QChar c = code.at(i).toLower();
        if (c == u';')
            break;
        if (c == u'"') {
            // Jumps to the closing quote; a quote that is never closed ends the scan with what was
            // found so far.
            i = code.indexOf(u'"', i + 1);
            if (i < 0)
                break;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after a backslash, underscore or asterisk is literal or padding and is
            // stepped over.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            if (close < 0)
                break;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            // Only brackets holding one letter repeated, such as "[h]", "[mm]" or "[ss]", mean
            // elapsed time; "[$-41F]" or "[Red]" mix characters and are ignored. The letter is
            // kept as previous so "[h]:mm" reads its mm as minutes.
            if (!inner.isEmpty() && inner.count(inner.at(0)) == inner.size() &&
                (inner.at(0) == u'h' || inner.at(0) == u'm' || inner.at(0) == u's')) {
                elapsed = true;
                previous = inner.at(0);
            }
            i = close;
        } else if (code.mid(i, 7).compare(u"General", Qt::CaseInsensitive) == 0) {
            // Plus the loop's own step this passes the seven letters of "General", whose e and l
            // would otherwise be seen as letters of no meaning but whose neighbours could mislead.
            i += 6;
        } else if (code.mid(i, 5).compare(u"AM/PM", Qt::CaseInsensitive) == 0 ||
                   code.mid(i, 3).compare(u"A/P", Qt::CaseInsensitive) == 0) {
            time = true;
            // Moves to the last character of "A/P" (two on) or "AM/PM" (four on); the loop's
            // increment then steps past it.
            i += code.at(i + 1) == u'/' ? 2 : 4;
        } else if (c == u'y' || c == u'd') {
            date = true;
            previous = c;
        } else if (c == u'h' || c == u's') {
            time = true;
            previous = c;
        } else if (c == u'm') {
            // Minutes after hours or before seconds, months otherwise.
            qsizetype j = i;
            while (j < size && code.at(j).toLower() == u'm')
                ++j;
            qsizetype k = j;
            // Skips separators such as ':' to find the next letter; "mm:ss" has s there, so its m
            // are minutes, while in "dd.mm.yyyy" the next letter is y and the m are months.
            while (k < size && !code.at(k).isLetter() && code.at(k) != u';')
                ++k;
            const bool beforeSeconds = k < size && code.at(k).toLower() == u's';
            if (previous == u'h' || beforeSeconds)
                time = true;
            else
                date = true;
            previous = c;
            // The whole run of m is taken at once; the loop's increment lands on the character
            // after it.
            i = j - 1;
        }
    }
    // Elapsed wins over everything else, so "[h]:mm" is Elapsed rather than Time.
    if (elapsed)
        return Shown::Elapsed;
    if (date && time)
        return Shown::DateTime;
    if (date)
        return Shown::Date;
    return time ? Shown::Time : Shown::Number;
}

// ---------------------------------------------------------------------------
// Texts of values

static void putDigits(QChar *&p, int value, int digits)
{
    // Writes exactly `digits` digits from the right, padding with zeros; dayOf keeps years between
    // 1 and 9999, so four always suffice.
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    p += digits;
}

QString dateOnly(const QDate &d)
{
    // Always 10 characters: dd.mm.yyyy.
    QString s(10, Qt::Uninitialized);
    QChar *p = s.data();
    putDigits(p, d.day(), 2);
    *p++ = u'.';
    putDigits(p, d.month(), 2);
    *p++ = u'.';
    putDigits(p, d.year(), 4);
    return s;
}

QString clock(qint64 hours, int minutes, int seconds)
{
    // Hours get at least two digits but may run longer for elapsed times: clock(30, 5, 0) gives
    // "30:05"; seconds are added only when not zero.
    QString s = QStringLiteral("%1:%2")
                    .arg(hours, 2, 10, QLatin1Char('0'))
                    .arg(minutes, 2, 10, QLatin1Char('0'));
    if (seconds)
        s += QStringLiteral(":%1").arg(seconds, 2, 10, QLatin1Char('0'));
    return s;
}

// The calendar day of a serial day number. In the 1900 system day 60 is
// Excel's 29.02.1900, a day that never was, and the days before it are
// counted from 31.12.1899; Excel has no day 0 or negative days, LibreOffice
// counts them back from 30.12.1899. Returns an invalid date past 31.12.9999
// or before year 1.
QDate dayOf(qint64 day, bool date1904)
{
    // Day 60 of the 1900 system is handled by valueText before this is called. Day 59 becomes
    // 31.12.1899 plus 59, 28.02.1900, and day 61 becomes 30.12.1899 plus 61, 01.03.1900, so the
    // skipped 29th leaves no gap around it.
    QDate d;
    if (date1904)
        d = QDate(1904, 1, 1).addDays(day);
    else if (day >= 61 || day <= 0)
        d = QDate(1899, 12, 30).addDays(day);
    else
        d = QDate(1899, 12, 31).addDays(day);
    if (!d.isValid() || d.year() < 1 || d > QDate(9999, 12, 31))
        return QDate();
    return d;
}

QString valueText(double v, Shown shown, bool date1904)
{
    // Non-finite values give the empty text of numberText, and magnitudes past 1e9 are shown as
    // numbers rather than dates.
    if (shown == Shown::Number || !std::isfinite(v) || std::fabs(v) > 1e9)
        return numberText(v);
    // Whole seconds; a time that rounds up to midnight moves to the next day.
    const qint64 total = qRound64(v * 86400.0);
    // Taken modulo a day so only the time of day remains; 0.99999999 rounds to 86400 seconds and
    // shows as "00:00".
    const int h = int(total / 3600 % 24);
    const int m = int(total / 60 % 60);
    const int s = int(total % 60);
    switch (shown) {
    case Shown::Time:
        return total < 0 ? numberText(v) : clock(h, m, s);
    case Shown::Elapsed:
        // Elapsed time shows total hours without wrapping at 24, so 1.5 days becomes "36:00".
        return total < 0 ? numberText(v) : clock(total / 3600, m, s);
    default:
        break;
    }
    // Dates before 1900 (LibreOffice's negative days) have times too: the
    // time of day counts forward from the start of the day.
    const qint64 day =
        shown == Shown::Date ? qint64(std::floor(v)) : qint64(std::floor(double(total) / 86400.0));
    const qint64 secs = total - day * 86400;
    const QString time = clock(int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
    QString date;
    // QDate has no 29.02.1900, so Excel's day 60 gets its text written out.
    if (!date1904 && day == 60) {
        date = QStringLiteral("29.02.1900");
    } else {
        const QDate d = dayOf(day, date1904);
        if (!d.isValid())
            return numberText(v);
        date = dateOnly(d);
    }
    return shown == Shown::Date ? date : date + QLatin1Char(' ') + time;
}

QString errorNamed(QStringView name)
{
    // Built once, on first call. Maps an error's English name, spaces trimmed, to the text shown;
    // any name not listed shows "#HATA!".
    static const QHash<QString, QString> names{
        {QStringLiteral("#NULL!"), QStringLiteral("#BOŞ!")},
        {QStringLiteral("#DIV/0!"), QStringLiteral("#SAYI/0!")},
        {QStringLiteral("#VALUE!"), QStringLiteral("#DEĞER!")},
        {QStringLiteral("#REF!"), QStringLiteral("#BAŞV!")},
        {QStringLiteral("#NAME?"), QStringLiteral("#AD?")},
        {QStringLiteral("#NUM!"), QStringLiteral("#SAYI!")},
        {QStringLiteral("#N/A"), QStringLiteral("#YOK")},
    };
    return names.value(name.trimmed().toString(), QStringLiteral("#HATA!"));
}

// Error codes as kept in BOOLERR records and formula results; codes not listed show "#HATA!".
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#BOŞ!");
    case 0x07:
        return QStringLiteral("#SAYI/0!");
    case 0x0F:
        return QStringLiteral("#DEĞER!");
    case 0x17:
        return QStringLiteral("#BAŞV!");
    case 0x1D:
        return QStringLiteral("#AD?");
    case 0x24:
        return QStringLiteral("#SAYI!");
    case 0x2A:
        return QStringLiteral("#YOK");
    default:
        return QStringLiteral("#HATA!");
    }
}

namespace {

// ---------------------------------------------------------------------------
// The sheet

enum class Kind : quint8 { Text, Number, Rk, Bool, Error };

struct Cell
{
    // What ref means depends on kind: Text indexes m_textEnds, Number indexes m_numbers, Rk holds
    // the packed value, Bool and Error hold the code byte.
    quint32 ref; // text index, index into numbers, RK value, or boolean/error code
    quint16 row;
    quint16 col;
    quint16 xf;
    Kind kind;

    // Row in the upper 16 bits and column in the lower, so ordering by key orders by row and then
    // by column.
    quint32 key() const { return quint32(row) << 16 | col; }
};

class XlsSheet final : public SheetData
{
public:
    QString name() const override { return m_name; }
    int rowCount() const override { return m_rowCount; }
    int columnCount() const override { return m_columnCount; }

    QString text(int row, int column) const override
    {
        // Rows at or past the last stored row have no entry in m_rowStart and read as empty.
        if (row < 0 || column < 0 || size_t(row) + 1 >= m_rowStart.size())
            return QString();
        const auto begin = m_cells.begin() + m_rowStart[size_t(row)];
        const auto end = m_cells.begin() + m_rowStart[size_t(row) + 1];
        // Cells within a row are sorted by column after finish, so a binary search over that row's
        // range finds the cell.
        const auto it = std::lower_bound(begin, end, column,
                                         [](const Cell &c, int col) { return c.col < col; });
        if (it == end || it->col != column)
            return QString();
        return textOf(*it);
    }

private:
    friend class Scanner;

    // Numbers are formatted on every call rather than stored as text; the cell's format decides
    // whether they show as dates or times.
    QString textOf(const Cell &c) const
    {
        switch (c.kind) {
        case Kind::Text: {
            // Text n runs from the end of text n-1 (or from 0 for the first) to m_textEnds[n].
            const quint32 begin = c.ref ? m_textEnds[c.ref - 1] : 0;
            return QString(reinterpret_cast<const QChar *>(m_chars.data() + begin),
                           qsizetype(m_textEnds[c.ref] - begin));
        }
        case Kind::Number:
            return valueText(m_numbers[c.ref], shownBy(c.xf), m_date1904);
        case Kind::Rk:
            return valueText(rkValue(c.ref), shownBy(c.xf), m_date1904);
        case Kind::Bool:
            return c.ref ? QStringLiteral("1") : QStringLiteral("0");
        case Kind::Error:
            return errorText(quint8(c.ref));
        }
        return QString();
    }

    // Empty cells stay in m_cells but do not widen the row and column counts in finish.
    bool isEmpty(const Cell &c) const
    {
        switch (c.kind) {
        case Kind::Text:
            return m_textEnds[c.ref] == (c.ref ? m_textEnds[c.ref - 1] : 0);
        case Kind::Number:
            return !std::isfinite(m_numbers[c.ref]);
        case Kind::Rk:
            return !std::isfinite(rkValue(c.ref));
        default:
            return false;
        }
    }

    Shown shownBy(quint16 xf) const
    {
        // A format index the workbook never defined shows the value as a plain number.
        return xf < m_xfShown.size() ? m_xfShown[xf] : Shown::Number;
    }

    QString m_name;
    int m_rowCount = 0;
    int m_columnCount = 0;
    bool m_date1904 = false;
    // Indexed by cell format number, in the order the XF records came.
    std::vector<Shown> m_xfShown;    // per cell format
    std::vector<char16_t> m_chars;   // every text, one after the other
    std::vector<quint32> m_textEnds; // where each text ends in m_chars
    std::vector<double> m_numbers;
    std::vector<Cell> m_cells;       // by row, then column
    std::vector<quint32> m_rowStart; // first cell of each row, and the end
};

// ---------------------------------------------------------------------------
// The scan

class Scanner
{
public:
    explicit Scanner(const QByteArray &s) : m_s(s), m_sheet(std::make_unique<XlsSheet>()) {}

    // The three steps must run in this order: worksheet needs the sheet offset, shared string
    // count and formats from globals, and text lookups need the order and row index finish builds.
    // A Failure thrown by any of them ends the run.
    std::unique_ptr<XlsSheet> run()
    {
        globals();
        worksheet();
        finish();
        return std::move(m_sheet);
    }

private:
    void globals();
    void sharedStrings(Records &recs, const Record &first);
    void worksheet();
    void finish();

    // Any cell added clears a pending formula text, so a STRING record only counts when it follows
    // its FORMULA directly.
    void addCell(quint16 row, int col, quint16 xf, Kind kind, quint32 ref)
    {
        if (col >= kMaxColumns)
            damaged(QStringLiteral("bir hücrenin sütunu (%1) Excel 97-2003'ün %2 sütun sınırının "
                                   "dışında.")
                        .arg(col + 1)
                        .arg(kMaxColumns));
        const Cell c{ref, row, quint16(col), xf, kind};
        // Cleared as soon as one key is not greater than the one before; finish then sorts and
        // drops repeated cells.
        if (!m_sheet->m_cells.empty() && c.key() <= m_sheet->m_cells.back().key())
            m_ordered = false;
        m_sheet->m_cells.push_back(c);
        m_pendingString = false;
    }
    // Closes the text whose characters were just appended to m_chars and returns its index.
    quint32 endText()
    {
        m_sheet->m_textEnds.push_back(quint32(m_sheet->m_chars.size()));
        return quint32(m_sheet->m_textEnds.size() - 1);
    }

    const QByteArray &m_s;
    std::unique_ptr<XlsSheet> m_sheet;
    // Offset of the first worksheet's BOF record in the stream, or -1 until a BOUNDSHEET for a
    // worksheet is seen.
    qsizetype m_sheetAt = -1;
    quint32 m_sharedStrings = 0;
    bool m_ordered = true;
    bool m_pendingString = false; // a formula's text result comes in the next STRING record
    quint16 m_pendingRow = 0;
    quint16 m_pendingCol = 0;
    quint16 m_pendingXf = 0;
};

void Scanner::globals()
{
    Records recs(m_s, 0);
    Record r;
    // The stream must open with a BOF record whose first field is version 0x0600; older versions
    // get their own message telling how to convert.
    if (!recs.next(r) || r.id != kBof || r.size < 4)
        fail(QStringLiteral("içindeki çalışma kitabı Excel 97-2003 biçiminde değil."));
    if (rd16(r.data) < 0x0600)
        fail(QStringLiteral("dosya Excel 5.0/95 ya da daha eski bir biçimde; Excel 97-2003 (.xls) "
                            "olarak kaydedip yeniden deneyin."));
    if (rd16(r.data) != 0x0600 || rd16(r.data + 2) != 0x0005)
        fail(QStringLiteral("içindeki çalışma kitabı Excel 97-2003 biçiminde değil."));

    QHash<int, Shown> formats;
    std::vector<quint16> xfFormats;
    for (;;) {
        if (!recs.next(r))
            cut(QStringLiteral("çalışma kitabının genel bölümü"));
        switch (r.id) {
        case kEof: {
            if (m_sheetAt < 0)
                fail(QStringLiteral("çalışma kitabında çalışma sayfası yok."));
            XlsSheet &s = *m_sheet;
            s.m_xfShown.reserve(xfFormats.size());
            // Resolves each XF's format number, preferring a FORMAT record the workbook defined
            // and falling back to the built-in meaning.
            for (quint16 f : xfFormats)
                s.m_xfShown.push_back(formats.value(f, builtinShown(f)));
            return;
        }
        case kFilePass:
            fail(QStringLiteral("dosya parola korumalı; parolayı kaldırıp yeniden kaydedin."));
        case kDateMode:
            // Only the value 1 selects the 1904 system; a short or other value keeps 1900.
            m_sheet->m_date1904 = r.size >= 2 && rd16(r.data) == 1;
            break;
        case kFormat: {
            if (r.size < 2)
                damaged(QStringLiteral("bir sayı biçimi eksik."));
            std::vector<char16_t> code;
            // The format code's string starts after the 2-byte format number.
            Pieces p(recs, r, 2);
            if (!p.plainString(code))
                damaged(QStringLiteral("bir sayı biçimi eksik."));
            formats.insert(rd16(r.data),
                           codeShown(QString(reinterpret_cast<const QChar *>(code.data()),
                                             qsizetype(code.size()))));
            break;
        }
        case kXf:
            xfFormats.push_back(r.size >= 4 ? rd16(r.data + 2) : 0);
            break;
        case kBoundSheet:
            // The first worksheet in the workbook's order, wherever it is in
            // the file; chart and macro sheets do not count.
            if (m_sheetAt < 0 && r.size >= 8 && r.data[5] == 0) {
                m_sheetAt = rd32(r.data);
                const int cch = quint8(r.data[6]);
                const bool wide = r.data[7] & 1;
                // data[6] is the name length in characters and bit 0 of data[7] marks two-byte
                // characters; the name must lie wholly in this record.
                if (8 + cch * (wide ? 2 : 1) > r.size)
                    damaged(QStringLiteral("sayfa adı eksik."));
                for (int i = 0; i < cch; ++i)
                    m_sheet->m_name.append(wide ? QChar(rd16(r.data + 8 + 2 * i))
                                                : QChar(quint8(r.data[8 + i])));
            }
            break;
        case kSst:
            sharedStrings(recs, r);
            break;
        default:
            break;
        }
    }
}

void Scanner::sharedStrings(Records &recs, const Record &first)
{
    Pieces p(recs, first, 0);
    char h[8];
    if (!p.bytes(h, 8))
        damaged(QStringLiteral("metin tablosu eksik ya da hatalı."));
    // The first 4 bytes hold another count that is not used; the second one says how many strings
    // the table has.
    const quint32 count = rd32(h + 4);
    XlsSheet &s = *m_sheet;
    // The count is the file's word: room is made for what the bytes can hold.
    s.m_textEnds.reserve(std::min<quint64>(count, quint64(m_s.size()) / 3));
    for (quint32 i = 0; i < count; ++i) {
        // Strings are added in table order, so shared string i has text index i; labels stored
        // later add their texts after them.
        if (!p.richString(s.m_chars))
            damaged(QStringLiteral("metin tablosu eksik ya da hatalı."));
        endText();
    }
    m_sharedStrings = count;
}

void Scanner::worksheet()
{
    // Also true of the -1 when no worksheet was found, but globals has already failed in that
    // case.
    if (m_sheetAt >= m_s.size())
        damaged(QStringLiteral("ilk çalışma sayfasının yeri dosyanın dışında."));
    Records recs(m_s, m_sheetAt);
    Record r;
    // The sheet's own BOF must carry type 0x0010; otherwise the offset does not point at a
    // worksheet.
    if (!recs.next(r) || r.id != kBof || r.size < 4 || rd16(r.data + 2) != 0x0010)
        damaged(QStringLiteral("ilk çalışma sayfasının başı bulunamadı."));
    XlsSheet &s = *m_sheet;
    // Cell records take 14 bytes and more (MULRK 6 a cell): room for the
    // common case from the start spares copying a growing array.
    s.m_cells.reserve(size_t(m_s.size() - m_sheetAt) / 14);
    const QString missing = QStringLiteral("ilk çalışma sayfasında bir hücrenin kaydı eksik.");
    // Only records directly in the sheet, at depth 1, make cells; the sheet's own EOF brings depth
    // back to zero.
    int depth = 1; // charts and other objects in the sheet come as substreams
    for (;;) {
        if (!recs.next(r))
            cut(QStringLiteral("ilk çalışma sayfasının sonu"));
        if (r.id == kBof) {
            ++depth;
            continue;
        }
        if (r.id == kEof) {
            if (--depth == 0)
                return;
            continue;
        }
        if (depth != 1)
            continue;
        const char *d = r.data;
        switch (r.id) {
        case kLabelSst: {
            if (r.size < 10)
                damaged(missing);
            // Checked against the table size so textOf never reads past m_textEnds.
            const quint32 index = rd32(d + 6);
            if (index >= m_sharedStrings)
                damaged(QStringLiteral("bir hücre metin tablosunda olmayan bir metni gösteriyor."));
            addCell(rd16(d), rd16(d + 2), rd16(d + 4), Kind::Text, index);
            break;
        }
        case kNumber:
            if (r.size < 14)
                damaged(missing);
            // The index is taken before the push, so it names the value pushed next.
            addCell(rd16(d), rd16(d + 2), rd16(d + 4), Kind::Number, quint32(s.m_numbers.size()));
            s.m_numbers.push_back(qFromLittleEndian<double>(d + 6));
            break;
        case kRk:
            if (r.size < 10)
                damaged(missing);
            addCell(rd16(d), rd16(d + 2), rd16(d + 4), Kind::Rk, rd32(d + 6));
            break;
        case kMulRk: {
            // Row, first column, then format and RK value per cell, then the
            // last column (which the length already tells).
            if (r.size < 12)
                damaged(missing);
            const quint16 row = rd16(d);
            const quint16 col = rd16(d + 2);
            // The six bytes not per cell are row, first column and last column; a record of 18
            // bytes holds two cells.
            const qsizetype n = (r.size - 6) / 6;
            for (qsizetype i = 0; i < n; ++i)
                addCell(row, int(col + i), rd16(d + 4 + 6 * i), Kind::Rk, rd32(d + 6 + 6 * i));
            break;
        }
        case kBoolErr:
            if (r.size < 8)
                damaged(missing);
            // d[6] is the value and a non-zero d[7] marks it as an error code rather than a
            // boolean.
            addCell(rd16(d), rd16(d + 2), rd16(d + 4), d[7] ? Kind::Error : Kind::Bool,
                    quint8(d[6]));
            break;
        case kLabel:
        case kRString: {
            if (r.size < 9)
                damaged(missing);
            // Label text starts after row, column and format; RSTRING's formatting runs follow the
            // string and are not read.
            Pieces p(recs, r, 6);
            if (!p.plainString(s.m_chars))
                damaged(missing);
            addCell(rd16(d), rd16(d + 2), rd16(d + 4), Kind::Text, endText());
            break;
        }
        case kFormula: {
            // The result the file keeps: a number, or (marked by 0xFFFF in
            // the last two bytes) a text that follows in a STRING record, a
            // boolean, an error or nothing.
            if (r.size < 20)
                damaged(missing);
            const quint16 row = rd16(d);
            const quint16 col = rd16(d + 2);
            const quint16 xf = rd16(d + 4);
            const char *v = d + 6;
            // The 8-byte result at offset 6 is a double unless its last two bytes are 0xFFFF; then
            // its first byte names the kind and, for booleans and errors, its third byte holds the
            // value.
            if (rd16(v + 6) != 0xFFFF) {
                addCell(row, col, xf, Kind::Number, quint32(s.m_numbers.size()));
                s.m_numbers.push_back(qFromLittleEndian<double>(v));
            } else if (v[0] == 0) {
                m_pendingString = true;
                m_pendingRow = row;
                m_pendingCol = col;
                m_pendingXf = xf;
            } else if (v[0] == 1 || v[0] == 2) {
                addCell(row, col, xf, v[0] == 1 ? Kind::Bool : Kind::Error, quint8(v[2]));
            } else {
                // Any other kind (an empty result) adds no cell and drops a text still pending.
                m_pendingString = false;
            }
            break;
        }
        case kString: {
            // A STRING not right after a text-result FORMULA is ignored.
            if (!m_pendingString)
                break;
            Pieces p(recs, r, 0);
            if (!p.plainString(s.m_chars))
                damaged(missing);
            addCell(m_pendingRow, m_pendingCol, m_pendingXf, Kind::Text, endText());
            break;
        }
        default:
            break;
        }
    }
}

void Scanner::finish()
{
    XlsSheet &s = *m_sheet;
    std::vector<Cell> &cells = s.m_cells;
    if (!m_ordered) {
        // A cell written twice keeps its last value.
        std::stable_sort(cells.begin(), cells.end(),
                         [](const Cell &a, const Cell &b) { return a.key() < b.key(); });
        size_t out = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i + 1 < cells.size() && cells[i + 1].key() == cells[i].key())
                continue;
            cells[out++] = cells[i];
        }
        cells.resize(out);
    }
    // After sorting the last cell has the highest row, so rows counts every row up to it.
    const size_t rows = cells.empty() ? 0 : size_t(cells.back().row) + 1;
    // A counting pass: entry r+1 first counts the cells of row r, and the running sum below turns
    // that into where each row starts. Cells in rows 0, 0 and 2 give counts 0,2,0,1 and starts
    // 0,2,2,3.
    s.m_rowStart.assign(rows + 1, 0);
    for (const Cell &c : cells) {
        ++s.m_rowStart[size_t(c.row) + 1];
        if (!s.isEmpty(c)) {
            s.m_rowCount = std::max(s.m_rowCount, c.row + 1);
            s.m_columnCount = std::max(s.m_columnCount, c.col + 1);
        }
    }
    for (size_t r = 1; r <= rows; ++r)
        s.m_rowStart[r] += s.m_rowStart[r - 1];
}

} // namespace

QString numberText(double v)
{
    // Non-finite values, which isEmpty treats as empty cells, give an empty text.
    if (!std::isfinite(v))
        return QString();
    if (v == 0)
        return QStringLiteral("0");
    // Whole numbers up to 2^53 print without a fraction or exponent.
    if (v == std::floor(v) && std::fabs(v) <= 9007199254740992.0)
        return QString::number(qint64(v));
    // Fifteen significant digits, a decimal comma and a capital E: 0.5 gives "0,5" and 1e20 gives
    // "1E+20".
    QString s = QString::number(v, 'g', 15);
    s.replace(u'.', u',');
    s.replace(u'e', u'E');
    return s;
}

// On failure the message is written through error, which must point at a QString, and null is
// returned; stream must stay alive during the call, as the readers only reference it.
std::unique_ptr<SheetData> scanWorkbook(const QByteArray &stream, QString *error)
{
    try {
        return Scanner(stream).run();
    } catch (const Failure &f) {
        *error = f.text;
        return nullptr;
    }
}

} // namespace xls::detail
