/*
 * Specializes the table view so the keyboard cursor moves only over the columns the private state
 * marks focusable, in their visual order, and so the selection is always one whole row. When the
 * current cell changes, the view tells the private state through viewCurrentChanged. It then opens
 * an editor on the new cell if the table has the focus and the cell lies on the data set's current
 * record. An editor whose text the record refused, named by refusedEditor, stays open: closeEditor
 * sets keptEditor, and currentChanged then moves the current index back to that cell. Scrolling,
 * geometry updates and viewport resizes are passed on to relayoutStrips and fitColumns.
 */
#pragma once

// The table of the data grid: cursor keys over focusable columns, whole-row
// selection, and an in-place editor opened on the focused cell.

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include "widgets/grid/datagrid_p.h"

namespace gridimpl {

// ---------------------------------------------------------------------------
// The table

class GridView : public QTableView
{
public:
    GridView(DataGrid::Private *d, QWidget *parent) : QTableView(parent), d(d) {}

protected:
    // Horizontal moves and Home/End are handled here; every other action goes to the base class,
    // and the column is then put back.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex current = currentIndex();
        QHeaderView *h = horizontalHeader();
        // Walks visual positions from fromVisual by step and returns the first shown, focusable
        // column in the current row, or an invalid index when none is left.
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
                // When that side has no focusable column, the cursor stays where it is.
                return to.isValid() ? to : current;
            case MoveRight:
            case MoveNext:
                to = focusableInDirection(v + 1, 1);
                return to.isValid() ? to : current;
            case MoveHome:
            case MoveEnd:
                // Ctrl+Home and Ctrl+End fall through to the base class, which goes to the first
                // or last row; the column is restored below.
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
        // The previous cell is held as a persistent index so that it stays valid if the commit
        // made by the base call changes the rows.
        const QPersistentModelIndex back(previous);
        // Cleared before the base call, so that only a closeEditor run during that call can set
        // it.
        d->keptEditor = false;
        QTableView::currentChanged(current, previous); // hands over a cell being edited
        if (d->keptEditor && back.isValid()) {
            // The record refused the text being edited: the editor keeps it,
            // and the focus goes back to its cell. A mouse press that started
            // this selects the clicked row after us, hence the second pass.
            d->keptEditor = false;
            // The move back is made with syncing set, the flag the private state uses while it
            // sets the selection itself; setCurrentIndex re-enters currentChanged with that flag
            // up.
            d->syncing = true;
            selectionModel()->setCurrentIndex(back, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
            d->syncing = false;
            // The queued pass is tied to q, so it is dropped if the grid is destroyed first.
            QTimer::singleShot(0, d->q, [d = d] { d->syncFromDataSet(); });
            return;
        }
        // Only a change that was not refused reaches the private state and may open an editor on
        // the new cell.
        d->viewCurrentChanged(current);
        openEditorIfFocused(current);
    }

    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // A refused editor is kept unless the hint asks to revert; refusedEditor is cleared either
        // way, so a refusal is honoured once.
        const bool refused = editor && editor == d->refusedEditor;
        d->refusedEditor = nullptr;
        if (refused && hint != QAbstractItemDelegate::RevertModelCache) {
            d->keptEditor = true;
            editor->setFocus(Qt::OtherFocusReason);
            // Skipping the base call leaves the editor open and the view in its editing state.
            return;
        }
        // The grid's own record of its editor is dropped before the base class disposes of the
        // editor.
        if (editor == d->editor) {
            d->editor = nullptr;
            d->editorIndex = QPersistentModelIndex();
        }
        QTableView::closeEditor(editor, hint);
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        // Only horizontal scrolling moves the sections under the filter row and footer.
        if (dx)
            d->relayoutStrips();
    }

    void updateGeometries() override
    {
        QTableView::updateGeometries();
        d->relayoutStrips();
    }

    bool viewportEvent(QEvent *event) override
    {
        const bool result = QTableView::viewportEvent(event);
        // Columns are refitted after the base class has handled the resize, so the new viewport
        // width is already in place.
        if (event->type() == QEvent::Resize)
            d->fitColumns();
        return result;
    }

public:
    void openEditorIfFocused(const QModelIndex &current)
    {
        // An editor opens only on a valid, editable, focusable cell, while no editor is open, a
        // data set is attached and its current record is this row.
        if (!current.isValid() || !(current.flags() & Qt::ItemIsEditable) ||
            !d->focusable(current.column()) || state() == EditingState || !d->dataSet ||
            d->dataSet->currentIndex() != current.row())
            return;
        QWidget *focus = QApplication::focusWidget();
        // Only with the focus on the table or its viewport, so a current change made while the
        // focus is elsewhere does not take the focus away.
        if (focus != this && focus != viewport())
            return;
        edit(current);
    }

private:
    DataGrid::Private *d;
};

} // namespace gridimpl
