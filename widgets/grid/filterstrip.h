/*
 * Keeps one transparent, frameless line editor per grid column in a strip that is a child of the
 * header and sits under the header's sections. rebuild recreates the editors from the private
 * state's columns and filter texts, and it wires each edit to the grid's filterEdited with its
 * column number. relayout has to follow any change to the header's section positions or sizes, and
 * showTexts pushes texts set elsewhere back into the boxes. The strip paints the column separators
 * itself, and while no box has text or focus it paints one italic hint across the row. An event
 * filter on the boxes handles Escape and Down.
 */
#pragma once

// The filter row of the data grid: a line of editors under the header.

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTimer>

#include "widgets/grid/datagrid_p.h"

namespace gridimpl {

// ---------------------------------------------------------------------------
// The filter row: one frameless box per column under the header sections,
// with the hint painted once across the row while every box is empty.

class FilterStrip : public QWidget
{
public:
    // As the header's child, the strip moves with the header and is deleted with it; d is not
    // owned by the strip and must outlive it.
    FilterStrip(DataGrid::Private *d, QHeaderView *header) : QWidget(header), d(d), m_header(header)
    {
        // The boxes' Base color is made transparent and paintEvent fills the strip itself, so the
        // hint painted on the strip shows through empty boxes.
        setAutoFillBackground(false);
        // The I-beam also shows over the gaps between boxes, where mousePressEvent routes a press
        // to a box.
        setCursor(Qt::IBeamCursor);
    }

    void rebuild()
    {
        // Each rebuild discards all boxes; the texts come back from filterTexts below, where
        // value() gives an empty string for a column past the list's end.
        qDeleteAll(m_edits);
        m_edits.clear();
        for (int c = 0; c < int(d->columns.size()); ++c) {
            auto *e = new QLineEdit(this);
            // The object name is "filter." followed by the column's name, so a box can be found by
            // its column name.
            e->setObjectName(QStringLiteral("filter.") + d->columns[c].name);
            // The column number is stored on the box because eventFilter only receives the watched
            // object and must still tell filterEdited which column Escape cleared.
            e->setProperty("gridColumn", c);
            e->setFrame(false);
            QPalette p = e->palette();
            p.setColor(QPalette::Base, Qt::transparent);
            e->setPalette(p);
            e->setText(d->filterTexts.value(c));
            e->installEventFilter(this);
            // textEdited fires only for the user's typing, not for setText, so rebuild and
            // showTexts do not feed their texts back into filterEdited.
            connect(e, &QLineEdit::textEdited, this,
                    [this, c](const QString &text) { this->d->filterEdited(c, text); });
            m_edits.push_back(e);
        }
        // New boxes have no geometry until relayout places them over the current sections.
        relayout();
    }

    // Null for a column outside the boxes, such as -1 or a column added since the last rebuild.
    QLineEdit *edit(int column) const
    {
        return column >= 0 && column < int(m_edits.size()) ? m_edits[size_t(column)] : nullptr;
    }

    // Only boxes whose text differs are set, which leaves the cursor of unchanged boxes alone; a
    // column missing from texts clears its box. The hint depends on the texts, hence the repaint.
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
            // Boxes go by logical column; a column the header lacks or hides gets no box on
            // screen.
            if (c >= m_header->count() || m_header->isSectionHidden(c)) {
                e->hide();
                continue;
            }
            const int x = m_header->sectionViewportPosition(c);
            const int w = m_header->sectionSize(c);
            // The box sits 1 pixel inside its section on the left and top and stops 2 pixels short
            // on the right, clear of the separator on the section's last pixel; a section at x 100
            // and 80 wide gives a box at 101 that is 77 wide.
            e->setGeometry(x + 1, 1, qMax(0, w - 3), qMax(0, height() - 2));
            // A section of 3 pixels or less leaves no room, so its box is hidden.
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
                // The right edge plus 2 pixels covers the gap to the next box; a press beyond
                // every box does nothing.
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
        // Separators are drawn in visual order at each shown section's last pixel, so they follow
        // sections the user has moved.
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
        // A Base-colored band as wide as the hint plus 8 pixels covers the separators the hint
        // crosses, so it reads as one line across the columns.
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
            // Focus changes repaint, so the hint disappears as soon as a box gains focus and comes
            // back when it loses it.
            update();
            break;
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Escape on a box with text clears it and reports the empty text itself, because
            // clear() does not emit textEdited; the key is consumed. Escape on an empty box goes
            // on as usual.
            if (key->key() == Qt::Key_Escape && !e->text().isEmpty()) {
                e->clear();
                d->filterEdited(e->property("gridColumn").toInt(), QString());
                return true;
            }
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
                // Down without modifiers leaves the filter row by giving the focus to the header's
                // parent widget.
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
    // True only while all boxes are empty and none has the focus; with no boxes at all, also true.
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

} // namespace gridimpl
