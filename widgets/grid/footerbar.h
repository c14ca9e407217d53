/*
 * Paints one boxed summary text per column in a bar below the table, lined up with the header's
 * sections and clipped to the view's viewport. The texts come from computeFooter, which fills the
 * private state's footerTexts; the bar only reads them, and it reads the header for positions and
 * the columns for alignment. Its height is fixed at the grid's row height plus 1 pixel.
 */
#pragma once

// The data grid's footer: the count and sums of the rows that pass the filter.

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

#include "widgets/grid/datagrid_p.h"
#include "widgets/grid/gridview.h"
#include "widgets/grid/headerfilter.h"

namespace gridimpl {

// ---------------------------------------------------------------------------
// The footer: the summaries under their columns.

class FooterBar : public QWidget
{
public:
    FooterBar(DataGrid::Private *d, QWidget *parent) : QWidget(parent), d(d)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Width 0 leaves the width to the layout; the extra pixel makes room for the top line.
    QSize sizeHint() const override { return QSize(0, d->rowHeight + 1); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width() - 1, 0);
        // Without a view, only the background and the top line are drawn.
        if (!d->view)
            return;
        d->computeFooter();
        QHeaderView *h = d->header;
        QWidget *vp = d->view->viewport();
        // left is the viewport's x in the bar's coordinates, found through their common parent;
        // adding it turns viewport-relative section positions into bar positions.
        const int left = vp->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        p.setClipRect(QRect(left, 0, vp->width(), height()));
        for (int c = 0; c < int(d->columns.size()); ++c) {
            // Hidden columns, columns the header lacks and columns with an empty summary draw
            // nothing.
            if (c >= h->count() || h->isSectionHidden(c) || d->footerTexts.value(c).isEmpty())
                continue;
            const Qt::Alignment a =
                (d->columns[c].alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            int from = h->sectionViewportPosition(c);
            int to = from + h->sectionSize(c);
            // A summary wider than its column (a sum of millions of km) takes
            // the room of the neighbours on its open side that show none.
            const int needed = p.fontMetrics().horizontalAdvance(d->footerTexts[c]) + 12;
            // A right-aligned summary grows leftward and any other grows rightward. The loop walks
            // visual neighbours, skips hidden ones, stops at one with its own summary, and widens
            // only as far as needed: a right-aligned summary needing 150 in a section from 200 to
            // 300, next to an empty one from 100 to 200, gets from = max(100, 150) = 150.
            const int step = (a & Qt::AlignRight) ? -1 : 1;
            for (int v = h->visualIndex(c) + step; to - from < needed && v >= 0 && v < h->count();
                 v += step) {
                const int n = h->logicalIndex(v);
                if (h->isSectionHidden(n))
                    continue;
                if (!d->footerTexts.value(n).isEmpty())
                    break;
                if (step < 0)
                    from = qMax(h->sectionViewportPosition(n), to - needed);
                else
                    to = qMin(h->sectionViewportPosition(n) + h->sectionSize(n), from + needed);
            }
            // The box is inset 1 pixel on the left, 2 on the right and 3 at the top, and the text
            // is elided to the box less 8 pixels of padding.
            const QRect cell(left + from + 1, 3, to - from - 3, height() - 5);
            p.setPen(palette().color(QPalette::Mid));
            p.setBrush(palette().color(QPalette::Base));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::Text));
            p.drawText(
                cell.adjusted(4, 0, -4, 0), int(a),
                p.fontMetrics().elidedText(d->footerTexts[c], Qt::ElideRight, cell.width() - 8));
        }
    }

private:
    DataGrid::Private *d;
};

} // namespace gridimpl
