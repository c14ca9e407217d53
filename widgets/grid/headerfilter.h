/*
 * Provides the grid's horizontal header and the popup list that sets a column's value filter.
 * GridHeader reserves a bottom viewport margin one row high while the filter row is on, and it
 * places its FilterStrip there again on every geometry or resize change. On a column whose header
 * filter is allowed, it paints a drop-down button on the hovered section and on any section with a
 * value filter. A left press on that button, or a context menu, opens a ValuePopup. The popup
 * lists the grid's values for the column after an all-values entry and passes the chosen one to
 * chooseHeaderFilter, with nullopt standing for all values.
 */
#pragma once

// The data grid's header: sorting by a click and the value drop-down that
// filters a column by one of its values.

#include <QCollator>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QStringListModel>
#include <QVBoxLayout>

#include "widgets/grid/datagrid_p.h"
#include "widgets/grid/filterstrip.h"

namespace gridimpl {

// ---------------------------------------------------------------------------
// The drop-down of a header: the column's values to filter on.

class ValuePopup : public QFrame
{
public:
    // A Qt::Popup frame that deletes itself when closed; it uses the private state without owning
    // it.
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

        // Row 0 is always the all-values entry, paired with nullopt, so list row i lines up with
        // m_values[i]. An empty value is shown with the empty-value text but keeps the empty
        // string as its value.
        QStringList items{AllValuesText};
        m_values.push_back(std::nullopt);
        const QStringList values = d->q->headerFilterValues(column);
        for (const QString &v : values) {
            items.append(v.isEmpty() ? EmptyValueText : v);
            m_values.push_back(v);
        }
        auto *model = new QStringListModel(items, m_list);
        m_list->setModel(model);
        // The current filter value is preselected; with no filter, or with a value no longer
        // listed, row 0 is. If a value is listed twice, the last match wins.
        int chosen = 0;
        if (d->hasValueFilter(column))
            for (size_t i = 1; i < m_values.size(); ++i)
                if (m_values[i] == d->valueFilters[size_t(column)])
                    chosen = int(i);
        m_list->setCurrentIndex(model->index(chosen));
        // Both clicked and activated lead to choose, so a value can be picked with the mouse or
        // the keyboard.
        connect(m_list, &QListView::clicked, this, &ValuePopup::choose);
        connect(m_list, &QListView::activated, this, &ValuePopup::choose);

        // Rows are at least 16 pixels high, up to 20 of them show before the list scrolls, and 4
        // pixels go to the frame and margins; 5 values make 6 rows, so the popup is 6 × 16 + 4 =
        // 100 pixels high at the minimum. The width is the widest entry plus 24, kept between 160
        // and 400.
        const int rowH = qMax(m_list->sizeHintForRow(0), 16);
        const int shown = qMin(int(items.size()), 20);
        int w = qMax(160, m_list->sizeHintForColumn(0) + 24);
        resize(qMin(w, 400), shown * rowH + 4);
    }

    void showEvent(QShowEvent *event) override
    {
        QFrame::showEvent(event);
        // The list takes the focus so that arrow keys and Enter work at once.
        m_list->setFocus();
    }

private:
    void choose(const QModelIndex &index)
    {
        if (!index.isValid() || size_t(index.row()) >= m_values.size())
            return;
        // close() schedules the popup's deletion, so the value, the column and the grid are copied
        // to locals, and the grid is called only after closing.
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
    // The header owns the filter strip as its child. Mouse tracking on both the header and its
    // viewport lets mouseMoveEvent follow the hover with no button pressed.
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
    // The filter row is one grid row high, or 0 while it is hidden.
    int filterHeight() const { return d->filterRowVisible ? d->rowHeight : 0; }

    QSize sizeHint() const override
    {
        // The height is the configured header height plus the filter row, whatever the base class
        // proposes.
        return QSize(QHeaderView::sizeHint().width(), d->headerHeight + filterHeight());
    }

    void relayoutStrip()
    {
        const int fh = filterHeight();
        // The margin is set only when it differs, since this runs on every geometry update and
        // resize.
        if (viewportMargins().bottom() != fh)
            setViewportMargins(0, 0, 0, fh);
        const QRect vp = viewport()->geometry();
        // The strip fills the margin directly under the sections, as wide as the viewport.
        m_strip->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), fh);
        m_strip->setVisible(fh > 0);
        m_strip->relayout();
    }

    void heightsChanged()
    {
        // After a change of row or header height, updateGeometry makes the layout ask sizeHint
        // again, and geometriesChanged makes the table re-place its header and viewport.
        updateGeometry();
        relayoutStrip();
        emit geometriesChanged();
    }

    QRect dropDownRect(int column) const
    {
        // The button area is at the right end of a section, as tall as the viewport. It is empty
        // when the section is narrower than two buttons, so a 31-pixel section gets no 16-pixel
        // button.
        const QRect s(sectionViewportPosition(column), 0, sectionSize(column),
                      viewport()->height());
        if (s.width() < 2 * DropDownWidth)
            return {};
        return QRect(s.right() - DropDownWidth + 1, s.top(), DropDownWidth, s.height());
    }

    void openValuePopup(int column)
    {
        // Nothing opens for a column without an allowed header filter, or while the data set is
        // closed.
        if (!d->headerFilterAllowed(column) || !d->isOpen())
            return;
        auto *popup = new ValuePopup(d, column, this);
        const QPoint at(sectionViewportPosition(column), viewport()->height());
        // The popup is a top-level window, so the point under the section's left edge is mapped to
        // global coordinates.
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
        // The button shows on the hovered section or on any section with a value filter. It shows
        // only where the header filter is allowed and the section fits two buttons, the same rule
        // as dropDownRect.
        const bool button = d->headerFilterAllowed(column) &&
                            (column == m_hover || d->hasValueFilter(column)) &&
                            rect.width() >= 2 * DropDownWidth;
        if (!button) {
            QHeaderView::paintSection(painter, rect, column);
            return;
        }
        painter->save();
        // The section itself is painted narrower by the button's width; save and restore keep
        // whatever the base paint changes on the painter from reaching the button.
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
        // An active filter tints the button with a translucent highlight and darkens its arrow, so
        // a filtered column stands out even when it is not hovered.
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
        // Only a left press inside the button opens the popup and is consumed. Any other press,
        // including one on the button's last 3 pixels, goes to the base class for clicking, moving
        // or resizing.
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
        // Hover is tracked only while no button is held, so dragging a section draws no buttons
        // along the way; -1 hides the button.
        setHover(event->buttons() == Qt::NoButton ? logicalIndexAt(event->position().toPoint())
                                                  : -1);
        QHeaderView::mouseMoveEvent(event);
    }

    bool viewportEvent(QEvent *event) override
    {
        // Leaving the viewport clears the hover, so the button goes away.
        if (event->type() == QEvent::Leave)
            setHover(-1);
        return QHeaderView::viewportEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // The context menu opens the value popup instead of a menu, anywhere over a column that
        // allows it; the base class never sees the event.
        const int column = logicalIndexAt(event->pos());
        if (column >= 0 && d->headerFilterAllowed(column))
            openValuePopup(column);
    }

private:
    void setHover(int column)
    {
        // The header repaints only when the hovered column actually changes, since mouse moves
        // arrive constantly.
        if (column == m_hover)
            return;
        m_hover = column;
        viewport()->update();
    }

    DataGrid::Private *d;
    FilterStrip *m_strip;
    // The logical column under the mouse, or -1 for none.
    int m_hover = -1;
};

} // namespace gridimpl
