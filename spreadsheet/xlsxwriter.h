#pragma once

// Excel 2007 and later workbook writer (.xlsx: XML parts in a zip archive),
// for the same sheets as the .xls writer (xlswriter.h) and with the same
// cell types: texts, numbers (whole numbers beyond +-2^53 as text; NaN and
// infinities #NUM!), booleans, dates "dd.mm.yyyy", times "hh:mm", date and
// time "dd.mm.yyyy hh:mm"; dates before 01.03.1900 and after 31.12.9999 as
// text. The caption row is bold.
//
// A worksheet holds 1,048,576 rows: longer lists continue on further
// worksheets "Sayfa1", "Sayfa2", ..., each under the caption row. More than
// 16,384 columns or a text longer than 32,767 characters is refused before
// anything is written. The file is written to a temporary file beside the
// target and renamed over it only when complete.
//
// Usage:
//     xls::XlsxWriter writer;
//     if (!writer.write(path, sheet))
//         showError(writer.errorString());

#include "xlswriter.h"

#include <QByteArray>
#include <QString>

namespace xls {

inline constexpr int kXlsxMaxRowsPerSheet = 1048576;
inline constexpr int kXlsxMaxColumns = 16384;

class XlsxWriter
{
public:
    bool write(const QString &path, const Sheet &sheet);
    QString errorString() const { return m_error; }
    int sheetCount() const { return m_sheetCount; }

    // The whole file in memory; false with *error set when the data does not
    // fit the format.
    static bool build(const Sheet &sheet, QByteArray *file, QString *error,
                      int *sheetCount = nullptr);

private:
    QString m_error;
    int m_sheetCount = 0;
};

} // namespace xls
