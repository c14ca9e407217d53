#pragma once

// What a workbook format's parser leaves behind for xls::Reader: the cells
// of one worksheet, served as text. Each format implements it (Excel 97-2003
// in workbookscan, .xlsx and .ods through TextSheet in textsheet.h); the
// Reader picks the parser by the file's content and knows nothing else of
// the format.

#include <QString>

namespace xls::detail {

class SheetData
{
public:
    virtual ~SheetData() = default;

    virtual QString name() const = 0;
    // The last row and column that hold a non-empty text, 1-based; 0 when
    // the sheet is empty.
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // 0-based row and column; empty text outside the cells the sheet holds.
    virtual QString text(int row, int column) const = 0;
};

} // namespace xls::detail
