#include "xlsreader.h"

#include "workbookscan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <cmath>

namespace xls {
namespace {

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("Dosya okunamadı: %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

QString openErrorText(int code)
{
    switch (code) {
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

} // namespace

QString formatNumber(double value)
{
    return detail::numberText(value);
}

Reader::~Reader()
{
    close();
}

void Reader::close()
{
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_rows = 0;
    m_columns = 0;
    m_sheetName.clear();
    m_cells.clear();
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
    }

    detail::WorkbookScan scan = detail::scanWorkbook(path);
    if (scan.encrypted) {
        m_error = failure(path, QStringLiteral("dosya parola korumalı; parolayı kaldırıp "
                                               "yeniden kaydedin."));
        return false;
    }
    if (scan.longestSplitString > 0) {
        m_error = failure(path, QStringLiteral("dosyada %1 karakterlik çok uzun bir metin var; "
                                               "bu uzunlukta metin okunamıyor. Metni kısaltıp "
                                               "dosyayı yeniden kaydedin.")
                                    .arg(scan.longestSplitString));
        return false;
    }

    const QByteArray name = QFile::encodeName(path);
    const void *handle = nullptr;
    const int rc = freexl_open(name.constData(), &handle);
    if (rc != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        m_error = failure(path, openErrorText(rc));
        return false;
    }
    m_handle = handle;
    m_cells = std::move(scan.cells);

    unsigned int value = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &value) == FREEXL_OK &&
        value == FREEXL_BIFF_OBFUSCATED) {
        close();
        m_error = failure(path, QStringLiteral("dosya parola korumalı; parolayı kaldırıp "
                                               "yeniden kaydedin."));
        return false;
    }
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &value) != FREEXL_OK || value == 0 ||
        freexl_select_active_worksheet(handle, 0) != FREEXL_OK) {
        close();
        m_error = failure(path, QStringLiteral("çalışma kitabında sayfa yok."));
        return false;
    }
    const char *sheet = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &sheet) == FREEXL_OK && sheet)
        m_sheetName = QString::fromUtf8(sheet);

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        close();
        m_error = failure(path, QStringLiteral("sayfanın boyutları okunamadı."));
        return false;
    }

    // Drop trailing empty rows, then trailing empty columns.
    while (rows > 0) {
        bool empty = true;
        for (unsigned short c = 0; c < columns && empty; ++c)
            empty = isEmptyCell(rows - 1, c);
        if (!empty)
            break;
        --rows;
    }
    while (columns > 0 && rows > 0) {
        bool empty = true;
        for (unsigned r = 0; r < rows && empty; ++r)
            empty = isEmptyCell(r, columns - 1);
        if (!empty)
            break;
        --columns;
    }
    m_rows = int(rows);
    m_columns = rows ? int(columns) : 0;
    return true;
}

bool Reader::isEmptyCell(unsigned row, unsigned short column) const
{
    const auto known = m_cells.constFind(detail::cellKey(row, column));
    if (known != m_cells.constEnd())
        return known->isEmpty();
    FreeXL_CellValue v;
    if (freexl_get_cell_value(m_handle, row, column, &v) != FREEXL_OK)
        return true;
    switch (v.type) {
    case FREEXL_CELL_INT:
    case FREEXL_CELL_DOUBLE:
        return false;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return !v.value.text_value || !*v.value.text_value;
    default:
        return true;
    }
}

QString Reader::text(int row, int column) const
{
    if (!m_handle || row < 1 || column < 1 || row > m_rows || column > m_columns)
        return QString();
    const auto known = m_cells.constFind(detail::cellKey(unsigned(row - 1), unsigned(column - 1)));
    if (known != m_cells.constEnd())
        return *known;
    FreeXL_CellValue v;
    if (freexl_get_cell_value(m_handle, unsigned(row - 1), static_cast<unsigned short>(column - 1),
                              &v) != FREEXL_OK)
        return QString();
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return formatNumber(v.value.double_value);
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

} // namespace xls
