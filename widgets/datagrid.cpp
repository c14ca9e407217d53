/*
 * Shows a ds::DataSet as an editable table with a filter row, value filters in the header, sorting
 * by header click and a summary footer. DataGrid owns a Private that builds the view, header,
 * delegate and footer and keeps the column list, filter boxes, sort state and a cache of cell
 * texts. setColumns describes the columns and setDataSet installs a DataSetModel and connects to
 * the data set's signals. Those signals clear or invalidate cached texts, mark the footer for
 * recounting and keep the selected row in step with the current record. The filter criteria become
 * one predicate installed on the data set, sorting is done by the data set on display texts, and
 * work after a reset is deferred to a single queued followUp.
 */
#include "widgets/datagrid.h"

#include "widgets/grid/celldelegate.h"
#include "widgets/grid/datagrid_p.h"
#include "widgets/grid/filterstrip.h"
#include "widgets/grid/footerbar.h"
#include "widgets/grid/gridview.h"
#include "widgets/grid/headerfilter.h"

#include "dataset/datasetmodel.h"
#include "dataset/formats.h"
#include "widgets/errorreport.h"
#include "widgets/gridprint.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <climits>
#include <optional>
#include <unordered_map>

// ---------------------------------------------------------------------------
// DataGrid::Private

bool DataGrid::Private::anySum() const
{
    // Lets rowChanged skip marking the footer dirty when no column sums, since a count does not
    // change when a row is edited.
    for (const GridColumn &c : columns)
        if (c.footer == GridColumn::Summary::Sum)
            return true;
    return false;
}

// An explicit setFooterVisible wins. Otherwise the footer shows as soon as any column has a
// summary.
bool DataGrid::Private::footerVisible() const
{
    if (footerShown)
        return *footerShown;
    for (const GridColumn &c : columns)
        if (c.footer != GridColumn::Summary::None)
            return true;
    return false;
}

void DataGrid::Private::build()
{
    auto *layout = new QVBoxLayout(q);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    view = new GridView(this, q);
    view->setObjectName(QStringLiteral("gridView"));
    header = new GridHeader(this, view);
    view->setHorizontalHeader(header);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(1);
    // Every row has the same fixed height, taken from rowHeight, which setRowHeight keeps in step.
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    // AnyKeyPressed lets typing on a cell start its editor with the key typed.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A light selection keeps coloured texts readable on the focused row.
    QPalette pal = view->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(0xc6, 0xdc, 0xf5));
        // The highlighted text keeps the ordinary text colour, so a cell coloured by
        // setCellTextColor still shows its colour on the selected row.
        pal.setColor(group, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
    }
    view->setPalette(pal);
    delegate = new CellDelegate(this, view);
    view->setItemDelegate(delegate);
    // The context menu of every list: print it, or write it to a PDF file.
    auto *printAction = new QAction(QStringLiteral("Yazdır..."), q);
    printAction->setObjectName(QStringLiteral("gridPrintAction"));
    // Both actions run inside guarded, the same wrapper the grid puts around data set calls that
    // can fail.
    QObject::connect(printAction, &QAction::triggered, q,
                     [this] { guarded(q, [&] { gridprint::print(*q, q); }); });
    auto *pdfAction = new QAction(QStringLiteral("PDF Olarak Kaydet..."), q);
    pdfAction->setObjectName(QStringLiteral("gridPdfAction"));
    QObject::connect(pdfAction, &QAction::triggered, q,
                     [this] { guarded(q, [&] { gridprint::savePdf(*q, q); }); });
    view->addAction(printAction);
    view->addAction(pdfAction);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(view, 1);

    footer = new FooterBar(this, q);
    footer->setObjectName(QStringLiteral("gridFooter"));
    layout->addWidget(footer);
    // Stays hidden until setColumns or setFooterVisible decides whether a footer is wanted.
    footer->setVisible(false);

    // A width the user drags is kept in the column, so applyColumnGeometry restores it later. A
    // size of 0, as a section gets when hidden, is ignored so a hidden column keeps its width.
    QObject::connect(header, &QHeaderView::sectionResized, q, [this](int c, int, int size) {
        if (validColumn(c) && size > 0)
            columns[c].width = size;
        relayoutStrips();
    });
    QObject::connect(header, &QHeaderView::sectionMoved, q, [this] { relayoutStrips(); });
    QObject::connect(header, &QHeaderView::sectionClicked, q, [this](int c) { headerClicked(c); });
}

// The filter boxes and the footer cells are laid out over the header sections, so both must follow
// any resize or move of a section.
void DataGrid::Private::relayoutStrips()
{
    if (header && view)
        header->relayoutStrip();
    if (footer)
        footer->update();
}

// Only in fill mode, and only once the header has one section per column. Fixed-width columns keep
// their widths and the others share what is left of the viewport in proportion to their fill
// weights. Example: a 500 px viewport, 100 px fixed and weights 100 and 300 give a share of 400;
// the first column gets 400·100/400 = 100 and the last takes the 300 that remain.
void DataGrid::Private::fitColumns()
{
    if (!fillWidth || !model || header->count() != int(columns.size()))
        return;
    int fixed = 0;
    qint64 weights = 0;
    int last = -1;
    for (int c = 0; c < int(columns.size()); ++c) {
        if (header->isSectionHidden(c))
            continue;
        if (columns[c].fixedWidth) {
            fixed += columns[c].width;
        } else {
            // Each weight counts as at least 1, so a zero width still earns a share and the
            // division below never divides by zero.
            weights += qMax(1, fillWeights[size_t(c)]);
            last = c;
        }
    }
    if (last < 0)
        return;
    // When the fixed columns alone pass the viewport width, nothing is left to share and each
    // flexible column drops to 1 px.
    int left = qMax(0, view->viewport()->width() - fixed);
    const int share = left;
    for (int c = 0; c < int(columns.size()); ++c) {
        if (header->isSectionHidden(c) || columns[c].fixedWidth)
            continue;
        // The last flexible column takes the remainder, so the truncation of the other shares
        // leaves no gap at the right.
        const int w = c == last ? left : int(share * qMax(1, fillWeights[size_t(c)]) / weights);
        header->resizeSection(c, qMax(1, w));
        left -= w;
    }
}

// The model treats a cell as editable only when its column is both editable and focusable.
void DataGrid::Private::updateModelColumns()
{
    if (!model)
        return;
    QList<ds::DataSetModel::Column> cols;
    for (const GridColumn &c : columns)
        cols.append({c.field, c.caption, c.alignment, c.editable && c.focusable});
    model->setColumns(cols);
}

// Each section is unhidden before it is resized, so that the stored width takes effect. It is then
// moved back to its logical position. Because columns go from left to right, positions 0..c-1 are
// already in place when column c moves.
void DataGrid::Private::applyColumnGeometry()
{
    if (!model || header->count() != int(columns.size()))
        return;
    for (int c = 0; c < int(columns.size()); ++c) {
        header->setSectionHidden(c, false);
        header->resizeSection(c, columns[c].width);
        if (!columns[c].visible)
            header->setSectionHidden(c, true);
        const int v = header->visualIndex(c);
        if (v != c)
            header->moveSection(v, c);
    }
    relayoutStrips();
}

// Marks the data set fields of grouped columns as grouped, touching only those not grouped yet.
// When anything changes, the cached texts are dropped because the display texts change with
// grouping. Returns whether anything changed.
bool DataGrid::Private::applyGrouping()
{
    if (!dataSet)
        return false;
    bool changed = false;
    for (int c = 0; c < int(columns.size()); ++c) {
        const int f = fieldOf(c);
        if (columns[c].grouped && f >= 0 && !dataSet->field(f).grouped) {
            dataSet->setGrouped(dataSet->field(f).name, true);
            changed = true;
        }
    }
    if (changed)
        cache->clear();
    return changed;
}

// Every connection is kept so that setDataSet and the destructor can undo them.
void DataGrid::Private::connectDataSet()
{
    ds::DataSet *s = dataSet;
    connections << QObject::connect(s, &ds::DataSet::aboutToReset, q, [this] { aboutToReset(); });
    connections << QObject::connect(s, &ds::DataSet::reset, q, [this] { afterReset(); });
    // The cache is keyed by source row, so a removed row's entry is erased before its position
    // stops meaning that row.
    connections << QObject::connect(s, &ds::DataSet::rowAboutToBeRemoved, q, [this](int row) {
        if (dataSet && row >= 0 && row < dataSet->recordCount())
            cache->erase(dataSet->sourceRow(row));
    });
    connections << QObject::connect(s, &ds::DataSet::rowRemoved, q, [this] { markFooterDirty(); });
    connections << QObject::connect(s, &ds::DataSet::rowInserted, q, [this] { markFooterDirty(); });
    connections << QObject::connect(s, &ds::DataSet::rowChanged, q, [this](int row) {
        if (dataSet && row >= 0 && row < dataSet->recordCount())
            cache->invalidate(dataSet->sourceRow(row));
        if (anySum())
            markFooterDirty();
    });
    connections << QObject::connect(s, &ds::DataSet::currentChanged, q, [this](int row) {
        syncFromDataSet();
        emit q->focusedRowChanged(row);
    });
    // The data set may ask the grid for the text of an open editor. The weak pointer makes the
    // request do nothing once the grid's Private is gone.
    s->addEditorFlush(q, [this, alive = std::weak_ptr<int>(alive)] {
        if (alive.lock())
            flushEditor();
    });
}

// While applyFilter or sortNow run, keepCache is set: the reset those cause reorders the rows but
// leaves each source row's texts as they were.
void DataGrid::Private::aboutToReset()
{
    if (!keepCache)
        cache->clear();
}

// The data set carries the grid that last installed its filter, so several grids sharing one data
// set can tell whose criteria are in force.
QObject *DataGrid::Private::filterOwner() const
{
    return dataSet ? dataSet->property(FilterOwnerProperty).value<QObject *>() : nullptr;
}

void DataGrid::Private::afterReset()
{
    // A re-opened data set has its fields anew: grouping is set again, and a
    // filter of ours that ran over ungrouped texts runs again. A data set that
    // several grids share (the report query) re-opened for the grid on show
    // takes that grid's criteria, not those of the grid that filtered it last.
    const bool regrouped = applyGrouping();
    QObject *owner = filterOwner();
    if ((regrouped && owner == q && !filterSpec().empty()) ||
        (owner && owner != q && q->isVisible())) {
        refilterPending = true;
        scheduleFollowUp();
    }
    // A sort asked for before the data set had rows runs once it has them.
    if (sortPending && isOpen())
        scheduleFollowUp();
    updateSortIndicator();
    markFooterDirty();
    if (prepareTexts)
        startPreparing();
}

// Restarts the idle scan from the first column and row and remembers the cache generation, so the
// scan can tell later when the rows have changed under it.
void DataGrid::Private::startPreparing()
{
    if (!prepareTimer) {
        prepareTimer = new QTimer(q);
        prepareTimer->setSingleShot(true);
        prepareTimer->setInterval(0);
        QObject::connect(prepareTimer, &QTimer::timeout, q, [this] { prepareStep(); });
    }
    prepareColumn = 0;
    prepareRow = 0;
    prepareGeneration = cache->generation();
    prepareTimer->start(0);
}

// A few milliseconds at a time, so that the program stays responsive: the
// folded texts of the shown columns, the ones the filter row runs over.
void DataGrid::Private::prepareStep()
{
    // A cache that is no longer live belongs to a grid being destroyed, so the scan stops.
    if (!prepareTexts || !isOpen() || !cache->live)
        return;
    if (cache->generation() != prepareGeneration) { // the rows changed: from the start
        prepareColumn = 0;
        prepareRow = 0;
        prepareGeneration = cache->generation();
    }
    QElapsedTimer slice;
    slice.start();
    const ds::DataSet &s = *dataSet;
    const int rows = s.sourceRowCount();
    for (; prepareColumn < int(columns.size()); ++prepareColumn, prepareRow = 0) {
        const int f = fieldOf(prepareColumn);
        // Skipped: columns without a field, masked or hidden columns, and binary blobs, none of
        // which the filter row reads.
        if (f < 0 || columns[prepareColumn].masked || header->isSectionHidden(prepareColumn) ||
            s.field(f).kind == fb::Kind::BinaryBlob)
            continue;
        while (prepareRow < rows) {
            cache->foldedIndex(s, f, prepareRow++);
            // The count and the clock are checked only once every 1024 rows, to keep the loop
            // cheap.
            if (prepareRow % 1024)
                continue;
            if (cache->foldedTextCount(f) > TextCache::MaxSeenTexts)
                break; // values that hardly repeat: worked out when typed for
            // After 8 ms the step yields and schedules itself again. prepareColumn and prepareRow
            // keep the place where it stopped.
            if (slice.elapsed() >= 8) {
                prepareTimer->start(0);
                return;
            }
        }
    }
}

// Any number of requests before the event loop runs lead to one followUp.
void DataGrid::Private::scheduleFollowUp()
{
    if (followUpScheduled)
        return;
    followUpScheduled = true;
    QTimer::singleShot(0, q, [this] { followUp(); });
}

void DataGrid::Private::followUp()
{
    followUpScheduled = false;
    if (!isOpen())
        return;
    // The filter is applied before the sort, so the sort works on the rows that remain.
    if (refilterPending) {
        refilterPending = false;
        applyFilter();
    }
    if (sortPending && fieldOf(sortColumn) >= 0) {
        sortPending = false;
        sortNow(sortColumn, sortOrder);
    }
}

// syncing stops viewCurrentChanged from treating this selection change as a user move and sending
// it back to the data set. The view keeps its current column, or takes the leftmost visible one
// when it has none.
void DataGrid::Private::syncFromDataSet()
{
    QItemSelectionModel *sel = view->selectionModel();
    if (!sel || !model)
        return;
    const int row = dataSet ? dataSet->currentIndex() : -1;
    syncing = true;
    if (row < 0 || row >= model->rowCount()) {
        sel->clear();
    } else {
        const QModelIndex cur = view->currentIndex();
        const int column = cur.isValid() ? cur.column() : visibleColumnAtLeft();
        const QModelIndex to = model->index(row, qMax(0, column));
        if (to != cur || !sel->isRowSelected(row))
            sel->setCurrentIndex(to,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    syncing = false;
}

// Looks in shown order, not logical order. When every column is hidden it returns 0.
int DataGrid::Private::visibleColumnAtLeft() const
{
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c))
            return c;
    }
    return 0;
}

// A row the user selects in the view becomes the data set's current record. Moves made by
// syncFromDataSet, and the row already current, are ignored.
void DataGrid::Private::viewCurrentChanged(const QModelIndex &current)
{
    if (syncing || !isOpen() || !current.isValid() || current.row() == dataSet->currentIndex())
        return;
    const int row = current.row();
    const bool moved = guarded(q, [&] { dataSet->setCurrentIndex(row); });
    if (!moved || dataSet->currentIndex() != row) {
        // The record stays where it was: so does the focus. The mouse press
        // that started this selects the clicked row after us, hence the second
        // pass once it is over.
        syncFromDataSet();
        QTimer::singleShot(0, q, [this] { syncFromDataSet(); });
    }
}

// Writes only into the current record, and only when the text differs from what the cell already
// shows, so closing an editor left unchanged sets no field.
void DataGrid::Private::writeCell(const QModelIndex &index, const QString &text)
{
    if (!dataSet || !index.isValid() || index.row() != dataSet->currentIndex())
        return;
    const int field = fieldOf(index.column());
    if (field < 0 || text == dataSet->displayText(index.row(), field))
        return;
    dataSet->setFieldText(field, text);
}

void DataGrid::Private::flushEditor()
{
    if (editor && editorIndex.isValid())
        writeCell(editorIndex, editorText(editor));
}

// Looks for the next visible, focusable cell in shown order on the same row, then from the left of
// the next row. At the last cell of the last row it returns an invalid index.
QModelIndex DataGrid::Private::nextCell(const QModelIndex &index) const
{
    if (!model || !index.isValid())
        return {};
    auto firstFrom = [&](int row, int fromVisual) {
        for (int v = fromVisual; v < header->count(); ++v) {
            const int c = header->logicalIndex(v);
            if (!header->isSectionHidden(c) && focusable(c))
                return model->index(row, c);
        }
        return QModelIndex();
    };
    QModelIndex next = firstFrom(index.row(), header->visualIndex(index.column()) + 1);
    if (!next.isValid() && index.row() + 1 < model->rowCount())
        next = firstFrom(index.row() + 1, 0);
    return next;
}

void DataGrid::Private::enterToNextCell()
{
    const QModelIndex next = nextCell(editorIndex);
    if (!next.isValid())
        return; // the last cell: the editor stays open
    if (editor)
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    view->setFocus(Qt::OtherFocusReason);
    view->setCurrentIndex(next);
    // The same cell again (the row could not be left): its editor opens anew.
    view->openEditorIfFocused(view->currentIndex());
}

// Folded filter texts give contains rules and header values give equals rules. skipValueColumn
// leaves out that column's own value, so its header list offers every value the other criteria
// still allow.
FilterSpec DataGrid::Private::filterSpec(int skipValueColumn) const
{
    FilterSpec rules;
    for (int c = 0; c < int(columns.size()); ++c) {
        const int f = fieldOf(c);
        if (f < 0)
            continue;
        const QString &name = dataSet->field(f).name;
        if (!filterTexts.value(c).isEmpty())
            rules.contains.push_back({f, name, ds::formats::fold(filterTexts[c])});
        if (c != skipValueColumn && valueFilters[size_t(c)])
            rules.equals.push_back({f, name, *valueFilters[size_t(c)]});
    }
    return rules;
}

// The predicate holds its own copy of the rules and a shared pointer to the cache, plus a fresh
// memo for each filter. An empty rule set removes any filter instead.
bool DataGrid::Private::applyFilter()
{
    bool ok = true;
    if (dataSet) {
        const FilterSpec rules = filterSpec();
        keepCache = true;
        ok = guarded(q, [&] {
            if (rules.empty()) {
                if (dataSet->isFiltered())
                    dataSet->setFilter(nullptr);
            } else {
                auto memo = std::make_shared<FilterMemo>();
                dataSet->setFilter([cache = cache, rules, memo](const ds::DataSet &s, int src) {
                    return passes(*cache, s, src, rules, *memo);
                });
            }
        });
        keepCache = false;
    }
    if (ok) {
        appliedTexts = filterTexts;
        appliedValues = valueFilters;
        if (dataSet)
            dataSet->setProperty(FilterOwnerProperty, QVariant::fromValue<QObject *>(q));
    } else {
        // The data set kept its rows (a pending record did not post): so do the boxes.
        filterTexts = appliedTexts;
        valueFilters = appliedValues;
        header->strip()->showTexts(filterTexts);
    }
    header->viewport()->update();
    markFooterDirty();
    return ok;
}

void DataGrid::Private::filterEdited(int column, const QString &text)
{
    // Text that is unchanged does nothing, so echoing it back into the box does not filter again.
    if (!validColumn(column) || filterTexts[column] == text)
        return;
    filterTexts[column] = text;
    applyFilter();
    // While the user types, the idle preparation waits, so that the rows
    // show at once.
    if (prepareTimer && prepareTimer->isActive())
        prepareTimer->start(200);
}

void DataGrid::Private::chooseHeaderFilter(int column, const std::optional<QString> &value)
{
    if (!validColumn(column) || valueFilters[size_t(column)] == value)
        return;
    valueFilters[size_t(column)] = value;
    applyFilter();
}

// A click on the column already sorted ascending sorts it descending. Any other click sorts
// ascending.
void DataGrid::Private::headerClicked(int column)
{
    if (!validColumn(column))
        return;
    const Qt::SortOrder order = (sortColumn == column && sortOrder == Qt::AscendingOrder)
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    q->sortByColumn(column, order);
}

bool DataGrid::Private::sortNow(int column, Qt::SortOrder order)
{
    // A column of -1 passes field -1, which clearSort uses to drop the data set's sort.
    const int field = column >= 0 ? fieldOf(column) : -1;
    keepCache = true;
    const bool ok = guarded(q, [&] { dataSet->sortByDisplayText(field, order); });
    keepCache = false;
    updateSortIndicator();
    return ok;
}

// Unless a sort is pending, the indicator follows the data set's actual sort field. The remembered
// column is preferred when several columns show that field, and sortColumn becomes -1 when the
// data set is unsorted.
void DataGrid::Private::updateSortIndicator()
{
    if (!sortPending) {
        const int field = dataSet ? dataSet->sortField() : -1;
        int found = -1;
        if (field >= 0) {
            if (fieldOf(sortColumn) == field)
                found = sortColumn;
            for (int c = 0; found < 0 && c < int(columns.size()); ++c)
                if (fieldOf(c) == field)
                    found = c;
        }
        sortColumn = found;
        if (found >= 0)
            sortOrder = dataSet->sortOrder();
    }
    header->setSortIndicator(sortColumn, sortOrder);
}

// Recomputes only when marked dirty. Count shows the rows that pass the filter. All sums come from
// a single dataSet->sums call, and zero rows give 0 for each sum without asking the data set.
void DataGrid::Private::computeFooter() const
{
    if (!footerDirty)
        return;
    footerTexts = QStringList();
    for (int c = 0; c < int(columns.size()); ++c)
        footerTexts.append(QString());
    const int rows = isOpen() ? dataSet->recordCount() : 0;
    std::vector<std::pair<int, int>> sums; // column, field
    for (int c = 0; c < int(columns.size()); ++c) {
        switch (columns[c].footer) {
        case GridColumn::Summary::Count:
            footerTexts[c] = ds::formats::countFooter(rows);
            break;
        case GridColumn::Summary::Sum:
            sums.emplace_back(c, fieldOf(c));
            break;
        case GridColumn::Summary::None:
            break;
        }
    }
    if (!sums.empty()) {
        std::vector<int> fields;
        for (const auto &[column, field] : sums)
            fields.push_back(field);
        const std::vector<double> totals =
            rows > 0 ? dataSet->sums(fields) : std::vector<double>(fields.size(), 0.0);
        for (size_t i = 0; i < sums.size(); ++i)
            footerTexts[sums[i].first] = ds::formats::sumFooter(totals[i]);
    }
    footerDirty = false;
}

// The footer is repainted at once only while it is visible; otherwise its texts wait until
// footerText or a paint asks for them.
void DataGrid::Private::markFooterDirty()
{
    footerDirty = true;
    if (footer && footer->isVisible())
        footer->update();
}

// ---------------------------------------------------------------------------
// DataGrid

DataGrid::DataGrid(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>())
{
    // The back pointer must be set before build, whose parts reach the grid through it.
    d->q = this;
    d->build();
}

DataGrid::DataGrid(ds::DataSet *dataSet, QWidget *parent) : DataGrid(parent)
{
    setDataSet(dataSet);
}

DataGrid::~DataGrid()
{
    // The table goes first and an editor left open is dropped, not written: removing the
    // delegate's event filter stops the editor's closing from reaching the delegate.
    for (const auto &c : d->connections)
        disconnect(c);
    // The table goes first, while its parts can still reach us; an editor
    // left open is dropped, not written.
    if (d->editor)
        d->editor->removeEventFilter(d->delegate);
    delete d->view;
    d->view = nullptr;
    d->header = nullptr;
    d->delegate = nullptr;
    // A filter of ours may stay on the data set; it must not rely on a cache
    // that nobody keeps up to date any more.
    if (d->filterOwner() == this)
        d->dataSet->setProperty(FilterOwnerProperty, QVariant());
    // Also stops any idle preparation step still queued.
    d->cache->live = false;
    d->cache->clear();
}

void DataGrid::setDataSet(ds::DataSet *dataSet)
{
    for (const auto &c : d->connections)
        disconnect(c);
    d->connections.clear();
    // Texts cached for the old data set must not serve the new one.
    d->cache->clear();
    d->dataSet = dataSet;
    ds::DataSetModel *old = d->model;
    QItemSelectionModel *oldSelection = d->view->selectionModel();
    d->model = dataSet ? new ds::DataSetModel(dataSet, this) : nullptr;
    d->updateModelColumns();
    d->view->setModel(d->model);
    // The old model and its selection model are deleted only after the view has moved to the new
    // ones.
    delete oldSelection;
    delete old;
    // With no data set the grid stays empty and connected to nothing.
    if (!dataSet)
        return;
    d->applyColumnGeometry();
    d->fitColumns();
    d->connectDataSet();
    d->applyGrouping();
    d->updateSortIndicator();
    d->syncFromDataSet();
    d->markFooterDirty();
}

ds::DataSet *DataGrid::dataSet() const
{
    return d->dataSet;
}

QTableView *DataGrid::view() const
{
    return d->view;
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    d->columns = columns;
    // The given widths were made for a narrower font: a column is widened as
    // little as needed for its whole caption.
    const QFontMetrics metrics(d->header->font());
    const int padding = 2 * d->header->style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
    // Example: a caption needing 86 px with padding widens a 60 px column to 86, while a 120 px
    // column stays 120.
    for (GridColumn &c : d->columns)
        if (!c.caption.isEmpty())
            c.width = qMax(c.width, metrics.horizontalAdvance(c.caption) + padding);
    const size_t n = size_t(columns.size());
    d->filterTexts = QStringList();
    for (size_t i = 0; i < n; ++i)
        d->filterTexts.append(QString());
    d->appliedTexts = d->filterTexts;
    // Every filter criterion and any pending sort are reset, since they refer to the old column
    // positions.
    d->valueFilters.assign(n, std::nullopt);
    d->appliedValues = d->valueFilters;
    d->headerFilterEnabled.assign(n, 1);
    d->sortPending = false;
    for (size_t i = 0; i < n; ++i)
        d->headerFilterEnabled[i] = !columns[qsizetype(i)].masked;
    d->fillWeights.clear();
    // Fill weights come from the widths as given, before the caption widening above.
    for (const GridColumn &c : columns)
        d->fillWeights.push_back(c.width);
    d->updateModelColumns();
    d->applyColumnGeometry();
    d->fitColumns();
    d->header->strip()->rebuild();
    d->applyGrouping();
    d->updateSortIndicator();
    d->footer->setVisible(d->footerVisible());
    d->markFooterDirty();
    d->syncFromDataSet();
}

int DataGrid::columnCount() const
{
    return int(d->columns.size());
}

// Visibility is read from the header, so a column hidden through the header counts as hidden.
GridColumn DataGrid::column(int i) const
{
    GridColumn c = d->columns.value(i);
    if (d->validColumn(i) && i < d->header->count())
        c.visible = !d->header->isSectionHidden(i);
    return c;
}

int DataGrid::columnIndex(const QString &name) const
{
    for (int i = 0; i < int(d->columns.size()); ++i)
        if (d->columns[i].name == name)
            return i;
    return -1;
}

void DataGrid::setColumnVisible(int i, bool visible)
{
    if (!d->validColumn(i))
        return;
    // A hidden column keeps no criteria: rows would vanish for no reason the user can see.
    if (!visible && (!d->filterTexts[i].isEmpty() || d->valueFilters[size_t(i)])) {
        d->filterTexts[i].clear();
        d->valueFilters[size_t(i)].reset();
        d->header->strip()->showTexts(d->filterTexts);
        d->applyFilter();
    }
    d->columns[i].visible = visible;
    if (i < d->header->count())
        d->header->setSectionHidden(i, !visible);
    d->fitColumns();
    d->relayoutStrips();
}

bool DataGrid::isColumnVisible(int i) const
{
    return column(i).visible;
}

void DataGrid::setColumnWidth(int i, int width)
{
    if (!d->validColumn(i) || width <= 0)
        return;
    d->columns[i].width = width;
    if (i < d->header->count())
        d->header->resizeSection(i, width);
}

int DataGrid::columnWidth(int i) const
{
    return d->validColumn(i) ? d->columns[i].width : 0;
}

// Logical column indices in the order they are shown.
QList<int> DataGrid::visualOrder() const
{
    QList<int> order;
    for (int v = 0; v < d->header->count(); ++v)
        order.append(d->header->logicalIndex(v));
    return order;
}

// Out-of-range and repeated indices are skipped, and unlisted columns follow the listed ones in
// their old order. Example: {2, 0} over columns 0, 1, 2 gives 2, 0, 1.
void DataGrid::setVisualOrder(const QList<int> &columns)
{
    int to = 0;
    QSet<int> done;
    for (int c : columns) {
        if (c < 0 || c >= d->header->count() || done.contains(c))
            continue;
        done.insert(c);
        const int from = d->header->visualIndex(c);
        if (from != to)
            d->header->moveSection(from, to);
        ++to;
    }
    d->relayoutStrips();
}

void DataGrid::setColumnsFillWidth(bool fill)
{
    d->fillWidth = fill;
    // In fill mode sections cannot be dragged, because fitColumns sets every flexible width.
    d->header->setSectionResizeMode(fill ? QHeaderView::Fixed : QHeaderView::Interactive);
    d->fitColumns();
}

bool DataGrid::columnsFillWidth() const
{
    return d->fillWidth;
}

void DataGrid::setEnterMovesToNextCell(bool on)
{
    d->enterNextCell = on;
}

bool DataGrid::enterMovesToNextCell() const
{
    return d->enterNextCell;
}

void DataGrid::setRowHeight(int height)
{
    // Heights below 1 are raised to 1.
    d->rowHeight = qMax(1, height);
    d->view->verticalHeader()->setDefaultSectionSize(d->rowHeight);
    d->footer->updateGeometry();
    d->header->heightsChanged();
}

int DataGrid::rowHeight() const
{
    return d->rowHeight;
}

void DataGrid::setHeaderHeight(int height)
{
    d->headerHeight = qMax(1, height);
    d->header->heightsChanged();
}

int DataGrid::headerHeight() const
{
    return d->headerHeight;
}

void DataGrid::setCellTextColor(std::function<QColor(int, int)> color)
{
    d->textColor = std::move(color);
    d->view->viewport()->update();
}

int DataGrid::focusedRow() const
{
    return d->dataSet ? d->dataSet->currentIndex() : -1;
}

void DataGrid::focusCell(int row, int column)
{
    if (!d->model || row < 0 || row >= d->model->rowCount() || !d->validColumn(column))
        return;
    d->view->setFocus(Qt::OtherFocusReason);
    const QModelIndex index = d->model->index(row, column);
    if (d->view->currentIndex() != index)
        d->view->setCurrentIndex(index);
    // Opens the cell's editor when the view has focus. When the row could not be left, it opens on
    // the cell that stayed current.
    d->view->openEditorIfFocused(d->view->currentIndex());
}

void DataGrid::setFilterRowVisible(bool visible)
{
    d->filterRowVisible = visible;
    d->header->heightsChanged();
}

bool DataGrid::isFilterRowVisible() const
{
    return d->filterRowVisible;
}

void DataGrid::setFilterText(int column, const QString &text)
{
    if (!d->validColumn(column))
        return;
    // The box shows the text as well, so setting a filter in code looks the same as typing it.
    if (QLineEdit *e = d->header->strip()->edit(column))
        e->setText(text);
    d->filterEdited(column, text);
}

QString DataGrid::filterText(int column) const
{
    return d->filterTexts.value(column);
}

void DataGrid::setHeaderFilterEnabled(int column, bool enabled)
{
    if (!d->validColumn(column))
        return;
    d->headerFilterEnabled[size_t(column)] = enabled;
    if (!enabled && d->valueFilters[size_t(column)])
        clearHeaderFilter(column);
    d->header->viewport()->update();
}

bool DataGrid::isHeaderFilterEnabled(int column) const
{
    return d->headerFilterAllowed(column);
}

// Gives the distinct display texts of the rows that pass the other columns' criteria, sorted by
// the locale's collation. When any such row is empty, "" is put first.
QStringList DataGrid::headerFilterValues(int column) const
{
    const int field = d->fieldOf(column);
    if (!d->isOpen() || field < 0)
        return {};
    const FilterSpec rules = d->filterSpec(column);
    TextCache &cache = *d->cache;
    const ds::DataSet &s = *d->dataSet;
    QSet<QString> seen;
    QStringList values;
    bool empty = false;
    FilterMemo memo;
    for (int src = 0; src < s.sourceRowCount(); ++src) {
        if (!passes(cache, s, src, rules, memo))
            continue;
        const QString &t = cache.text(s, field, src);
        if (t.isEmpty())
            empty = true;
        else if (!seen.contains(t)) {
            seen.insert(t);
            values.append(t);
        }
    }
    QCollator collator(ds::formats::locale());
    std::sort(values.begin(), values.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    if (empty)
        values.prepend(QString(""));
    return values;
}

void DataGrid::setHeaderFilter(int column, const QString &value)
{
    // A null value is stored as the empty string, the value that headerFilterValues offers for
    // empty cells.
    d->chooseHeaderFilter(column, value.isNull() ? QString("") : value);
}

void DataGrid::clearHeaderFilter(int column)
{
    d->chooseHeaderFilter(column, std::nullopt);
}

bool DataGrid::hasHeaderFilter(int column) const
{
    return d->hasValueFilter(column);
}

QString DataGrid::headerFilter(int column) const
{
    return d->hasValueFilter(column) ? *d->valueFilters[size_t(column)] : QString();
}

void DataGrid::clearFilter()
{
    for (QString &t : d->filterTexts)
        t.clear();
    std::fill(d->valueFilters.begin(), d->valueFilters.end(), std::nullopt);
    d->header->strip()->showTexts(d->filterTexts);
    d->applyFilter();
}

void DataGrid::setFilterTextsPrepared(bool on)
{
    d->prepareTexts = on;
    if (on && d->isOpen())
        d->startPreparing();
}

bool DataGrid::applyFilter()
{
    return d->applyFilter();
}

void DataGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown over a data set that another grid filtered: our criteria count now.
    QObject *owner = d->filterOwner();
    if (owner && owner != this)
        d->applyFilter();
}

// When the data set has no rows yet or the column has no field, the sort is remembered and run
// later by followUp. A sort the data set refuses restores the previous column and order.
void DataGrid::sortByColumn(int column, Qt::SortOrder order)
{
    if (!d->validColumn(column))
        return;
    const int oldColumn = d->sortColumn;
    const Qt::SortOrder oldOrder = d->sortOrder;
    d->sortColumn = column;
    d->sortOrder = order;
    if (!d->isOpen() || d->fieldOf(column) < 0) {
        d->sortPending = true; // sorted once the data set has its rows
        d->updateSortIndicator();
        return;
    }
    d->sortPending = false;
    if (!d->sortNow(column, order)) {
        d->sortColumn = oldColumn;
        d->sortOrder = oldOrder;
        d->updateSortIndicator();
    }
}

void DataGrid::clearSort()
{
    d->sortPending = false;
    d->sortColumn = -1;
    // Only asks the data set to unsort when it is open and sorted.
    if (d->isOpen() && d->dataSet->sortField() >= 0)
        d->sortNow(-1, Qt::AscendingOrder);
    d->updateSortIndicator();
}

int DataGrid::sortColumn() const
{
    return d->sortColumn;
}

Qt::SortOrder DataGrid::sortOrder() const
{
    return d->sortOrder;
}

void DataGrid::setFooterVisible(bool visible)
{
    // From here on the explicit choice overrides what the columns' summaries would decide.
    d->footerShown = visible;
    d->footer->setVisible(visible);
    d->markFooterDirty();
}

bool DataGrid::isFooterVisible() const
{
    return d->footerVisible();
}

QString DataGrid::footerText(int column) const
{
    // The footer texts are computed lazily, on first need after a change.
    d->computeFooter();
    return d->footerTexts.value(column);
}

namespace {
// A single provider for the whole program, shared by every grid.
std::function<QString(const DataGrid &)> &defaultTitleProvider()
{
    static std::function<QString(const DataGrid &)> f;
    return f;
}
} // namespace

void DataGrid::setTitleProvider(std::function<QString()> title)
{
    d->titleProvider = std::move(title);
}

void DataGrid::setDefaultTitleProvider(std::function<QString(const DataGrid &)> title)
{
    defaultTitleProvider() = std::move(title);
}

QString DataGrid::ownTitle() const
{
    return d->titleProvider ? d->titleProvider() : QString();
}

// The program-wide provider wins. Then the grid's own title, and the window's title when that is
// empty.
QString DataGrid::printTitle() const
{
    if (const auto &f = defaultTitleProvider())
        return f(*this);
    const QString own = ownTitle();
    return own.isEmpty() ? window()->windowTitle() : own;
}
