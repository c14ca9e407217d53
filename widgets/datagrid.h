#pragma once

// The program's data grid: one table over one data set, as every list of the
// program shows it.
//
// - The focused row is the data set's current record, both ways: selecting a
//   row moves the data set (a move posts a pending record; when that fails the
//   error is shown and the old row keeps the focus), and a move of the data set
//   moves the selection. focusedRowChanged follows every move, open, re-read,
//   insert and delete.
// - A filter row above the rows ("Arama ve filtreleme için buraya
//   tıklayın.") filters as the user types, column by column, Turkish-aware
//   and ignoring case; a drop-down in each header filters a column to one of
//   its displayed values. The filter is set on the data set itself, so record
//   count and moves follow it.
// - A click on a header sorts by the column's displayed text (ascending, then
//   descending).
// - A footer under the rows shows, under chosen columns, the row count or the
//   sum of the rows the filter lets through.
// - Cells of editable columns open their editor as soon as they take the
//   focus; text is written into the current record and posted when the focus
//   leaves the row. Columns that cannot take the focus are skipped by the
//   keyboard. Date cells open a calendar on demand (the editor's button, F4
//   or Alt+Down). Text that does not convert (a date that does not exist)
//   is refused with a message and stays in its editor to be corrected; the
//   focus stays on its row.
// - Its context menu prints the list ("Yazdır...", with a preview) or writes
//   it to a PDF file ("PDF Olarak Kaydet..."); see widgets/gridprint.h.
// - The layout (order, visibility, widths, alignment, sort) is stored in and
//   restored from an INI file; the filter is not stored.
//
// Everything the grid does on the user's behalf runs through the error report:
// a refusal of the database is shown, never lost.

#include "dataset/dataset.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QTableView;
class DataGrid;

namespace gridprint {
struct Table;
Table fromGrid(const DataGrid &grid);
} // namespace gridprint

struct GridColumn
{
    enum class Summary { None, Count, Sum };

    QString name;    // stable id of the column, kept in the layout file
    QString field;   // field of the data set, matched without regard to case
    QString caption; // header text
    int width = 75;
    bool visible = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool focusable = true; // false: the keyboard skips it and it never opens an editor
    bool editable = false; // opens an editor when the cell takes the focus
    // Delete in the cell's editor empties the whole value.
    bool deleteClears = false;
    Summary footer = Summary::None;
    bool grouped = false;    // numbers shown with "." thousands
    bool masked = false;     // texts shown as mask characters (passwords); no header filter
    QIcon icon;              // drawn in every row (a column without a field)
    bool fixedWidth = false; // keeps its width when the columns fill the grid's width
    // A yes/no kept as text: the cell shows a check mark, ticked for this text
    // (ignoring case), unticked for any other, greyed for none.
    QString checkedText;
};

// The grid as the user sees it, for a spreadsheet export: visible columns in
// display order, rows in their current order, values in their own types
// (QDate, QTime, QDateTime, qlonglong, double, bool, QString; a null QVariant
// for an empty cell).
struct ExportTable
{
    QStringList captions;
    QList<fb::Kind> kinds;
    std::vector<std::vector<QVariant>> rows;
};

class DataGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DefaultRowHeight = 25;
    static constexpr int DefaultHeaderHeight = 23;

    explicit DataGrid(QWidget *parent = nullptr);
    explicit DataGrid(ds::DataSet *dataSet, QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataSet(ds::DataSet *dataSet);
    ds::DataSet *dataSet() const;
    QTableView *view() const;

    // Columns, by position (the order given to setColumns, whatever the display order).
    void setColumns(const QList<GridColumn> &columns);
    int columnCount() const;
    GridColumn column(int i) const;             // with its present width, visibility and alignment
    int columnIndex(const QString &name) const; // -1 when absent
    void setColumnVisible(int i, bool visible);
    bool isColumnVisible(int i) const;
    void setColumnWidth(int i, int width);
    int columnWidth(int i) const;
    // Columns (hidden ones too) as the user sees them, left to right; headers can be dragged.
    QList<int> visualOrder() const;
    void setVisualOrder(const QList<int> &columns); // columns not named keep their turn, after

    // Columns fill the grid's width: the ones without fixedWidth share what
    // the fixed ones leave, in proportion to their widths, whenever the grid
    // is resized. The user cannot resize them then.
    void setColumnsFillWidth(bool fill);
    bool columnsFillWidth() const;

    // Enter in a cell's editor writes the cell and moves to the next
    // focusable cell (the row's next one, or the first of the next row).
    void setEnterMovesToNextCell(bool on);
    bool enterMovesToNextCell() const;

    void setRowHeight(int height);
    int rowHeight() const;
    void setHeaderHeight(int height);
    int headerHeight() const;
    // Colour of a cell's text (an invalid colour keeps the normal one); row is the visible row.
    void setCellTextColor(std::function<QColor(int row, int column)> color);

    // The focused row: the data set's current record (-1 when none).
    int focusedRow() const;
    // Gives the grid the keyboard focus on a cell (row: a visible row, which
    // becomes the current record); an editable cell opens its editor.
    void focusCell(int row, int column);

    // Filter row: one box per column above the rows.
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    void setFilterText(int column, const QString &text); // as if typed
    QString filterText(int column) const;
    // Header value filter: the column's rows whose displayed text is exactly the value.
    void setHeaderFilterEnabled(int column, bool enabled);
    bool isHeaderFilterEnabled(int column) const;
    // The distinct displayed texts of the column among the rows the other
    // criteria let through, in Turkish order; "" stands for the empty cells.
    QStringList headerFilterValues(int column) const;
    void setHeaderFilter(int column, const QString &value); // "" chooses the empty cells
    void clearHeaderFilter(int column);
    bool hasHeaderFilter(int column) const;
    QString headerFilter(int column) const;
    // Empties the filter row and the header filters and shows every row.
    void clearFilter();
    // Works the texts the filter row runs over out while the program is idle
    // (after each opening or re-reading of the data set), so that even the
    // first keystroke over a large list answers at once.
    void setFilterTextsPrepared(bool on);
    // Sets this grid's criteria on the data set again (or none). A data set
    // shared by several grids holds the filter of the grid that set it last;
    // a grid takes it over when it is shown, or when the data set is
    // re-opened while it is shown. Returns false when the data set refused (a
    // pending record that did not post); the error is shown.
    bool applyFilter();

    // Sorting by displayed text; a header click does the same.
    void sortByColumn(int column, Qt::SortOrder order = Qt::AscendingOrder);
    void clearSort();
    int sortColumn() const; // -1 when unsorted
    Qt::SortOrder sortOrder() const;

    // Footer: shown by default when some column has a summary.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    QString footerText(int column) const; // "" for a column without summary

    // Layout file (INI). Saving updates the file in place, keeping lines it
    // does not own; restoring applies the entries that match columns by name,
    // hides the columns the file does not name and ignores the rest. A missing
    // file (or one without the layout's version) changes nothing and returns
    // false, and so does a file that would leave no column shown (written for
    // other columns, or damaged). A file that cannot be read or written
    // throws SettingsError.
    void saveLayout(const QString &path) const;
    bool restoreLayout(const QString &path);

    ExportTable exportTable() const;

    // The title line of the list's print-out and PDF: the tab and sub-page
    // captions (or the window's own title) and the company. The grid's own
    // provider gives the list's caption where the tabs do not tell it (a
    // per-person window names the person); the program-wide provider (set by
    // the main window, which knows the company and its tabs) composes the
    // line; without one the line is the grid's caption, else its window's.
    void setTitleProvider(std::function<QString()> title);
    QString ownTitle() const; // "" without a provider of the grid's own
    static void setDefaultTitleProvider(std::function<QString(const DataGrid &)> title);
    QString printTitle() const;

signals:
    void focusedRowChanged(int row);

protected:
    void showEvent(QShowEvent *event) override;

public:
    struct Private;

private:
    friend gridprint::Table gridprint::fromGrid(const DataGrid &grid);

    std::unique_ptr<Private> d;
};
