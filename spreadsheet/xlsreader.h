#pragma once

// Reads the first worksheet of an Excel 97-2003 workbook (.xls) as text, for
// the imports. open() parses the whole sheet with libfreexl and keeps its
// texts; the Reader holds no file handle afterwards. libfreexl can crash on
// damaged files, so on Unix it runs in a short-lived child process: a crash
// or a parse that takes longer than parseTimeoutMs() becomes an error text.
//
// libfreexl is slow on date cells (tens of microseconds each, where other
// cells take a fraction of one): a 65,000 x 10 list with two date columns
// takes some seconds to open.
//
// Usage:
//     xls::Reader reader;
//     if (!reader.open(path))
//         return showError(reader.errorString());   // Turkish, names the file
//     for (int r = 1; r <= reader.rowCount(); ++r)
//         plate = reader.text(r, 1);
//
// Cell texts:
//   text            as stored
//   empty cell      empty string (also outside rowCount()/columnCount())
//   whole number    its digits: "-42", "1000000000000" (no grouping)
//   decimal number  Turkish notation, up to 15 significant digits: "12,5";
//                   very large or small values in exponent form: "1E+20"
//   boolean         "1" or "0"
//   error           as Turkish Excel shows it: "#SAYI/0!", "#YOK", ...
//   date            "dd.mm.yyyy"
//   time            "hh:mm", or "hh:mm:ss" when the seconds are not zero
//   date and time   "dd.mm.yyyy hh:mm", or "dd.mm.yyyy hh:mm:ss" when the
//                   seconds are not zero
//   formula         its stored result, shown by the rules above; empty when
//                   the file keeps none
// Whether a number is a date or time follows the cell's number format.
//
// Files that are encrypted, or hold a text too long for the parser (one
// string over three or more records, from about 8,200 characters on), are
// refused with a message saying so.
//
// rowCount() and columnCount() stop at the last row and column that hold
// something: the empty rows some programs leave at the end are not data.

#include <QByteArray>
#include <QString>

#include <vector>

namespace xls {

class Reader
{
public:
    // The parse of a file of `bytes` is given up after this long: two
    // minutes, plus room for the slowest cells (dates) the file could hold.
    static qint64 parseTimeoutMs(qint64 bytes) { return 120000 + bytes / 200; }

    // Opens `path` and reads its first worksheet. On failure returns false;
    // errorString() says why in Turkish.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_open; }
    QString errorString() const { return m_error; }

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    QString sheetName() const { return m_sheetName; }

    // 1-based row and column.
    QString text(int row, int column) const;

private:
    QString m_error;
    QString m_sheetName;
    int m_rows = 0;
    int m_columns = 0;
    bool m_open = false;
    QByteArray m_utf8;           // all cell texts, row by row
    std::vector<quint32> m_ends; // where each cell's text ends in m_utf8
};

// Turkish rendering of a number as text() gives it ("12,5", "-3", "1E+20").
QString formatNumber(double value);

} // namespace xls
