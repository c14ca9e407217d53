/*
 * Opens a workbook from a path or from bytes in memory, picks the parser from the file's first
 * eight bytes, and keeps the parsed first worksheet as a SheetData behind the Reader. A compound
 * file goes through its Workbook or Book stream to scanWorkbook(). A zip archive is loaded whole
 * and handed to the .xlsx or .ods scanner that packageOf() chooses. Every failure ends as one
 * error text, prefixed by failure() with the file's name, and leaves the Reader closed.
 */
#include "xlsreader.h"

#include "compoundfile.h"
#include "packagescan.h"
#include "sheetdata.h"
#include "workbookscan.h"
#include "ziparchive.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace xls {
namespace {

QString failure(const QString &path, const QString &reason)
{
    // Both open() and read() pass every reason through here, so each error text carries the same
    // prefix and the path in the platform's separators.
    return QStringLiteral("Dosya okunamadı: %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// An Excel 97-2003 workbook: the "Workbook" stream of a compound file.
std::unique_ptr<detail::SheetData> readXls(QIODevice &in, QString *why)
{
    const cfb::StreamRead found =
        cfb::readStream(in, {QStringLiteral("Workbook"), QStringLiteral("Book")});
    if (!found.error.isEmpty()) {
        *why = found.error;
        return nullptr;
    }
    // No error but no name means neither stream was found. An encrypted package inside a compound
    // file is told apart, so the user learns the file is password-protected rather than that it
    // holds no workbook.
    if (found.name.isEmpty()) {
        if (found.rootNames.contains(QStringLiteral("EncryptedPackage"), Qt::CaseInsensitive))
            *why = QStringLiteral("dosya parola korumalı; parolayı kaldırıp yeniden kaydedin.");
        else
            *why = QStringLiteral("içinde Excel çalışma kitabı yok; başka bir belge olabilir.");
        return nullptr;
    }
    return detail::scanWorkbook(found.data, why);
}

// A zip package: an Excel 2007 and later workbook or an OpenDocument
// spreadsheet, told apart by the members it holds.
std::unique_ptr<detail::SheetData> readPackage(QIODevice &in, QString *why)
{
    // The package is read into memory whole: a file far larger than any list
    // is refused before it is.
    constexpr qint64 kMaxPackage = 512 << 20;
    // 512 << 20 is 536,870,912 bytes. The size is checked before readAll(), so an oversized file
    // is never loaded into memory.
    if (in.size() > kMaxPackage) {
        *why = QStringLiteral("dosya çok büyük (%1 MB); en çok %2 MB'lık bir çalışma kitabı "
                              "okunabilir.")
                   .arg(in.size() >> 20)
                   .arg(kMaxPackage >> 20);
        return nullptr;
    }
    const QByteArray bytes = in.readAll();
    zip::Archive archive;
    if (!archive.open(bytes)) {
        *why = archive.error();
        return nullptr;
    }
    switch (detail::packageOf(archive)) {
    case detail::Package::Xlsx:
        return detail::scanXlsx(archive, why);
    case detail::Package::Ods:
        return detail::scanOds(archive, why);
    case detail::Package::Unknown:
        break;
    }
    *why = QStringLiteral("zip arşivi, ama içinde Excel ya da LibreOffice çalışma kitabı yok.");
    return nullptr;
}

// Picks the parser by the first bytes of the file, whatever its extension.
std::unique_ptr<detail::SheetData> readAny(QIODevice &in, QString *why)
{
    // peek() does not consume the bytes, so the chosen parser still reads the device from its
    // start.
    const QByteArray head = in.peek(8);
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1"))
        return readXls(in, why);
    // A zip file starts with a local file header, or with the end-of-central-directory record when
    // the archive is empty; both lead to the package reader.
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return readPackage(in, why);
    *why = QStringLiteral("Excel (.xls, .xlsx) ya da LibreOffice (.ods) çalışma kitabı değil.");
    return nullptr;
}

} // namespace

Reader::Reader() = default;
Reader::~Reader() = default;
Reader::Reader(Reader &&) noexcept = default;
Reader &Reader::operator=(Reader &&) noexcept = default;

QString formatNumber(double value)
{
    return detail::numberText(value);
}

void Reader::close()
{
    m_sheet.reset();
}

bool Reader::open(const QString &path)
{
    // Closing first means a failed open never leaves the previous sheet readable; isOpen() stays
    // false until a parse succeeds.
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = failure(path, file.errorString());
        return false;
    }
    QString why;
    m_sheet = readAny(file, &why);
    if (!m_sheet)
        m_error = failure(path, why);
    return m_sheet != nullptr;
}

bool Reader::read(const QByteArray &bytes, const QString &name)
{
    close();
    m_error.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString why;
    m_sheet = readAny(buffer, &why);
    if (!m_sheet)
        m_error = failure(name, why);
    return m_sheet != nullptr;
}

int Reader::rowCount() const
{
    return m_sheet ? m_sheet->rowCount() : 0;
}

int Reader::columnCount() const
{
    return m_sheet ? m_sheet->columnCount() : 0;
}

QString Reader::sheetName() const
{
    return m_sheet ? m_sheet->name() : QString();
}

QString Reader::text(int row, int column) const
{
    // Positions below 1 give an empty text; the sheet itself is addressed from 0.
    if (!m_sheet || row < 1 || column < 1)
        return QString();
    return m_sheet->text(row - 1, column - 1);
}

} // namespace xls
