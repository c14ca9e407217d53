#pragma once

// Excel 97-2003 workbook writer (.xls: a BIFF8 workbook stream inside a
// compound file).
//
// Usage:
//     xls::Sheet sheet;
//     sheet.captions = {"Ad", "Doğum tarihi", "Maaş"};
//     sheet.rows.push_back({QStringLiteral("Işık"), QDate(1980, 5, 1), 12500.5});
//     xls::Writer writer;
//     if (!writer.write(path, sheet))
//         showError(writer.errorString()); // Turkish text naming the file
//
// Cell types, taken from each QVariant:
//   QString (and anything else convertible to text)  text cell; an empty string is an empty cell
//   int, qlonglong, unsigned, ...                     number; beyond +-2^53 a double would lose
//                                                     digits, so such values are written as text
//   double, float                                     number; NaN and infinities become #NUM!
//   bool                                              boolean cell
//   QDate                                             date cell shown as dd.mm.yyyy
//   QTime                                             time cell shown as hh:mm (seconds kept in the
//   value) QDateTime                                         date cell shown as dd.mm.yyyy hh:mm,
//   using the
//                                                     value's own date and time (no zone
//                                                     conversion)
//   invalid/null QVariant, invalid date or time        empty cell
// Dates before 01.03.1900 and after 31.12.9999 are written as text
// ("dd.mm.yyyy"): Excel's day numbers below 61 carry its 29.02.1900 quirk and
// the other programs read them one day off (LibreOffice) or refuse them
// (xlrd), so no date cell is written for them rather than a wrong one.
//
// Limits of the format and what the writer does about them:
//   * A worksheet holds 65,536 rows. Longer lists continue on further
//     worksheets "Sayfa1", "Sayfa2", ...; each repeats the caption row, so a
//     sheet carries 65,535 data rows under its captions (65,536 without
//     captions). Nothing is dropped.
//   * A worksheet holds 256 columns, a cell 32,767 characters. Data beyond
//     these is refused before anything is written, with a Turkish message
//     saying what does not fit; the target file is left untouched.
//
// The file is written to a temporary file next to the target and renamed
// over it only when complete, so a failure never leaves a half-written file.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QIODevice;

#include <vector>

namespace xls {

inline constexpr int kMaxRowsPerSheet = 65536;
inline constexpr int kMaxColumns = 256;
inline constexpr int kMaxTextLength = 32767;

struct Sheet
{
    QStringList captions; // first row, bold; may be empty
    std::vector<std::vector<QVariant>>
        rows; // in display order; short rows are padded with empty cells
};

class Writer
{
public:
    // Writes `sheet` to `path`, replacing an existing file. Returns false and
    // sets errorString() on failure.
    bool write(const QString &path, const Sheet &sheet);

    QString errorString() const { return m_error; }
    // Worksheets made by the last successful write() (more than one when the
    // rows did not fit on one).
    int sheetCount() const { return m_sheetCount; }

private:
    QString m_error;
    int m_sheetCount = 0;
};

// Builds the BIFF8 workbook stream (without the compound file around it).
// Returns false and sets *error when the data cannot be stored in the format.
bool buildWorkbookStream(const Sheet &sheet, QByteArray *stream, QString *error,
                         int *sheetCount = nullptr);

// Writes a workbook file through a save file, so that a failure leaves what
// was at `path` as it was: `build` makes the bytes (false with the reason),
// `store` puts them into the open file. Returns false with the Turkish
// sentence in *error.
bool saveWorkbook(const QString &path,
                  const std::function<bool(QByteArray *, QString *, int *)> &build,
                  const std::function<bool(QIODevice &, const QByteArray &)> &store, QString *error,
                  int *sheetCount);

} // namespace xls
