#pragma once

// Printing a grid's list, and writing it to a PDF file: the list as the user
// sees it (visible columns in display order, the rows the filter lets through
// in their current order, the footer's texts), under a title line (the grid's
// title, the date and time of printing), with the column headers repeated on
// every page and "Sayfa 1 / 3" at the foot of each page. The page is A4,
// landscape when the columns are wider than a portrait page; columns share the
// page's width in proportion to their widths in the grid.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

class DataGrid;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace gridprint {

// The texts of a list, ready to lay out on pages.
struct Table
{
    QString title;
    QStringList captions;
    QList<int> widths; // the columns' widths in the grid, in pixels
    QList<Qt::Alignment> alignments;
    std::vector<QStringList> rows;
    QStringList footer; // empty: no footer line
};

// What the grid shows, as texts: dates, times and numbers as the grid
// formats them, yes/no columns as "Evet"/"Hayır", a masked column empty.
Table fromGrid(const DataGrid &grid);

// Whether the columns need a landscape page.
bool needsLandscape(const Table &table);

// How many pages the table takes on an A4 page of that orientation.
int pageCount(const Table &table, bool landscape);

// Draws the table on the device's pages (a printer or a PDF writer, whose
// page layout is already set); printedAt goes into the title line. Returns
// the number of pages drawn, 0 when the device could not be painted on.
int render(const Table &table, QPagedPaintDevice &device, const QDateTime &printedAt);

// Writes the table to a PDF file. Throws orv::Error when the file cannot be
// written.
void writePdf(const Table &table, const QString &path,
              const QDateTime &printedAt = QDateTime::currentDateTime());

// The context menu's two commands. "PDF Olarak Kaydet..." asks for a file
// name through the program's dialogs (the extension is always ".pdf") and
// returns the path written, or "" when cancelled; "Yazdır..." opens the print
// preview, from which the list is printed. Failures throw.
QString savePdf(const DataGrid &grid, QWidget *parent);
void print(const DataGrid &grid, QWidget *parent);

} // namespace gridprint
