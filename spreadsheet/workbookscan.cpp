#include "workbookscan.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

namespace xls::detail {
namespace {

constexpr quint32 kMaxRegularSector = 0xFFFFFFFAu;

quint16 rd16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 rd32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

// ---------------------------------------------------------------------------
// Compound file

class Container
{
public:
    explicit Container(const QByteArray &f) : m_f(f) {}

    bool load();
    QByteArray stream(const QStringList &names) const;

private:
    const char *sector(quint32 id) const
    {
        return id < m_sectors ? m_f.constData() + qsizetype(id + 1) * m_size : nullptr;
    }
    std::vector<quint32> chain(const std::vector<quint32> &table, quint32 start,
                               quint32 limit) const;
    QByteArray readChain(quint32 start) const;

    const QByteArray &m_f;
    qsizetype m_size = 512;
    quint32 m_sectors = 0;
    std::vector<quint32> m_fat;
    QByteArray m_dir;
};

bool Container::load()
{
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (m_f.size() < 512 || memcmp(m_f.constData(), signature, 8) != 0)
        return false;
    const char *h = m_f.constData();
    const quint16 shift = rd16(h + 0x1E);
    if (shift != 9 && shift != 12)
        return false;
    m_size = qsizetype(1) << shift;
    if (m_f.size() < m_size)
        return false;
    m_sectors = quint32((m_f.size() - m_size) / m_size);
    const quint32 perSector = quint32(m_size / 4);

    std::vector<quint32> fatSectors;
    for (int i = 0; i < 109; ++i)
        fatSectors.push_back(rd32(h + 0x4C + i * 4));
    quint32 difat = rd32(h + 0x44);
    for (quint32 hops = 0; difat <= kMaxRegularSector && hops <= m_sectors; ++hops) {
        const char *s = sector(difat);
        if (!s)
            break;
        for (quint32 k = 0; k + 1 < perSector; ++k)
            fatSectors.push_back(rd32(s + k * 4));
        difat = rd32(s + (perSector - 1) * 4);
    }
    for (quint32 id : fatSectors) {
        if (m_fat.size() >= m_sectors)
            break;
        const char *s = id <= kMaxRegularSector ? sector(id) : nullptr;
        if (!s)
            continue;
        for (quint32 k = 0; k < perSector; ++k)
            m_fat.push_back(rd32(s + k * 4));
    }
    m_dir = readChain(rd32(h + 0x30));
    return !m_dir.isEmpty();
}

std::vector<quint32> Container::chain(const std::vector<quint32> &table, quint32 start,
                                      quint32 limit) const
{
    std::vector<quint32> ids;
    for (quint32 id = start; id < table.size() && ids.size() <= limit; id = table[id])
        ids.push_back(id);
    return ids;
}

QByteArray Container::readChain(quint32 start) const
{
    QByteArray out;
    for (quint32 id : chain(m_fat, start, m_sectors)) {
        const char *s = sector(id);
        if (!s)
            break;
        out.append(s, m_size);
    }
    return out;
}

QByteArray Container::stream(const QStringList &names) const
{
    const char *h = m_f.constData();
    for (qsizetype at = 0; at + 128 <= m_dir.size(); at += 128) {
        const char *e = m_dir.constData() + at;
        const int nameBytes = rd16(e + 0x40);
        if (e[0x42] != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        QString name;
        for (int i = 0; i + 2 < nameBytes; i += 2)
            name.append(QChar(rd16(e + i)));
        if (!names.contains(name, Qt::CaseInsensitive))
            continue;
        const quint32 start = rd32(e + 0x74);
        const quint32 size = rd32(e + 0x78);
        QByteArray data;
        if (size < rd32(h + 0x38)) {
            // Small streams live in the mini stream, the root entry's stream.
            const QByteArray miniFatBytes = readChain(rd32(h + 0x3C));
            std::vector<quint32> miniFat(size_t(miniFatBytes.size() / 4));
            for (size_t i = 0; i < miniFat.size(); ++i)
                miniFat[i] = rd32(miniFatBytes.constData() + i * 4);
            const QByteArray mini = readChain(rd32(m_dir.constData() + 0x74));
            for (quint32 id : chain(miniFat, start, size / 64 + 1)) {
                if (qsizetype(id + 1) * 64 > mini.size())
                    break;
                data.append(mini.constData() + qsizetype(id) * 64, 64);
            }
        } else {
            for (quint32 id : chain(m_fat, start, size / quint32(m_size) + 1)) {
                const char *s = sector(id);
                if (!s)
                    break;
                data.append(s, m_size);
            }
        }
        data.truncate(size);
        return data;
    }
    return QByteArray();
}

// ---------------------------------------------------------------------------
// BIFF8 records

struct Record
{
    quint16 id = 0;
    const char *data = nullptr;
    qsizetype size = 0;
};

class Records
{
public:
    Records(const QByteArray &s, qsizetype at) : m_s(s), m_at(at) {}
    bool next(Record &r)
    {
        if (m_at < 0 || m_at + 4 > m_s.size())
            return false;
        const char *p = m_s.constData() + m_at;
        const qsizetype len = rd16(p + 2);
        if (m_at + 4 + len > m_s.size())
            return false;
        r = {rd16(p), p + 4, len};
        m_at += 4 + len;
        return true;
    }
    bool peek(Record &r)
    {
        const qsizetype at = m_at;
        const bool ok = next(r);
        m_at = at;
        return ok;
    }

private:
    const QByteArray &m_s;
    qsizetype m_at;
};

// Walks string data that may run over CONTINUE records: each record after the
// first is one chunk, and a string's characters restart a chunk with the
// flag byte.
class Chunks
{
public:
    std::vector<Record> parts;
    size_t part = 0;
    qsizetype off = 0;

    qsizetype left() const { return part < parts.size() ? parts[part].size - off : 0; }
    bool nextPart()
    {
        ++part;
        off = 0;
        return part < parts.size();
    }
    bool skip(qint64 n)
    {
        while (n > 0) {
            if (left() == 0 && !nextPart())
                return false;
            const qint64 k = std::min<qint64>(n, left());
            off += k;
            n -= k;
        }
        return true;
    }
    const char *take(qsizetype n)
    {
        if (left() < n)
            return nullptr;
        const char *p = parts[part].data + off;
        off += n;
        return p;
    }

    // Reads an XLUnicodeRichExtendedString; `crossings` counts the records
    // its characters ran into.
    bool string(QString *out, int *crossings, int *length = nullptr)
    {
        if (left() == 0 && !nextPart())
            return false;
        const char *h = take(3);
        if (!h)
            return false;
        const int cch = rd16(h);
        if (length)
            *length = cch;
        quint8 flags = quint8(h[2]);
        int runs = 0;
        quint32 ext = 0;
        if (flags & 0x08) {
            const char *p = take(2);
            if (!p)
                return false;
            runs = rd16(p);
        }
        if (flags & 0x04) {
            const char *p = take(4);
            if (!p)
                return false;
            ext = rd32(p);
        }
        *crossings = 0;
        if (out) {
            out->clear();
            out->reserve(cch);
        }
        int done = 0;
        while (done < cch) {
            const int unit = (flags & 1) ? 2 : 1;
            int n = int(std::min<qsizetype>(cch - done, left() / unit));
            if (n == 0) {
                if (!nextPart())
                    return false;
                ++*crossings;
                const char *f = take(1);
                if (!f)
                    return false;
                flags = quint8((flags & ~1) | (quint8(*f) & 1));
                continue;
            }
            const char *p = take(qsizetype(n) * unit);
            if (out) {
                for (int i = 0; i < n; ++i)
                    out->append(unit == 2 ? QChar(rd16(p + i * 2)) : QChar(quint8(p[i])));
            }
            done += n;
        }
        return skip(qint64(runs) * 4 + ext);
    }
};

// ---------------------------------------------------------------------------
// Number formats

enum class Shown { Number, Date, Time, DateTime };

Shown shownAs(int formatIndex, const QHash<int, QString> &formats)
{
    if ((formatIndex >= 14 && formatIndex <= 17))
        return Shown::Date;
    if ((formatIndex >= 18 && formatIndex <= 21) || (formatIndex >= 45 && formatIndex <= 47))
        return Shown::Time;
    if (formatIndex == 22)
        return Shown::DateTime;
    const auto it = formats.constFind(formatIndex);
    if (it == formats.constEnd())
        return Shown::Number;
    const QString code = it->section(u';', 0, 0);
    if (code.compare(u"General", Qt::CaseInsensitive) == 0)
        return Shown::Number;
    bool date = false;
    bool time = false;
    QChar previous;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0)
                break;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            if (inner == u"h" || inner == u"hh" || inner == u"m" || inner == u"mm" ||
                inner == u"s" || inner == u"ss")
                time = true;
            if (close < 0)
                break;
            i = close;
            continue;
        }
        if (c == u'y' || c == u'd') {
            date = true;
            previous = c;
        } else if (c == u'h' || c == u's') {
            time = true;
            previous = c;
        } else if (c == u'm') {
            // Minutes after hours or before seconds, months otherwise.
            qsizetype j = i;
            while (j < code.size() && code.at(j).toLower() == u'm')
                ++j;
            while (j < code.size() && !code.at(j).isLetter())
                ++j;
            const bool beforeSeconds = j < code.size() && code.at(j).toLower() == u's';
            if (previous == u'h' || beforeSeconds)
                time = true;
            else
                date = true;
            previous = c;
            i = j - 1;
        }
    }
    if (date && time)
        return Shown::DateTime;
    if (date)
        return Shown::Date;
    if (time)
        return Shown::Time;
    return Shown::Number;
}

QString dateText(double serial, bool date1904)
{
    const qint64 day = qint64(std::floor(serial));
    if (date1904)
        return QDate(1904, 1, 1).addDays(day).toString(QStringLiteral("dd.MM.yyyy"));
    if (day == 60)
        return QStringLiteral("29.02.1900"); // the day Excel counts but never was
    const QDate base = day < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return base.addDays(day).toString(QStringLiteral("dd.MM.yyyy"));
}

QString timeText(double serial)
{
    const qint64 secs = qRound64((serial - std::floor(serial)) * 86400.0) % 86400;
    const QTime t = QTime(0, 0).addSecs(int(secs));
    return t.toString(t.second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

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

struct Globals
{
    bool date1904 = false;
    QHash<int, QString> formats;
    std::vector<quint16> xfFormats;
    qint64 firstSheet = -1;
};

QString formulaNumber(double v, quint16 xf, const Globals &g)
{
    const int fmt = xf < g.xfFormats.size() ? g.xfFormats[xf] : 0;
    const Shown shown = shownAs(fmt, g.formats);
    if (shown == Shown::Number || v < 0 || !std::isfinite(v))
        return numberText(v);
    // Keep the seconds from rolling the date over when the time rounds up.
    const double rounded = std::floor(v) + qRound64((v - std::floor(v)) * 86400.0) / 86400.0;
    switch (shown) {
    case Shown::Date:
        return dateText(v, g.date1904);
    case Shown::Time:
        return timeText(v);
    default:
        return dateText(rounded, g.date1904) + QLatin1Char(' ') + timeText(rounded);
    }
}

void walkSheet(const QByteArray &s, const Globals &g, WorkbookScan &scan)
{
    Records recs(s, g.firstSheet);
    Record r;
    if (!recs.next(r) || r.id != 0x0809)
        return;
    int depth = 1;
    qint64 pendingString = -1;
    while (depth > 0 && recs.next(r)) {
        switch (r.id) {
        case 0x0809:
            ++depth;
            break;
        case 0x000A:
            --depth;
            break;
        case 0x0006: { // FORMULA
            if (r.size < 14 || depth != 1)
                break;
            const quint32 key = cellKey(rd16(r.data), rd16(r.data + 2));
            const quint16 xf = rd16(r.data + 4);
            const char *v = r.data + 6;
            if (rd16(v + 6) == 0xFFFF) {
                switch (quint8(v[0])) {
                case 0:
                    pendingString = key;
                    break;
                case 1:
                    scan.cells.insert(key, v[2] ? QStringLiteral("1") : QStringLiteral("0"));
                    break;
                case 2:
                    scan.cells.insert(key, errorText(quint8(v[2])));
                    break;
                default:
                    scan.cells.insert(key, QString());
                    break;
                }
            } else {
                scan.cells.insert(key, formulaNumber(qFromLittleEndian<double>(v), xf, g));
            }
            break;
        }
        case 0x0207: { // STRING: the text result of the formula before it
            if (pendingString < 0)
                break;
            Chunks c;
            c.parts.push_back(r);
            Record more;
            while (recs.peek(more) && more.id == 0x003C && recs.next(more))
                c.parts.push_back(more);
            QString text;
            // A STRING record's text has no rich-text or phonetic parts, so
            // the two-byte length and flag byte are all there is before it.
            if (c.left() >= 3) {
                const char *h = c.take(3);
                const int cch = rd16(h);
                quint8 flags = quint8(h[2]) & 1;
                while (text.size() < cch) {
                    const int unit = flags ? 2 : 1;
                    const int n = int(std::min<qsizetype>(cch - text.size(), c.left() / unit));
                    if (n == 0) {
                        if (!c.nextPart() || c.left() < 1)
                            break;
                        flags = quint8(*c.take(1)) & 1;
                        continue;
                    }
                    const char *p = c.take(qsizetype(n) * unit);
                    for (int i = 0; i < n; ++i)
                        text.append(unit == 2 ? QChar(rd16(p + i * 2)) : QChar(quint8(p[i])));
                }
            }
            scan.cells.insert(quint32(pendingString), text);
            pendingString = -1;
            break;
        }
        case 0x0205: // BOOLERR: booleans come through libfreexl, errors do not
            if (r.size >= 8 && depth == 1 && r.data[7])
                scan.cells.insert(cellKey(rd16(r.data), rd16(r.data + 2)),
                                  errorText(quint8(r.data[6])));
            break;
        default:
            break;
        }
    }
}

} // namespace

QString numberText(double v)
{
    if (!std::isfinite(v))
        return QString();
    if (v == 0)
        return QStringLiteral("0");
    if (v == std::floor(v) && std::fabs(v) <= 9007199254740992.0)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    s.replace(u'.', u',');
    s.replace(u'e', u'E');
    return s;
}

QByteArray workbookStreamOf(const QByteArray &file)
{
    Container c(file);
    if (!c.load())
        return QByteArray();
    return c.stream({QStringLiteral("Workbook"), QStringLiteral("Book")});
}

WorkbookScan scanWorkbook(const QString &path)
{
    WorkbookScan scan;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > (qint64(1) << 30))
        return scan;
    const QByteArray stream = workbookStreamOf(f.readAll());
    Records recs(stream, 0);
    Record r;
    if (!recs.next(r) || r.id != 0x0809 || r.size < 4 || rd16(r.data) != 0x0600)
        return scan;
    Globals g;
    bool ended = false;
    while (!ended && recs.next(r)) {
        switch (r.id) {
        case 0x002F: // FILEPASS
            scan.encrypted = true;
            scan.walked = true;
            return scan;
        case 0x0022:
            g.date1904 = r.size >= 2 && rd16(r.data) != 0;
            break;
        case 0x041E: { // FORMAT
            Chunks c;
            c.parts.push_back(r);
            const char *p = c.take(2);
            QString code;
            int crossings = 0;
            if (p && c.string(&code, &crossings))
                g.formats.insert(rd16(p), code);
            break;
        }
        case 0x00E0: // XF
            if (r.size >= 4)
                g.xfFormats.push_back(rd16(r.data + 2));
            break;
        case 0x0085: // BOUNDSHEET
            if (g.firstSheet < 0 && r.size >= 4)
                g.firstSheet = rd32(r.data);
            break;
        case 0x00FC: { // SST and its CONTINUE records
            Chunks c;
            c.parts.push_back(r);
            Record more;
            while (recs.peek(more) && more.id == 0x003C && recs.next(more))
                c.parts.push_back(more);
            const char *h = c.take(8);
            const quint32 unique = h ? rd32(h + 4) : 0;
            for (quint32 i = 0; i < unique; ++i) {
                int crossings = 0;
                int length = 0;
                if (!c.string(nullptr, &crossings, &length)) {
                    // Fewer strings than announced, or one running past the
                    // table: libfreexl reads such tables out of bounds.
                    scan.brokenStrings = true;
                    break;
                }
                if (crossings >= 2)
                    scan.longestSplitString = std::max(scan.longestSplitString, length);
            }
            break;
        }
        case 0x000A:
            ended = true;
            break;
        default:
            break;
        }
    }
    scan.walked = true;
    if (g.firstSheet >= 0)
        walkSheet(stream, g, scan);
    return scan;
}

} // namespace xls::detail
