#pragma once

// The first worksheet of the zip-packaged workbooks: Excel 2007 and later
// (.xlsx) and OpenDocument spreadsheets (.ods). Their parts are XML, read
// with Qt's stream reader; a part that declares a document type (the way to
// entity expansion and external entities) is refused before anything in it
// is read. Texts follow the rules of xlsreader.h.

#include "sheetdata.h"
#include "ziparchive.h"

#include <QString>

#include <memory>

namespace xls::detail {

// Which of the two an archive holds, by its members; Unknown for neither.
enum class Package { Unknown, Xlsx, Ods };
Package packageOf(const zip::Archive &archive);

// On failure return nullptr and set *error to a Turkish sentence (without
// the file's name).
std::unique_ptr<SheetData> scanXlsx(zip::Archive &archive, QString *error);
std::unique_ptr<SheetData> scanOds(zip::Archive &archive, QString *error);

} // namespace xls::detail
