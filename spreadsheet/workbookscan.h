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

} // namespace xls::detail
