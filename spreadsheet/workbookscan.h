#pragma once

// A light walk over an .xls file, done by the reader before libfreexl gets
// the file. It finds what libfreexl gets wrong or leaves out:
//   * FILEPASS: the workbook is encrypted;
//   * shared strings spread over three or more records, which libfreexl
//     either refuses or returns as garbage;
//   * a shared string table that does not add up, on which libfreexl reads
//     out of bounds;
//   * the stored results of formulas, and error cells, on the first
//     worksheet (libfreexl reports formulas as empty and errors as 1).
// The walk never trusts a length or sector number it has not checked against
// the file; anything it cannot follow just ends the walk.

#include <QHash>
#include <QString>

namespace xls::detail {

struct WorkbookScan
{
    bool walked = false;        // the container and workbook globals were readable
    bool encrypted = false;     // FILEPASS seen
    int longestSplitString = 0; // characters of the longest string over 3+ records
    bool brokenStrings = false; // the shared string table does not add up
    // Texts for formula and error cells of the first worksheet, keyed by
    // cellKey(row, column) with 0-based row and column.
    QHash<quint32, QString> cells;
};

inline quint32 cellKey(unsigned row, unsigned column)
{
    return (quint32(row) << 8) | (column & 0xFF);
}

WorkbookScan scanWorkbook(const QString &path);

// A number as the reader shows it: whole values as digits, others in Turkish
// notation with up to 15 significant digits ("12,5"), exponent form for very
// large or small values ("1E+20").
QString numberText(double value);

// Reads the workbook stream ("Workbook", or "Book" for older files) out of a
// compound file held in memory. Returns an empty array when it is not there or
// the container is damaged.
QByteArray workbookStreamOf(const QByteArray &file);

} // namespace xls::detail
