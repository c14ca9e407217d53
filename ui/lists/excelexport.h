#pragma once

// Writes the list a grid shows to an Excel file, 97-2003 (.xls) or 2007 and
// later (.xlsx) as the save dialog's chosen filter says: its visible columns
// in display order, with their captions as the header row, and every row the
// filter lets through in the grid's current order, with values in their own
// types. One routine serves every "Listeyi Excel'e Aktar >>" button.

class DataGrid;
class QWidget;
class QString;

namespace excelexport {

// The save dialog's choices; the first is the default.
inline constexpr char XlsFilter[] = "Microsoft Excel Belgesi (*.xls)";
inline constexpr char XlsxFilter[] = "Excel Çalışma Kitabı (*.xlsx)";

// Asks for a file name (offering the one chosen at the previous export) and
// writes the grid there; the extension is always that of the chosen filter,
// ".xls" or ".xlsx". A cancelled dialog does nothing; a failure throws with
// the error's text. Returns the path written, or an empty string when
// cancelled.
QString exportGrid(DataGrid &grid, QWidget *parent);

// With extension "xls": "liste" → "liste.xls", "liste.txt" → "liste.xls",
// "Ocak.2024" → "Ocak.xls".
QString withExtension(const QString &path, const QString &extension);
QString withXlsExtension(const QString &path);

} // namespace excelexport
