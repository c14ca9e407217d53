#pragma once

// The BIFF8 workbook stream of an Excel 97-2003 file, taken apart in one
// pass: the globals (date system, number formats, cell formats, sheets,
// shared strings), then the cells of the first worksheet.
//
// Nothing in the stream is trusted: every length and count is checked
// against the bytes that are there, so a damaged or hostile stream gives an
// error text and never reads past its end, loops or allocates more than the
// stream's own size in proportion. Cells are kept compactly (12 bytes each,
// numbers apart) and turned into text only when asked for.

#include "sheetdata.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>

namespace xls::detail {

// Reads the first worksheet of a BIFF8 workbook stream. On failure returns
// nullptr and sets *error to a Turkish sentence saying what is wrong with the
// file (without the file's name).
std::unique_ptr<SheetData> scanWorkbook(const QByteArray &stream, QString *error);

// A number as the reader shows it: whole values as digits, others in Turkish
// notation with up to 15 significant digits ("12,5"), exponent form for very
// large or small values ("1E+20"); empty for infinities and NaN.
QString numberText(double value);

// How a number format shows a number. The same rules serve every workbook
// format the reader knows.
enum class Shown : quint8 { Number, Date, Time, DateTime, Elapsed };

// Built-in formats a workbook refers to by number alone.
Shown builtinShown(int index);
// What a format code ("dd.mm.yyyy", "[h]:mm", "#,##0.00") shows a number as.
Shown codeShown(const QString &code);
// A value as text: dates "dd.mm.yyyy", times "hh:mm", numbers by
// numberText(); serial days counted in the 1900 or the 1904 system.
QString valueText(double value, Shown shown, bool date1904);
// "dd.mm.yyyy" with leading zeros.
QString dateOnly(const QDate &date);
// "hh:mm", or "hh:mm:ss" when the seconds are not zero.
QString clock(qint64 hours, int minutes, int seconds);
// Excel's error code of a BIFF cell as Turkish Excel shows it ("#SAYI/0!").
QString errorText(quint8 code);
// Excel's error by its English name ("#DIV/0!") as Turkish Excel shows it.
QString errorNamed(QStringView name);

} // namespace xls::detail
