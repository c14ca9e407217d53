#pragma once

// The data grid's private state, shared by its parts (view, cell delegate,
// filter row, header filter, footer, layout store).

#include "dataset/datasetmodel.h"
#include "widgets/datagrid.h"
#include "widgets/grid/gridrules.h"

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

namespace gridimpl {
class GridView;
class GridHeader;
class FilterStrip;
class FooterBar;
class CellDelegate;
} // namespace gridimpl

using namespace gridimpl;

struct DataGrid::Private
{
    DataGrid *q = nullptr;
    QPointer<ds::DataSet> dataSet;
    ds::DataSetModel *model = nullptr;
    GridView *view = nullptr;
    GridHeader *header = nullptr;
    FooterBar *footer = nullptr;
    CellDelegate *delegate = nullptr;
    QList<QMetaObject::Connection> connections;

    QList<GridColumn> columns;
    QStringList filterTexts, appliedTexts;
    std::vector<std::optional<QString>> valueFilters, appliedValues;
    std::vector<char> headerFilterEnabled;
    std::shared_ptr<TextCache> cache = std::make_shared<TextCache>();
    bool keepCache = false; // the reset under way is ours and leaves the rows as they are
    // Working the filter's texts out while the program is idle.
    bool prepareTexts = false;
    QTimer *prepareTimer = nullptr;
    int prepareColumn = 0, prepareRow = 0;
    quint64 prepareGeneration = ~0ull;
    bool syncing = false; // the selection is being set from the data set
    bool followUpScheduled = false;
    bool refilterPending = false;

    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    bool sortPending = false; // chosen while the data set could not sort yet

    std::function<QColor(int, int)> textColor;
    int rowHeight = DefaultRowHeight;
    int headerHeight = DefaultHeaderHeight;
    bool filterRowVisible = true;
    bool fillWidth = false;
    std::vector<int> fillWeights;    // the columns' widths as set, shared out when filling
    std::optional<bool> footerShown; // unset: shown when a column has a summary
    mutable bool footerDirty = true;
    mutable QStringList footerTexts;

    bool enterNextCell = false;
    std::function<QString()> titleProvider;

    QPointer<QLineEdit> editor;
    QPersistentModelIndex editorIndex;
    // The editor whose text the record refused just now: it stays open.
    QPointer<QWidget> refusedEditor;
    bool keptEditor = false; // an editor was kept open instead of closing
    std::shared_ptr<int> alive = std::make_shared<int>(0); // for callbacks that may outlive us

    int fieldOf(int column) const { return model ? model->fieldOfColumn(column) : -1; }
    bool validColumn(int c) const { return c >= 0 && c < int(columns.size()); }
    bool focusable(int c) const { return validColumn(c) && columns[c].focusable; }
    bool headerFilterAllowed(int c) const
    {
        return validColumn(c) && headerFilterEnabled[size_t(c)];
    }
    bool hasValueFilter(int c) const
    {
        return validColumn(c) && valueFilters[size_t(c)].has_value();
    }
    bool isOpen() const { return dataSet && dataSet->isOpen(); }
    bool anySum() const;
    bool footerVisible() const;

    void build();
    void startPreparing();
    void prepareStep();
    void updateModelColumns();
    void applyColumnGeometry();
    bool applyGrouping();
    void connectDataSet();
    void aboutToReset();
    void afterReset();
    QObject *filterOwner() const;
    void scheduleFollowUp();
    void followUp();
    void syncFromDataSet();
    void viewCurrentChanged(const QModelIndex &current);
    void writeCell(const QModelIndex &index, const QString &text);
    void flushEditor();
    // The next focusable cell after index: in its row, else the first of the next row.
    QModelIndex nextCell(const QModelIndex &index) const;
    // Enter in a cell editor whose text was written: on to the next cell.
    void enterToNextCell();
    FilterSpec filterSpec(int skipValueColumn = -1) const;
    bool applyFilter();
    void filterEdited(int column, const QString &text);
    void chooseHeaderFilter(int column, const std::optional<QString> &value);
    void headerClicked(int column);
    bool sortNow(int column, Qt::SortOrder order);
    void updateSortIndicator();
    void computeFooter() const;
    void markFooterDirty();
    void relayoutStrips();
    void fitColumns();
    int visibleColumnAtLeft() const;
};
