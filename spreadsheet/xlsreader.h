#pragma once

// Reads the first worksheet of a workbook as text, for the imports. open()
// reads the file in this process and keeps the sheet's cells; the Reader
// holds no file handle afterwards. Excel 97-2003 (.xls), Excel 2007 and
// later (.xlsx) and OpenDocument (.ods) workbooks are read; the parser is
// picked by the file's content, not its name (a .xlsx renamed .xls opens),
// and each leaves its sheet behind the same interface (sheetdata.h).
//
// A damaged or hostile file gives an error text, never a crash, a hang or
// memory out of proportion to the file: every length, count and sector
// chain in it is checked against the bytes that are really there.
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
//   elapsed time    hours beyond 24 kept: "36:00" (formats such as "[h]:mm")
//   formula         its stored result, shown by the rules above; empty when
//                   the file keeps none
// Whether a number is a date or time follows the cell's number format,
// built-in or the workbook's own ("dd.mm.yyyy", "d/m/yy", "[$-41F]dd mmmm
// yyyy", "hh:mm", "[h]:mm:ss"), in the 1900 or the 1904 date system. Dates
// before 1900 (negative day numbers, which LibreOffice writes) are read as
// LibreOffice means them; values past 31.12.9999 show as numbers. Texts come
// back whole, whatever their length, NUL characters included.
//
// In .xlsx and .ods files texts are joined from their rich-text runs or
// paragraphs (lines apart), and dates kept as dates (an .ods date cell, the
// .xlsx "d" cell type) are shown by the same rules.
//
// Encrypted files and files in older Excel formats are refused with a
// message saying so; any other refusal says what is wrong with the file.
// The zip-packaged formats are bounded too: no part is inflated past what
// the archive declares or past 512 MB, parts packed unusually tightly (zip
// bombs) and XML with a document type declaration (entities) are refused,
// and no more than 20 million filled cells are kept.
//
// rowCount() and columnCount() stop at the last row and column that hold
// something: the empty rows some programs leave at the end are not data.

#include <QByteArray>
#include <QString>

#include <memory>

namespace xls {

namespace detail {
class SheetData;
}

class Reader
{
public:
    Reader();
    ~Reader();
    Reader(Reader &&) noexcept;
    Reader &operator=(Reader &&) noexcept;

    // Opens `path` and reads its first worksheet. On failure returns false;
    // errorString() says why in Turkish.
    bool open(const QString &path);
    // Reads a workbook held in memory as open() reads a file; `name` stands
    // for the file's name in the error text.
    bool read(const QByteArray &bytes, const QString &name);
    void close();
    bool isOpen() const { return m_sheet != nullptr; }
    QString errorString() const { return m_error; }

    int rowCount() const;
    int columnCount() const;
    QString sheetName() const;

    // 1-based row and column.
    QString text(int row, int column) const;

private:
    QString m_error;
    std::unique_ptr<detail::SheetData> m_sheet;
};

// Turkish rendering of a number as text() gives it ("12,5", "-3", "1E+20").
QString formatNumber(double value);

} // namespace xls
