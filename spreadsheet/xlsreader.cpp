#include "xlsreader.h"

#include "workbookscan.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace xls {
namespace {

// Status codes of a parse besides libfreexl's own (negative) ones.
constexpr int kNoSheet = 1;
constexpr int kNoDimensions = 2;
constexpr int kPassword = 3;
constexpr int kCrashed = 4;
constexpr int kTimedOut = 5;

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("Dosya okunamadı: %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString passwordText()
{
    return QStringLiteral("dosya parola korumalı; parolayı kaldırıp yeniden kaydedin.");
}

QString statusText(int code)
{
    switch (code) {
    case kNoSheet:
        return QStringLiteral("çalışma kitabında sayfa yok.");
    case kNoDimensions:
        return QStringLiteral("sayfanın boyutları okunamadı.");
    case kPassword:
        return passwordText();
    case kCrashed:
        return QStringLiteral("dosya bozuk; okunurken ayrıştırıcı çöktü.");
    case kTimedOut:
        return QStringLiteral("dosya bozuk ya da çok büyük; okuma zamanında bitmedi.");
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("dosya açılamadı.");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("dosya için bellek yetmedi.");
    case FREEXL_INVALID_CFBF_HEADER:
        return QStringLiteral("Excel 97-2003 çalışma kitabı (.xls) değil.");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
    case FREEXL_BIFF_INVALID_BOF:
        return QStringLiteral("içinde Excel 97-2003 çalışma kitabı bulunamadı.");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("dosyadaki metinlerin kodlaması okunamadı.");
    default:
        return QStringLiteral("dosya bozuk ya da eksik (hata %1).").arg(code);
    }
}

// "YYYY-MM-DD" -> "DD.MM.YYYY"; anything else is passed on unchanged.
QString turkishDate(QStringView iso)
{
    if (iso.size() != 10 || iso[4] != u'-' || iso[7] != u'-')
        return iso.toString();
    QString out;
    out.reserve(10);
    out.append(iso.mid(8, 2)).append(u'.').append(iso.mid(5, 2)).append(u'.').append(iso.left(4));
    return out;
}

// "HH:MM:SS" -> "HH:MM", keeping the seconds only when they are not zero.
QString shortTime(QStringView t)
{
    if (t.size() == 8 && t.mid(5) == u":00")
        return t.left(5).toString();
    return t.toString();
}

QString cellText(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return detail::numberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    case FREEXL_CELL_DATE:
        return v.value.text_value ? turkishDate(QString::fromLatin1(v.value.text_value))
                                  : QString();
    case FREEXL_CELL_DATETIME: {
        if (!v.value.text_value)
            return QString();
        const QString s = QString::fromLatin1(v.value.text_value);
        if (s.size() != 19)
            return s;
        return turkishDate(QStringView(s).left(10)) + QLatin1Char(' ') +
               shortTime(QStringView(s).mid(11));
    }
    case FREEXL_CELL_TIME:
        return v.value.text_value ? shortTime(QString::fromLatin1(v.value.text_value)) : QString();
    default:
        return QString();
    }
}

// The first worksheet as texts, row by row: cell i ends at ends[i] in utf8.
struct Table
{
    int status = 0;
    quint32 rows = 0;
    quint32 columns = 0;
    QByteArray sheetName;
    QByteArray utf8;
    std::vector<quint32> ends;
};

// Parses `path` with libfreexl and fills `t`; `known` overrides what
// libfreexl says about single cells.
void parse(const QByteArray &path, const QHash<quint32, QString> &known, Table &t)
{
    const void *h = nullptr;
    t.status = freexl_open(path.constData(), &h);
    if (t.status != FREEXL_OK) {
        if (h)
            freexl_close(h);
        return;
    }
    unsigned int value = 0;
    unsigned int rows = 0;
    unsigned short columns = 0;
    const char *name = nullptr;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK &&
        value == FREEXL_BIFF_OBFUSCATED)
        t.status = kPassword;
    else if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &value) != FREEXL_OK || value == 0 ||
             freexl_select_active_worksheet(h, 0) != FREEXL_OK)
        t.status = kNoSheet;
    else if (freexl_worksheet_dimensions(h, &rows, &columns) != FREEXL_OK)
        t.status = kNoDimensions;
    if (t.status != FREEXL_OK) {
        freexl_close(h);
        return;
    }
    if (freexl_get_worksheet_name(h, 0, &name) == FREEXL_OK && name)
        t.sheetName = name;

    auto text = [&](unsigned r, unsigned c) {
        const auto it = known.constFind(detail::cellKey(r, c));
        if (it != known.constEnd())
            return *it;
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h, r, static_cast<unsigned short>(c), &v) != FREEXL_OK)
            return QString();
        return cellText(v);
    };
    // Every cell once, then trailing empty rows and columns are cut off:
    // they are not data.
    quint32 usedRows = 0;
    quint32 usedColumns = 0;
    t.ends.reserve(size_t(rows) * columns);
    for (unsigned r = 0; r < rows; ++r) {
        for (unsigned c = 0; c < columns; ++c) {
            const qsizetype before = t.utf8.size();
            t.utf8 += text(r, c).toUtf8();
            if (t.utf8.size() != before) {
                usedRows = r + 1;
                usedColumns = std::max<quint32>(usedColumns, c + 1);
            }
            t.ends.push_back(quint32(t.utf8.size()));
        }
    }
    if (usedRows == 0)
        usedColumns = 0;
    if (usedColumns < columns) {
        QByteArray kept;
        std::vector<quint32> keptEnds;
        keptEnds.reserve(size_t(usedRows) * usedColumns);
        for (quint32 r = 0; r < usedRows; ++r) {
            const size_t first = size_t(r) * columns;
            const quint32 begin = first ? t.ends[first - 1] : 0;
            const quint32 end = usedColumns ? t.ends[first + usedColumns - 1] : begin;
            const quint32 shift = quint32(kept.size()) - begin;
            kept.append(t.utf8.constData() + begin, end - begin);
            for (quint32 c = 0; c < usedColumns; ++c)
                keptEnds.push_back(t.ends[first + c] + shift);
        }
        t.utf8 = std::move(kept);
        t.ends = std::move(keptEnds);
    } else {
        t.ends.resize(size_t(usedRows) * columns);
        t.utf8.truncate(t.ends.empty() ? 0 : t.ends.back());
    }
    t.rows = usedRows;
    t.columns = usedColumns;
    freexl_close(h);
}

#ifdef Q_OS_UNIX
// libfreexl can crash on damaged files, so on Unix it parses in a child
// process that sends the finished table back through a pipe.

bool writeAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        p += k;
        n -= size_t(k);
    }
    return true;
}

void serialize(const Table &t, QByteArray &out)
{
    auto u32 = [&](quint32 v) { out.append(reinterpret_cast<const char *>(&v), 4); };
    u32(quint32(t.status));
    u32(t.rows);
    u32(t.columns);
    u32(quint32(t.sheetName.size()));
    out += t.sheetName;
    u32(quint32(t.utf8.size()));
    out += t.utf8;
    out.append(reinterpret_cast<const char *>(t.ends.data()), qsizetype(t.ends.size() * 4));
}

bool deserialize(const QByteArray &in, Table &t)
{
    qsizetype at = 0;
    auto u32 = [&](quint32 &v) {
        if (at + 4 > in.size())
            return false;
        memcpy(&v, in.constData() + at, 4);
        at += 4;
        return true;
    };
    quint32 status = 0;
    quint32 nameSize = 0;
    quint32 textSize = 0;
    if (!u32(status) || !u32(t.rows) || !u32(t.columns) || !u32(nameSize) ||
        at + nameSize > in.size())
        return false;
    t.status = int(status);
    t.sheetName = in.mid(at, nameSize);
    at += nameSize;
    if (!u32(textSize) || at + textSize > in.size())
        return false;
    t.utf8 = in.mid(at, textSize);
    at += textSize;
    const quint64 cells = quint64(t.rows) * t.columns;
    if (quint64(in.size() - at) != cells * 4)
        return false;
    t.ends.resize(size_t(cells));
    memcpy(t.ends.data(), in.constData() + at, size_t(cells * 4));
    return t.ends.empty() || t.ends.back() <= quint32(t.utf8.size());
}

void parseIsolated(const QByteArray &path, qint64 timeoutMs, const QHash<quint32, QString> &known,
                   Table &t)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        parse(path, known, t);
        return;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        parse(path, known, t);
        return;
    }
    if (child == 0) {
        ::close(fds[0]);
        Table mine;
        parse(path, known, mine);
        QByteArray out;
        serialize(mine, out);
        _exit(writeAll(fds[1], out.constData(), size_t(out.size())) ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray in;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    char buf[65536];
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        const ssize_t k = ::read(fds[0], buf, sizeof buf);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            break;
        in.append(buf, k);
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        t.status = kTimedOut;
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !deserialize(in, t))
        t.status = kCrashed;
}
#endif

} // namespace

QString formatNumber(double value)
{
    return detail::numberText(value);
}

void Reader::close()
{
    m_rows = 0;
    m_columns = 0;
    m_sheetName.clear();
    m_utf8.clear();
    m_ends.clear();
    m_open = false;
}

bool Reader::open(const QString &path)
{
    close();
    m_error.clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        m_error = failure(path, QStringLiteral("dosya bulunamadı."));
        return false;
    }
    if (!info.isFile()) {
        m_error = failure(path, QStringLiteral("bu bir dosya değil."));
        return false;
    }
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            m_error = failure(path, probe.errorString());
            return false;
        }
        const QByteArray head = probe.read(8);
        if (head.startsWith("PK\x03\x04")) {
            m_error = failure(path, QStringLiteral("dosya Excel 2007 ve sonrası (.xlsx) "
                                                   "biçiminde; Excel 97-2003 (.xls) olarak "
                                                   "kaydedip yeniden deneyin."));
            return false;
        }
        if (head != QByteArray::fromHex("D0CF11E0A1B11AE1")) {
            m_error = failure(path, statusText(FREEXL_INVALID_CFBF_HEADER));
            return false;
        }
    }

    const detail::WorkbookScan scan = detail::scanWorkbook(path);
    if (scan.encrypted) {
        m_error = failure(path, passwordText());
        return false;
    }
    if (scan.brokenStrings) {
        m_error = failure(path, QStringLiteral("dosya bozuk; metin tablosu eksik ya da "
                                               "hatalı."));
        return false;
    }
    if (scan.longestSplitString > 0) {
        m_error = failure(path, QStringLiteral("dosyada %1 karakterlik çok uzun bir metin var; "
                                               "bu uzunlukta metin okunamıyor. Metni kısaltıp "
                                               "dosyayı yeniden kaydedin.")
                                    .arg(scan.longestSplitString));
        return false;
    }

    Table t;
#ifdef Q_OS_UNIX
    parseIsolated(QFile::encodeName(path), Reader::parseTimeoutMs(info.size()), scan.cells, t);
#else
    parse(QFile::encodeName(path), scan.cells, t);
#endif
    if (t.status != FREEXL_OK) {
        m_error = failure(path, statusText(t.status));
        return false;
    }
    m_rows = int(t.rows);
    m_columns = int(t.columns);
    m_sheetName = QString::fromUtf8(t.sheetName);
    m_utf8 = std::move(t.utf8);
    m_ends = std::move(t.ends);
    m_open = true;
    return true;
}

QString Reader::text(int row, int column) const
{
    if (row < 1 || column < 1 || row > m_rows || column > m_columns)
        return QString();
    const size_t i = size_t(row - 1) * size_t(m_columns) + size_t(column - 1);
    const quint32 begin = i ? m_ends[i - 1] : 0;
    return QString::fromUtf8(m_utf8.constData() + begin, qsizetype(m_ends[i] - begin));
}

} // namespace xls
