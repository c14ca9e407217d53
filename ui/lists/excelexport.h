#pragma once

// Writes the list a grid shows to an Excel 97-2003 file: its visible columns
// in display order, with their captions as the header row, and every row the
// filter lets through in the grid's current order, with values in their own
// types. One routine serves every "Listeyi Excel'e Aktar >>" button.

class DataGrid;
class QWidget;
class QString;

namespace excelexport {

// Asks for a file name (offering the one chosen at the previous export) and
// writes the grid there; the extension is always ".xls". A cancelled dialog
// does nothing; a failure throws with the error's text. Returns the path
// written, or an empty string when cancelled.
QString exportGrid(DataGrid &grid, QWidget *parent);

// "liste" → "liste.xls", "liste.txt" → "liste.xls", "Ocak.2024" → "Ocak.xls".
QString withXlsExtension(const QString &path);

} // namespace excelexport
