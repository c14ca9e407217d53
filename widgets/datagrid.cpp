#include "widgets/datagrid.h"

#include "settings/inifile.h"
#include "dataset/datasetmodel.h"
#include "dataset/formats.h"
#include "widgets/errorreport.h"

#include <QApplication>
#include <QCollator>
#include <QFileInfo>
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
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <climits>
#include <optional>
#include <unordered_map>

// The grid's parts live in a namespace of their own (not an anonymous one):
// DataGrid::Private holds them.
namespace gridimpl {

const QString FilterHint = QStringLiteral("Arama ve filtreleme için buraya tıklayın.");
const QString AllValuesText = QStringLiteral("(Tümü)");
const QString EmptyValueText = QStringLiteral("(Boş)");

// The grid whose criteria the data set's filter holds (data sets can be shared).
constexpr char FilterOwnerProperty[] = "dataGridFilterOwner";

const QString ViewSection = QStringLiteral("View");
const QString ColumnSectionPrefix = QStringLiteral("Column.");
const QString LayoutVersion = QStringLiteral("1");

constexpr int DropDownWidth = 16;

// Displayed texts of the data set's rows, by source row, worked out once and
// kept until the rows change: the filter runs over them on every keystroke.
class TextCache
{
public:
    // Cleared when the grid is gone: the filter it left on the data set then
    // works the texts out each time instead of trusting a cache nobody keeps.
    bool live = true;

    const QString &text(const ds::DataSet &d, int field, int src)
    {
        return get(m_text, d, field, src, false);
    }
    const QString &folded(const ds::DataSet &d, int field, int src)
    {
        return get(m_folded, d, field, src, true);
    }
    void clear()
    {
        m_text.clear();
        m_folded.clear();
    }
    void invalidate(int src)
    {
        for (Map *m : {&m_text, &m_folded})
            for (auto &[field, slot] : *m)
                if (src >= 0 && size_t(src) < slot.ok.size())
                    slot.ok[size_t(src)] = 0;
    }
    void erase(int src)
    {
        for (Map *m : {&m_text, &m_folded})
            for (auto &[field, slot] : *m)
                if (src >= 0 && size_t(src) < slot.ok.size()) {
                    slot.values.erase(slot.values.begin() + src);
                    slot.ok.erase(slot.ok.begin() + src);
                }
    }

private:
    struct Slot
    {
        std::vector<QString> values;
        std::vector<char> ok;
    };
    using Map = std::unordered_map<int, Slot>;

    const QString &get(Map &m, const ds::DataSet &d, int field, int src, bool fold)
    {
        if (!live) {
            m_scratch = d.sourceDisplayText(src, field);
            if (fold)
                m_scratch = ds::formats::fold(m_scratch);
            return m_scratch;
        }
        Slot &s = m[field];
        const size_t n = size_t(d.sourceRowCount());
        if (s.ok.size() > n) { // rows went away behind our back
            s.values.clear();
            s.ok.clear();
        }
        if (s.ok.size() < n) {
            s.values.resize(n);
            s.ok.resize(n, 0);
        }
        if (!s.ok[size_t(src)]) {
            QString t = d.sourceDisplayText(src, field);
            s.values[size_t(src)] = fold ? ds::formats::fold(t) : std::move(t);
            s.ok[size_t(src)] = 1;
        }
        return s.values[size_t(src)];
    }

    Map m_text, m_folded;
    QString m_scratch;
};

// The criteria of a grid: folded needles the folded text must contain, and
// texts the displayed text must equal; all must hold. Each names its field,
// so that a criterion left on a data set that has since been re-opened with
// other fields lets every row through instead of filtering a stranger.
struct Criterion
{
    int field;
    QString fieldName;
    QString text;
};

struct FilterSpec
{
    std::vector<Criterion> contains;
    std::vector<Criterion> equals;
    bool empty() const { return contains.empty() && equals.empty(); }
};

inline bool stale(const ds::DataSet &d, const Criterion &c)
{
    return c.field >= d.fieldCount() || d.field(c.field).name != c.fieldName;
}

bool passes(TextCache &cache, const ds::DataSet &d, int src, const FilterSpec &rules)
{
    for (const Criterion &c : rules.equals)
        if (!stale(d, c) && cache.text(d, c.field, src) != c.text)
            return false;
    for (const Criterion &c : rules.contains)
        if (!stale(d, c) && !cache.folded(d, c.field, src).contains(c.text))
            return false;
    return true;
}

QString alignmentName(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("Right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("Center");
    return QStringLiteral("Left");
}

std::optional<Qt::Alignment> alignmentFromName(const QString &name)
{
    if (name.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        return Qt::AlignLeft;
    if (name.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        return Qt::AlignRight;
    if (name.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0)
        return Qt::AlignHCenter;
    return std::nullopt;
}

// Text of a date or time editor: its mask's separators alone mean "empty".
QString editorText(const QLineEdit *e)
{
    const QString t = e->text();
    if (e->inputMask().isEmpty())
        return t;
    for (const QChar c : t)
        if (c.isLetterOrNumber())
            return t;
    return QString();
}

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
    bool syncing = false;   // the selection is being set from the data set
    bool followUpScheduled = false;
    bool refilterPending = false;

    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    bool sortPending = false; // chosen while the data set could not sort yet

    std::function<QColor(int, int)> textColor;
    int rowHeight = DefaultRowHeight;
    int headerHeight = DefaultHeaderHeight;
    bool filterRowVisible = true;
    std::optional<bool> footerShown; // unset: shown when a column has a summary
    mutable bool footerDirty = true;
    mutable QStringList footerTexts;

    QPointer<QLineEdit> editor;
    QPersistentModelIndex editorIndex;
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
    int visibleColumnAtLeft() const;
};

namespace gridimpl {

// ---------------------------------------------------------------------------
// The table

class GridView : public QTableView
{
public:
    GridView(DataGrid::Private *d, QWidget *parent) : QTableView(parent), d(d) {}

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex current = currentIndex();
        QHeaderView *h = horizontalHeader();
        auto focusableInDirection = [&](int fromVisual, int step) {
            for (int v = fromVisual; v >= 0 && v < h->count(); v += step) {
                const int c = h->logicalIndex(v);
                if (!h->isSectionHidden(c) && d->focusable(c))
                    return model()->index(current.row(), c);
            }
            return QModelIndex();
        };
        if (current.isValid()) {
            const int v = h->visualIndex(current.column());
            QModelIndex to;
            switch (action) {
            case MoveLeft:
            case MovePrevious:
                to = focusableInDirection(v - 1, -1);
                return to.isValid() ? to : current;
            case MoveRight:
            case MoveNext:
                to = focusableInDirection(v + 1, 1);
                return to.isValid() ? to : current;
            case MoveHome:
            case MoveEnd:
                if (modifiers & Qt::ControlModifier)
                    break;
                to = action == MoveHome ? focusableInDirection(0, 1)
                                        : focusableInDirection(h->count() - 1, -1);
                return to.isValid() ? to : current;
            default:
                break;
            }
        }
        QModelIndex next = QTableView::moveCursor(action, modifiers);
        // Up, down and paging keep the column the user is in.
        if (next.isValid() && current.isValid() && next.column() != current.column())
            next = model()->index(next.row(), current.column());
        return next;
    }

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *) const override
    {
        // One whole row is always selected: no toggling it off, no ranges.
        return index.isValid() ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                               : QItemSelectionModel::NoUpdate;
    }

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QTableView::currentChanged(current, previous); // hands over a cell being edited
        d->viewCurrentChanged(current);
        openEditorIfFocused(current);
    }

    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (editor == d->editor) {
            d->editor = nullptr;
            d->editorIndex = QPersistentModelIndex();
        }
        QTableView::closeEditor(editor, hint);
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        if (dx)
            d->relayoutStrips();
    }

    void updateGeometries() override
    {
        QTableView::updateGeometries();
        d->relayoutStrips();
    }

public:
    void openEditorIfFocused(const QModelIndex &current)
    {
        if (!current.isValid() || !(current.flags() & Qt::ItemIsEditable) ||
            !d->focusable(current.column()) || state() == EditingState || !d->dataSet ||
            d->dataSet->currentIndex() != current.row())
            return;
        QWidget *focus = QApplication::focusWidget();
        if (focus != this && focus != viewport())
            return;
        edit(current);
    }

private:
    DataGrid::Private *d;
};

// ---------------------------------------------------------------------------
// Cells: no focus frame, the colour hook, check marks for yes/no fields, a tip
// only for texts that do not fit, and the in-place editor.

class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(DataGrid::Private *d, QObject *parent) : QStyledItemDelegate(parent), d(d) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int field = d->fieldOf(index.column());
        if (field < 0 || !d->dataSet || d->dataSet->field(field).kind != fb::Kind::Boolean) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget *w = option.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const QVariant v = d->dataSet->value(index.row(), field);
        QStyleOptionViewItem check = opt;
        const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, w);
        check.rect = QRect(0, 0, side, side);
        check.rect.moveCenter(opt.rect.center());
        check.state = opt.state & ~QStyle::State_HasFocus;
        check.state |= v.isNull()   ? QStyle::State_NoChange
                       : v.toBool() ? QStyle::State_On
                                    : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, w);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (opt.text.isEmpty() || textFits(opt, view)) {
            QToolTip::hideText();
            return true;
        }
        QString tip = opt.text;
        if (Qt::mightBeRichText(tip))
            tip = QStringLiteral("<p style='white-space:pre'>%1</p>").arg(tip.toHtmlEscaped());
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
        return true;
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override
    {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        const int field = d->fieldOf(index.column());
        if (field >= 0 && d->dataSet) {
            // Digits are optional in the masks: an emptied or half-typed
            // value still reaches the data set, which empties the field or
            // says what is wrong, instead of being dropped without a word.
            switch (d->dataSet->field(field).kind) {
            case fb::Kind::Date:
                e->setInputMask(QStringLiteral("00.00.0000;_"));
                break;
            case fb::Kind::Time:
                e->setInputMask(QStringLiteral("00:00;_"));
                break;
            default:
                break;
            }
            if (d->columns[index.column()].alignment & Qt::AlignRight)
                e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        d->editor = e;
        d->editorIndex = index;
        return e;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = qobject_cast<QLineEdit *>(editor);
        const int field = d->fieldOf(index.column());
        if (e && field >= 0 && d->dataSet)
            e->setText(d->dataSet->displayText(index.row(), field));
    }

    void setModelData(QWidget *editor, QAbstractItemModel *,
                      const QModelIndex &index) const override
    {
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            const QString text = editorText(e);
            guarded(d->q, [&] { d->writeCell(index, text); });
        }
    }

    static bool textFits(const QStyleOptionViewItem &opt, const QAbstractItemView *view)
    {
        const QWidget *w = opt.widget ? opt.widget : view;
        QStyle *style = w->style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        return opt.fontMetrics.horizontalAdvance(opt.text) <= textRect.width() - 2 * margin;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
        if (d->textColor) {
            const QColor c = d->textColor(index.row(), index.column());
            if (c.isValid()) {
                option->palette.setColor(QPalette::Text, c);
                option->palette.setColor(QPalette::HighlightedText, c);
            }
        }
    }

private:
    DataGrid::Private *d;
};

// ---------------------------------------------------------------------------
// The filter row: one frameless box per column under the header sections,
// with the hint painted once across the row while every box is empty.

class FilterStrip : public QWidget
{
public:
    FilterStrip(DataGrid::Private *d, QHeaderView *header) : QWidget(header), d(d), m_header(header)
    {
        setAutoFillBackground(false);
        setCursor(Qt::IBeamCursor);
    }

    void rebuild()
    {
        qDeleteAll(m_edits);
        m_edits.clear();
        for (int c = 0; c < int(d->columns.size()); ++c) {
            auto *e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("filter.") + d->columns[c].name);
            e->setProperty("gridColumn", c);
            e->setFrame(false);
            QPalette p = e->palette();
            p.setColor(QPalette::Base, Qt::transparent);
            e->setPalette(p);
            e->setText(d->filterTexts.value(c));
            e->installEventFilter(this);
            connect(e, &QLineEdit::textEdited, this,
                    [this, c](const QString &text) { this->d->filterEdited(c, text); });
            m_edits.push_back(e);
        }
        relayout();
    }

    QLineEdit *edit(int column) const
    {
        return column >= 0 && column < int(m_edits.size()) ? m_edits[size_t(column)] : nullptr;
    }

    void showTexts(const QStringList &texts)
    {
        for (size_t c = 0; c < m_edits.size(); ++c)
            if (m_edits[c]->text() != texts.value(int(c)))
                m_edits[c]->setText(texts.value(int(c)));
        update();
    }

    void relayout()
    {
        for (size_t i = 0; i < m_edits.size(); ++i) {
            const int c = int(i);
            QLineEdit *e = m_edits[i];
            if (c >= m_header->count() || m_header->isSectionHidden(c)) {
                e->hide();
                continue;
            }
            const int x = m_header->sectionViewportPosition(c);
            const int w = m_header->sectionSize(c);
            e->setGeometry(x + 1, 1, qMax(0, w - 3), qMax(0, height() - 2));
            e->setVisible(w > 3);
        }
        update();
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // A click on the hint (or between boxes) puts the cursor in the box under it.
        for (QLineEdit *e : m_edits)
            if (e->isVisible() && e->geometry().left() <= event->position().x() &&
                event->position().x() <= e->geometry().right() + 2) {
                e->setFocus(Qt::MouseFocusReason);
                return;
            }
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        const QColor line = palette().color(QPalette::Mid).lighter(125);
        p.setPen(line);
        for (int v = 0; v < m_header->count(); ++v) {
            const int c = m_header->logicalIndex(v);
            if (m_header->isSectionHidden(c))
                continue;
            const int right = m_header->sectionViewportPosition(c) + m_header->sectionSize(c) - 1;
            p.drawLine(right, 0, right, height() - 1);
        }
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        if (!showHint())
            return;
        QFont f = font();
        f.setItalic(true);
        p.setFont(f);
        p.setPen(palette().color(QPalette::PlaceholderText));
        const QRect textRect = rect().adjusted(6, 0, -4, -1);
        p.fillRect(QRect(textRect.left() - 2, 1, p.fontMetrics().horizontalAdvance(FilterHint) + 8,
                         height() - 3),
                   palette().color(QPalette::Base));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, FilterHint);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *e = qobject_cast<QLineEdit *>(watched);
        if (!e)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Escape && !e->text().isEmpty()) {
                e->clear();
                d->filterEdited(e->property("gridColumn").toInt(), QString());
                return true;
            }
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
                m_header->parentWidget()->setFocus(Qt::TabFocusReason);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    bool showHint() const
    {
        for (const QLineEdit *e : m_edits)
            if (!e->text().isEmpty() || e->hasFocus())
                return false;
        return true;
    }

    DataGrid::Private *d;
    QHeaderView *m_header;
    std::vector<QLineEdit *> m_edits;
};

// ---------------------------------------------------------------------------
// The drop-down of a header: the column's values to filter on.

class ValuePopup : public QFrame
{
public:
    ValuePopup(DataGrid::Private *d, int column, QWidget *parent)
        : QFrame(parent, Qt::Popup), d(d), m_column(column)
    {
        setObjectName(QStringLiteral("headerFilterPopup"));
        setAttribute(Qt::WA_DeleteOnClose);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        m_list = new QListView(this);
        m_list->setObjectName(QStringLiteral("headerFilterValues"));
        m_list->setUniformItemSizes(true);
        m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_list->setFrameStyle(QFrame::NoFrame);
        layout->addWidget(m_list);

        QStringList items{AllValuesText};
        m_values.push_back(std::nullopt);
        const QStringList values = d->q->headerFilterValues(column);
        for (const QString &v : values) {
            items.append(v.isEmpty() ? EmptyValueText : v);
            m_values.push_back(v);
        }
        auto *model = new QStringListModel(items, m_list);
        m_list->setModel(model);
        int chosen = 0;
        if (d->hasValueFilter(column))
            for (size_t i = 1; i < m_values.size(); ++i)
                if (m_values[i] == d->valueFilters[size_t(column)])
                    chosen = int(i);
        m_list->setCurrentIndex(model->index(chosen));
        connect(m_list, &QListView::clicked, this, &ValuePopup::choose);
        connect(m_list, &QListView::activated, this, &ValuePopup::choose);

        const int rowH = qMax(m_list->sizeHintForRow(0), 16);
        const int shown = qMin(int(items.size()), 20);
        int w = qMax(160, m_list->sizeHintForColumn(0) + 24);
        resize(qMin(w, 400), shown * rowH + 4);
    }

    void showEvent(QShowEvent *event) override
    {
        QFrame::showEvent(event);
        m_list->setFocus();
    }

private:
    void choose(const QModelIndex &index)
    {
        if (!index.isValid() || size_t(index.row()) >= m_values.size())
            return;
        const std::optional<QString> value = m_values[size_t(index.row())];
        const int column = m_column;
        DataGrid::Private *grid = d;
        close();
        grid->chooseHeaderFilter(column, value);
    }

    DataGrid::Private *d;
    int m_column;
    QListView *m_list;
    std::vector<std::optional<QString>> m_values;
};

// ---------------------------------------------------------------------------
// The header: sections of a fixed height with the filter row beneath them in
// the header's bottom margin, and a drop-down button on the hovered section
// (kept on a section that filters).

class GridHeader : public QHeaderView
{
public:
    GridHeader(DataGrid::Private *d, QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent), d(d), m_strip(new FilterStrip(d, this))
    {
        setSectionsClickable(true);
        setSectionsMovable(true);
        setSortIndicatorShown(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setTextElideMode(Qt::ElideRight);
        setMinimumSectionSize(8);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }

    FilterStrip *strip() const { return m_strip; }
    int filterHeight() const { return d->filterRowVisible ? d->rowHeight : 0; }

    QSize sizeHint() const override
    {
        return QSize(QHeaderView::sizeHint().width(), d->headerHeight + filterHeight());
    }

    void relayoutStrip()
    {
        const int fh = filterHeight();
        if (viewportMargins().bottom() != fh)
            setViewportMargins(0, 0, 0, fh);
        const QRect vp = viewport()->geometry();
        m_strip->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), fh);
        m_strip->setVisible(fh > 0);
        m_strip->relayout();
    }

    void heightsChanged()
    {
        updateGeometry();
        relayoutStrip();
        emit geometriesChanged();
    }

    QRect dropDownRect(int column) const
    {
        const QRect s(sectionViewportPosition(column), 0, sectionSize(column),
                      viewport()->height());
        if (s.width() < 2 * DropDownWidth)
            return {};
        return QRect(s.right() - DropDownWidth + 1, s.top(), DropDownWidth, s.height());
    }

    void openValuePopup(int column)
    {
        if (!d->headerFilterAllowed(column) || !d->isOpen())
            return;
        auto *popup = new ValuePopup(d, column, this);
        const QPoint at(sectionViewportPosition(column), viewport()->height());
        popup->move(viewport()->mapToGlobal(at));
        popup->show();
    }

protected:
    void updateGeometries() override
    {
        QHeaderView::updateGeometries();
        relayoutStrip();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QHeaderView::resizeEvent(event);
        relayoutStrip();
    }

    void paintSection(QPainter *painter, const QRect &rect, int column) const override
    {
        const bool button = d->headerFilterAllowed(column) &&
                            (column == m_hover || d->hasValueFilter(column)) &&
                            rect.width() >= 2 * DropDownWidth;
        if (!button) {
            QHeaderView::paintSection(painter, rect, column);
            return;
        }
        painter->save();
        QHeaderView::paintSection(painter, rect.adjusted(0, 0, -DropDownWidth, 0), column);
        painter->restore();

        const QRect b(rect.right() - DropDownWidth + 1, rect.top(), DropDownWidth, rect.height());
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = b;
        opt.orientation = Qt::Horizontal;
        opt.section = column;
        opt.position = QStyleOptionHeader::End;
        opt.state |= QStyle::State_Raised | QStyle::State_Horizontal;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        const bool active = d->hasValueFilter(column);
        if (active) {
            QColor tint = palette().color(QPalette::Highlight);
            tint.setAlpha(80);
            painter->fillRect(b.adjusted(1, 1, -1, -1), tint);
        }
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(0, 0, 9, 9);
        arrow.rect.moveCenter(b.center());
        if (active)
            arrow.palette.setColor(QPalette::ButtonText,
                                   palette().color(QPalette::Highlight).darker(150));
        style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, this);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint pos = event->position().toPoint();
        const int column = logicalIndexAt(pos);
        if (event->button() == Qt::LeftButton && column >= 0 && d->headerFilterAllowed(column)) {
            const QRect b = dropDownRect(column);
            // The last pixels belong to the resize handle.
            if (b.contains(pos) && pos.x() <= b.right() - 3) {
                openValuePopup(column);
                event->accept();
                return;
            }
        }
        QHeaderView::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        setHover(event->buttons() == Qt::NoButton ? logicalIndexAt(event->position().toPoint())
                                                  : -1);
        QHeaderView::mouseMoveEvent(event);
    }

    bool viewportEvent(QEvent *event) override
    {
        if (event->type() == QEvent::Leave)
            setHover(-1);
        return QHeaderView::viewportEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        const int column = logicalIndexAt(event->pos());
        if (column >= 0 && d->headerFilterAllowed(column))
            openValuePopup(column);
    }

private:
    void setHover(int column)
    {
        if (column == m_hover)
            return;
        m_hover = column;
        viewport()->update();
    }

    DataGrid::Private *d;
    FilterStrip *m_strip;
    int m_hover = -1;
};

// ---------------------------------------------------------------------------
// The footer: the summaries under their columns.

class FooterBar : public QWidget
{
public:
    FooterBar(DataGrid::Private *d, QWidget *parent) : QWidget(parent), d(d)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return QSize(0, d->rowHeight + 1); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width() - 1, 0);
        if (!d->view)
            return;
        d->computeFooter();
        QHeaderView *h = d->header;
        QWidget *vp = d->view->viewport();
        const int left = vp->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        p.setClipRect(QRect(left, 0, vp->width(), height()));
        for (int c = 0; c < int(d->columns.size()); ++c) {
            if (c >= h->count() || h->isSectionHidden(c) || d->footerTexts.value(c).isEmpty())
                continue;
            const QRect cell(left + h->sectionViewportPosition(c) + 1, 3, h->sectionSize(c) - 3,
                             height() - 5);
            p.setPen(palette().color(QPalette::Mid));
            p.setBrush(palette().color(QPalette::Base));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::Text));
            const Qt::Alignment a =
                (d->columns[c].alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            p.drawText(
                cell.adjusted(4, 0, -4, 0), int(a),
                p.fontMetrics().elidedText(d->footerTexts[c], Qt::ElideRight, cell.width() - 8));
        }
    }

private:
    DataGrid::Private *d;
};

} // namespace gridimpl

// ---------------------------------------------------------------------------
// DataGrid::Private

bool DataGrid::Private::anySum() const
{
    for (const GridColumn &c : columns)
        if (c.footer == GridColumn::Summary::Sum)
            return true;
    return false;
}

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
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A light selection keeps coloured texts readable on the focused row.
    QPalette pal = view->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(0xc6, 0xdc, 0xf5));
        pal.setColor(group, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
    }
    view->setPalette(pal);
    delegate = new CellDelegate(this, view);
    view->setItemDelegate(delegate);
    layout->addWidget(view, 1);

    footer = new FooterBar(this, q);
    footer->setObjectName(QStringLiteral("gridFooter"));
    layout->addWidget(footer);
    footer->setVisible(false);

    QObject::connect(header, &QHeaderView::sectionResized, q, [this](int c, int, int size) {
        if (validColumn(c) && size > 0)
            columns[c].width = size;
        relayoutStrips();
    });
    QObject::connect(header, &QHeaderView::sectionMoved, q, [this] { relayoutStrips(); });
    QObject::connect(header, &QHeaderView::sectionClicked, q, [this](int c) { headerClicked(c); });
}

void DataGrid::Private::relayoutStrips()
{
    if (header && view)
        header->relayoutStrip();
    if (footer)
        footer->update();
}

void DataGrid::Private::updateModelColumns()
{
    if (!model)
        return;
    QList<ds::DataSetModel::Column> cols;
    for (const GridColumn &c : columns)
        cols.append({c.field, c.caption, c.alignment, c.editable && c.focusable});
    model->setColumns(cols);
}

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

void DataGrid::Private::connectDataSet()
{
    ds::DataSet *s = dataSet;
    connections << QObject::connect(s, &ds::DataSet::aboutToReset, q, [this] { aboutToReset(); });
    connections << QObject::connect(s, &ds::DataSet::reset, q, [this] { afterReset(); });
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
    s->addEditorFlush(q, [this, alive = std::weak_ptr<int>(alive)] {
        if (alive.lock())
            flushEditor();
    });
}

void DataGrid::Private::aboutToReset()
{
    if (!keepCache)
        cache->clear();
}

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
    if (sortPending && isOpen())
        scheduleFollowUp();
    updateSortIndicator();
    markFooterDirty();
}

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
    if (refilterPending) {
        refilterPending = false;
        applyFilter();
    }
    if (sortPending && fieldOf(sortColumn) >= 0) {
        sortPending = false;
        sortNow(sortColumn, sortOrder);
    }
}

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

int DataGrid::Private::visibleColumnAtLeft() const
{
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!header->isSectionHidden(c))
            return c;
    }
    return 0;
}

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
                dataSet->setFilter([cache = cache, rules](const ds::DataSet &s, int src) {
                    return passes(*cache, s, src, rules);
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
    if (!validColumn(column) || filterTexts[column] == text)
        return;
    filterTexts[column] = text;
    applyFilter();
}

void DataGrid::Private::chooseHeaderFilter(int column, const std::optional<QString> &value)
{
    if (!validColumn(column) || valueFilters[size_t(column)] == value)
        return;
    valueFilters[size_t(column)] = value;
    applyFilter();
}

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
    const int field = column >= 0 ? fieldOf(column) : -1;
    keepCache = true;
    const bool ok = guarded(q, [&] { dataSet->sortByDisplayText(field, order); });
    keepCache = false;
    updateSortIndicator();
    return ok;
}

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
        std::vector<double> total(sums.size(), 0.0);
        for (int r = 0; r < rows; ++r)
            for (size_t i = 0; i < sums.size(); ++i) {
                if (sums[i].second < 0)
                    continue;
                const QVariant v = dataSet->value(r, sums[i].second);
                if (!v.isNull())
                    total[i] += v.toDouble();
            }
        for (size_t i = 0; i < sums.size(); ++i)
            footerTexts[sums[i].first] = ds::formats::sumFooter(total[i]);
    }
    footerDirty = false;
}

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
    d->q = this;
    d->build();
}

DataGrid::DataGrid(ds::DataSet *dataSet, QWidget *parent) : DataGrid(parent)
{
    setDataSet(dataSet);
}

DataGrid::~DataGrid()
{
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
    d->cache->live = false;
    d->cache->clear();
}

void DataGrid::setDataSet(ds::DataSet *dataSet)
{
    for (const auto &c : d->connections)
        disconnect(c);
    d->connections.clear();
    d->cache->clear();
    d->dataSet = dataSet;
    ds::DataSetModel *old = d->model;
    QItemSelectionModel *oldSelection = d->view->selectionModel();
    d->model = dataSet ? new ds::DataSetModel(dataSet, this) : nullptr;
    d->updateModelColumns();
    d->view->setModel(d->model);
    delete oldSelection;
    delete old;
    if (!dataSet)
        return;
    d->applyColumnGeometry();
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
    const size_t n = size_t(columns.size());
    d->filterTexts = QStringList();
    for (size_t i = 0; i < n; ++i)
        d->filterTexts.append(QString());
    d->appliedTexts = d->filterTexts;
    d->valueFilters.assign(n, std::nullopt);
    d->appliedValues = d->valueFilters;
    d->headerFilterEnabled.assign(n, 1);
    d->sortPending = false;
    d->updateModelColumns();
    d->applyColumnGeometry();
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

QList<int> DataGrid::visualOrder() const
{
    QList<int> order;
    for (int v = 0; v < d->header->count(); ++v)
        order.append(d->header->logicalIndex(v));
    return order;
}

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

void DataGrid::setRowHeight(int height)
{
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
    for (int src = 0; src < s.sourceRowCount(); ++src) {
        if (!passes(cache, s, src, rules))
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
    d->computeFooter();
    return d->footerTexts.value(column);
}

void DataGrid::saveLayout(const QString &path) const
{
    const int n = int(d->columns.size());
    IniFile::writeStrings(path, ViewSection,
                          {{QStringLiteral("Version"), LayoutVersion},
                           {QStringLiteral("ColumnCount"), QString::number(n)}});
    for (int c = 0; c < n; ++c) {
        const GridColumn col = column(c);
        const bool sorted = d->sortColumn == c;
        const QString order = !sorted                              ? QStringLiteral("None")
                              : d->sortOrder == Qt::AscendingOrder ? QStringLiteral("Ascending")
                                                                   : QStringLiteral("Descending");
        IniFile::writeStrings(
            path, ColumnSectionPrefix + col.name,
            {{QStringLiteral("Index"), QString::number(d->header->visualIndex(c))},
             {QStringLiteral("Visible"), col.visible ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("Width"), QString::number(col.width)},
             {QStringLiteral("Alignment"), alignmentName(col.alignment)},
             {QStringLiteral("SortOrder"), order},
             {QStringLiteral("SortIndex"), sorted ? QStringLiteral("0") : QStringLiteral("-1")}});
    }
}

bool DataGrid::restoreLayout(const QString &path)
{
    if (!QFileInfo::exists(path) ||
        IniFile::readString(path, ViewSection, QStringLiteral("Version")).trimmed() !=
            LayoutVersion)
        return false;

    struct Entry
    {
        int column;
        int index;
    };
    std::vector<Entry> named;
    QList<int> unnamed;
    const QList<int> before = visualOrder();
    bool alignmentChanged = false;
    int sortColumn = -1, sortRank = INT_MAX;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    for (int c = 0; c < int(d->columns.size()); ++c) {
        const QString section = ColumnSectionPrefix + d->columns[c].name;
        auto read = [&](const char *key) {
            return IniFile::readString(path, section, QString::fromLatin1(key));
        };
        bool ok = false;
        const int index = read("Index").toInt(&ok);
        if (!ok) {
            setColumnVisible(c, false);
            continue;
        }
        named.push_back({c, index});
        const QString visible = read("Visible").trimmed();
        if (visible == QLatin1String("0") || visible == QLatin1String("1"))
            setColumnVisible(c, visible == QLatin1String("1"));
        const int width = read("Width").toInt(&ok);
        if (ok && width > 0)
            setColumnWidth(c, width);
        if (const auto a = alignmentFromName(read("Alignment").trimmed())) {
            const Qt::Alignment full = *a | (d->columns[c].alignment & Qt::AlignVertical_Mask);
            if (full != d->columns[c].alignment) {
                d->columns[c].alignment = full;
                alignmentChanged = true;
            }
        }
        const QString order = read("SortOrder").trimmed();
        const int rank = read("SortIndex").toInt(&ok);
        if (ok && rank >= 0 && rank < sortRank &&
            (order == QLatin1String("Ascending") || order == QLatin1String("Descending"))) {
            sortColumn = c;
            sortRank = rank;
            sortOrder =
                order == QLatin1String("Ascending") ? Qt::AscendingOrder : Qt::DescendingOrder;
        }
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const Entry &a, const Entry &b) { return a.index < b.index; });
    QList<int> order;
    for (const Entry &e : named)
        order.append(e.column);
    for (int c : before)
        if (!order.contains(c))
            order.append(c);
    setVisualOrder(order);
    if (alignmentChanged) {
        d->updateModelColumns();
        d->syncFromDataSet();
    }
    if (sortColumn >= 0)
        sortByColumn(sortColumn, sortOrder);
    else
        clearSort();
    return true;
}

ExportTable DataGrid::exportTable() const
{
    ExportTable t;
    std::vector<int> fields;
    for (int c : visualOrder()) {
        if (d->header->isSectionHidden(c))
            continue;
        const int f = d->fieldOf(c);
        t.captions.append(d->columns[c].caption);
        t.kinds.append(f >= 0 && d->dataSet ? d->dataSet->field(f).kind : fb::Kind::Null);
        fields.push_back(f);
    }
    if (!d->isOpen())
        return t;
    const ds::DataSet &s = *d->dataSet;
    t.rows.reserve(size_t(s.recordCount()));
    for (int r = 0; r < s.recordCount(); ++r) {
        std::vector<QVariant> row;
        row.reserve(fields.size());
        for (int f : fields) {
            if (f < 0 || s.field(f).kind == fb::Kind::BinaryBlob) {
                row.emplace_back();
                continue;
            }
            const QVariant v = s.value(r, f);
            row.push_back(v.isNull() ? QVariant() : v);
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}
