/*
 * Implements the three forms of the record editing protocol. Each command runs its steps in a
 * lambda passed to guarded(), so a failing data set or transaction step ends the command early and
 * the function returns false. EditorPanelUnit keeps an adding-or-editing flag and switches its
 * panel and five buttons between a browsing layout and an editing layout. GridFormUnit edits rows
 * in place and closes its window after Save or Cancel. ListEditorUnit moves between a list page
 * and an editor page and remembers the keys of the records Add has posted. Save commits and Cancel
 * rolls back with the retaining calls, and then the data set is refreshed or reopened.
 */
#include "editprotocol.h"

#include "widgets/dialogs.h"
#include "widgets/errorreport.h"

#include <QAbstractButton>
#include <QScopedValueRollback>
#include <QWidget>

namespace protocol {

namespace {

// Null widgets are skipped, so a unit can be built with some buttons left null (ListEditorUnit's
// remove may be null) and no caller has to check.
void enable(QWidget *w, bool on)
{
    if (w)
        w->setEnabled(on);
}

// Delete's guard and question; returns whether to delete.
bool confirmDelete(ds::DataSet &d, const Texts &t, QWidget *parent, bool *stop)
{
    *stop = false;
    // An empty data set sets *stop and returns false without asking, so callers can tell "nothing
    // to delete" (stop true) from a No answer (stop false).
    if (d.recordCount() <= 0) {
        Dialogs::instance().message(parent, t.nothingToDelete, t.nothingToDeleteCaption,
                                    t.nothingToDeleteIsWarning ? Dialogs::Icon::Warning
                                                               : Dialogs::Icon::Information);
        *stop = true;
        return false;
    }
    // Only Yes counts; any other answer means no delete.
    return Dialogs::instance().question(parent, t.confirmDelete, t.confirmDeleteCaption,
                                        Dialogs::Icon::Warning) == Dialogs::Answer::Yes;
}

} // namespace

EditorPanelUnit::EditorPanelUnit(ds::DataSet *dataSet, QWidget *panel, Buttons buttons,
                                 QObject *parent)
    : QObject(parent), m_dataSet(dataSet), m_panel(panel), m_buttons(buttons)
{
}

// Edit and Delete stay off here, unlike in setBrowsing; focusedRowChanged turns them on according
// to the record count.
void EditorPanelUnit::applyStartState()
{
    enable(m_buttons.add, true);
    enable(m_buttons.edit, false);
    enable(m_buttons.remove, false);
    enable(m_buttons.save, false);
    enable(m_buttons.cancel, false);
    enable(m_panel, false);
}

// Edit and Delete are enabled whatever the record count; the next focusedRowChanged call sets them
// from the count again.
void EditorPanelUnit::setBrowsing()
{
    m_addingOrEditing = false;
    enable(m_panel, false);
    enable(m_buttons.save, false);
    enable(m_buttons.cancel, false);
    enable(m_buttons.add, true);
    enable(m_buttons.edit, true);
    enable(m_buttons.remove, true);
}

// The panel is enabled before insert, so its editors are live when afterBegin fills in defaults.
// The flag and the focus come last, so a step that throws leaves m_addingOrEditing false.
bool EditorPanelUnit::add()
{
    return guarded(m_panel, [&] {
        enable(m_panel, true);
        m_dataSet->insert();
        if (afterBegin)
            afterBegin();
        enable(m_buttons.save, true);
        enable(m_buttons.cancel, true);
        enable(m_buttons.edit, false);
        enable(m_buttons.remove, false);
        m_addingOrEditing = true;
        if (m_firstEditor)
            m_firstEditor->setFocus(Qt::OtherFocusReason);
    });
}

bool EditorPanelUnit::edit()
{
    return guarded(m_panel, [&] {
        enable(m_panel, true);
        // The count is read before edit(), because on an empty set edit() begins a new record and
        // so changes the count. afterBegin therefore runs only for that new record, and an
        // ordinary Edit keeps the record's values.
        const bool wasEmpty = m_dataSet->recordCount() == 0;
        m_dataSet->edit(); // on an empty data set this begins a new record
        if (wasEmpty && afterBegin)
            afterBegin();
        enable(m_buttons.save, true);
        enable(m_buttons.cancel, true);
        enable(m_buttons.add, false);
        enable(m_buttons.remove, false);
        m_addingOrEditing = true;
        if (m_firstEditor)
            m_firstEditor->setFocus(Qt::OtherFocusReason);
    });
}

// The "saved" message is shown outside the lambda, only after guarded reports that every step
// succeeded.
bool EditorPanelUnit::save()
{
    const bool ok = guarded(m_panel, [&] {
        if (beforeSaveOrCancel)
            beforeSaveOrCancel();
        // A record that is no longer in an editing state is not posted again; commitRetaining
        // still makes it permanent.
        if (m_dataSet->isEditing())
            m_dataSet->post();
        m_dataSet->transaction()->commitRetaining();
        m_dataSet->fullRefresh();
        setBrowsing();
    });
    if (ok)
        showPlain(m_texts.saved, m_panel);
    return ok;
}

bool EditorPanelUnit::cancel()
{
    const bool ok = guarded(m_panel, [&] {
        if (beforeSaveOrCancel)
            beforeSaveOrCancel();
        // The rollback comes before cancel() here, while the other two forms cancel first. The
        // full refresh then reloads the rows the rollback left.
        m_dataSet->transaction()->rollbackRetaining();
        m_dataSet->cancel();
        m_dataSet->fullRefresh();
        setBrowsing();
    });
    if (ok)
        showPlain(m_texts.cancelled, m_panel);
    return ok;
}

bool EditorPanelUnit::remove()
{
    // Returning from the lambda in the stop case still counts as success, so after the
    // nothing-to-delete message remove() returns true, and no commit happens.
    return guarded(m_panel, [&] {
        bool stop = false;
        const bool yes = confirmDelete(*m_dataSet, m_texts, m_panel, &stop);
        if (stop)
            return;
        if (yes)
            m_dataSet->remove();
        // Whatever the answer: writes pending from elsewhere become permanent too.
        m_dataSet->transaction()->commitRetaining();
    });
}

// This is not wrapped in guarded, so an exception from cancel() reaches the caller, unlike with
// the five commands.
void EditorPanelUnit::dropPending()
{
    m_dataSet->cancel();
    setBrowsing();
}

// With 0 records both buttons go off, and with 1 or more both go on. The other buttons keep
// whatever the current state gave them.
void EditorPanelUnit::focusedRowChanged()
{
    const bool any = m_dataSet->recordCount() > 0;
    enable(m_buttons.edit, any);
    enable(m_buttons.remove, any);
}

// ---------------------------------------------------------------------------

GridFormUnit::GridFormUnit(ds::DataSet *dataSet, QWidget *window, QObject *parent)
    : QObject(parent), m_dataSet(dataSet), m_window(window)
{
}

// The new row is posted at once, so it is written (uncommitted) before the user types.
// editAfterAdd then puts it back into editing in the grid.
bool GridFormUnit::addRow()
{
    return guarded(m_window, [&] {
        m_dataSet->insert();
        if (defaults)
            defaults(*m_dataSet);
        m_dataSet->post();
        if (editAfterAdd)
            m_dataSet->edit();
        if (focusFirstColumn)
            focusFirstColumn();
    });
}

bool GridFormUnit::deleteRow()
{
    return guarded(m_window, [&] {
        bool stop = false;
        // A declined question and an empty set both end without a delete, and the method still
        // returns true.
        if (confirmDelete(*m_dataSet, m_texts, m_window, &stop) && !stop)
            m_dataSet->remove();
    });
}

// The window closes only after the post, the commit and the refresh have succeeded; a failure
// leaves it open.
bool GridFormUnit::save()
{
    return guarded(m_window, [&] {
        if (m_dataSet->isEditing())
            m_dataSet->post();
        m_dataSet->transaction()->commitRetaining();
        m_dataSet->fullRefresh();
        if (m_window)
            m_window->close();
    });
}

bool GridFormUnit::cancel()
{
    return guarded(m_window, [&] {
        m_dataSet->cancel();
        m_dataSet->transaction()->rollbackRetaining();
        m_dataSet->fullRefresh();
        if (m_window)
            m_window->close();
    });
}

// ---------------------------------------------------------------------------

ListEditorUnit::ListEditorUnit(ds::DataSet *dataSet, QWidget *window, Controls controls,
                               QObject *parent)
    : QObject(parent), m_dataSet(dataSet), m_window(window), m_controls(std::move(controls))
{
}

// Close is always the opposite of the editor controls, so the window's Close button is off while
// editing. showPage is optional.
void ListEditorUnit::setEditing(bool editing)
{
    m_editing = editing;
    enable(m_controls.editor, editing);
    enable(m_controls.save, editing);
    enable(m_controls.cancel, editing);
    enable(m_controls.close, !editing);
    if (m_controls.showPage)
        m_controls.showPage(editing);
}

// Any value other than SameRecord takes the close-and-open path.
void ListEditorUnit::reread(Reread how)
{
    if (how == Reread::SameRecord) {
        m_dataSet->fullRefresh();
    } else {
        m_dataSet->close();
        m_dataSet->open();
    }
}

void ListEditorUnit::applyListState()
{
    setEditing(false);
}

// The key is taken right after insert, before defaults and post. If a later step throws, the key
// stays in m_added until the next Save or Cancel clears it.
bool ListEditorUnit::add()
{
    return guarded(m_window, [&] {
        m_dataSet->insert();
        m_added.append(m_dataSet->keyValue());
        if (defaults)
            defaults(*m_dataSet);
        m_dataSet->post();
        setEditing(true);
        if (focusEditor)
            focusEditor();
    });
}

// This only switches to the editor page; apart from recordCount it calls no data set method, and
// it runs outside guarded.
bool ListEditorUnit::edit()
{
    // With an empty nothingToEdit, Edit goes on even when the data set has no records.
    if (!nothingToEdit.isEmpty() && m_dataSet->recordCount() <= 0) {
        showInfo(nothingToEdit, m_window);
        return false;
    }
    setEditing(true);
    if (focusEditor)
        focusEditor();
    return true;
}

// done tells a completed delete from a declined one, because a return from the lambda still counts
// as success for guarded. Without confirmDelete the record is deleted without asking.
bool ListEditorUnit::remove()
{
    bool done = false;
    const bool ok = guarded(m_window, [&] {
        if (confirmDelete && !confirmDelete())
            return;
        m_dataSet->remove();
        done = true;
    });
    return ok && done;
}

// If check() returns false, checked stays false, and the method returns false without calling
// saveFailed. If beforePost, post or commit throws, checked is true and committed false, so
// saveFailed runs. If afterCommit or the reread throws, committed is already true and saveFailed
// is skipped, but the method returns false.
bool ListEditorUnit::save()
{
    bool checked = false;
    bool committed = false;
    const bool ok = guarded(m_window, [&] {
        if (check && !check())
            return;
        checked = true;
        if (beforePost)
            beforePost();
        try {
            if (m_dataSet->isEditing())
                m_dataSet->post();
            m_dataSet->transaction()->commitRetaining();
        } catch (const fb::Error &e) {
            if (saveError.isEmpty())
                throw;
            throw e.explained(saveError);
        }
        committed = true;
        m_added.clear();
        if (afterCommit)
            afterCommit();
        reread(rereadAfterSave);
        setEditing(false);
    });
    if (checked && !committed && saveFailed)
        saveFailed();
    return ok && checked;
}

bool ListEditorUnit::cancel()
{
    // m_added is cleared because the rollback has discarded the records Add posted.
    return guarded(m_window, [&] {
        m_dataSet->cancel();
        m_dataSet->transaction()->rollbackRetaining();
        m_added.clear();
        reread(rereadAfterCancel);
        setEditing(false);
    });
}

// m_closing is true only while m_window->close() runs, so the window's closeEvent, which calls
// mayClose, passes without asking canClose a second time. The rollback resets it on return.
bool ListEditorUnit::close()
{
    if (!mayClose())
        return false;
    const QScopedValueRollback closing(m_closing, true);
    if (m_window)
        m_window->close();
    return true;
}

// The order matters: a close that close() has already approved wins over the editing state,
// editing blocks any other close, and with no canClose set the window may close.
bool ListEditorUnit::mayClose()
{
    if (m_closing)
        return true;
    if (m_editing)
        return false;
    return !canClose || canClose();
}

} // namespace protocol
