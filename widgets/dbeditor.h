#pragma once

// The common part of every data-aware editor: it binds a widget to one field
// of a data set, shows the current record's value and writes what the user
// changes.
//
// Rules every editor keeps:
// - showing a value never writes it: moves, re-reads, posts and cancels only
//   refresh the display, so they cannot put a record into editing;
// - the first keystroke puts the record into editing; text is written into
//   the record as soon as it converts for the field (a whole date, a number),
//   and what does not convert stays in the editor as pending text;
// - pending text is written when the user leaves the editor (a bad date then
//   shows its message and nothing is written) and, through the flush the
//   editor registers, before every post of the data set (a bad text then
//   stops the post);
// - every write is guarded: an error shows in the program's error box.
//
// The editors still follow the data set while disabled: a disabled panel
// shows the current record and takes no input.

#include "dataset/dataset.h"

#include <QObject>
#include <QPointer>
#include <QScopedValueRollback>
#include <QString>
#include <memory>

class QKeyEvent;
class QWidget;

class DbEditor;

// The signals of one editor. Both come only from what the user does.
class DbBinding : public QObject
{
    Q_OBJECT
public:
    DbEditor *editor() const { return m_editor; }

signals:
    // A change by the user was written into the record.
    void edited();
    // The user has finished a change: left the editor or pressed Enter after
    // typing, picked a value, clicked the box. Not emitted when the text could
    // not be written.
    void accepted();

private:
    friend class DbEditor;
    explicit DbBinding(DbEditor *editor) : m_editor(editor) {}
    DbEditor *m_editor;
};

class DbEditor
{
public:
    virtual ~DbEditor();
    DbEditor(const DbEditor &) = delete;
    DbEditor &operator=(const DbEditor &) = delete;

    // Binds the editor to a field (found by name, ignoring case); a null data
    // set unbinds it. The value of the current record shows at once.
    void setDataField(ds::DataSet *dataSet, const QString &field);
    ds::DataSet *dataSet() const { return m_dataSet; }
    const QString &fieldName() const { return m_fieldName; }
    // Index of the field in the data set, or -1.
    int fieldIndex() const;

    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool isReadOnly() const = 0;

    // Delete empties the whole value at once (instead of deleting a character).
    void setDeleteClears(bool on) { m_deleteClears = on; }
    bool deleteClears() const { return m_deleteClears; }

    // Typed text not yet written into the record (half a date, say).
    bool hasPendingText() const { return m_pending; }
    // Writes pending text into the record; throws ds::InputError when it does
    // not convert (this is what the data set calls before a post).
    void flush();
    // Shows the current record's value again, dropping pending text.
    void refresh();

    QWidget *widget() const { return m_widget; }
    DbBinding *binding() const { return m_binding.get(); }

protected:
    explicit DbEditor(QWidget *self);

    // Shows the value of the current record (no current record: empty). Called
    // while user signals are ignored (see isShowing()).
    virtual void showValue() = 0;
    // Writes what the editor holds into the current record; may throw.
    virtual void writeValue() = 0;
    // Whether what the editor holds can be written now, while typing. Text
    // that cannot stays pending until the user leaves the editor.
    virtual bool canWriteNow() const { return true; }
    // The field was bound or the data set re-opened (a new field layout).
    virtual void fieldBound() {}
    // For the editors, on what the user does:
    // typing (a keystroke changed the text): puts the record into editing and
    // writes the text when it can be written now;
    void userTyped();
    // a whole change at once (a pick, a click, a picture): writes it now;
    void userChanged();
    // leaving the editor or Enter: writes pending text, reports a bad one;
    void userFinished();
    // Delete with setDeleteClears(true): empties the value and writes NULL;
    // call clearDisplay() first.
    void userCleared();
    // Handles Delete when it clears; true when the key was used.
    bool clearOnDelete(QKeyEvent *event);

    // True while the editor is being given a value to show: signals of the
    // widget then are not the user's.
    bool isShowing() const { return m_showing; }
    // Runs f with user signals ignored, to show a value without writing it.
    template <class F> void showing(F &&f)
    {
        QScopedValueRollback<bool> guard(m_showing, true);
        f();
    }
    // Whether the user may change the value now (bound, writable, enabled).
    bool canEdit() const;
    // Shows nothing (used before writing NULL).
    virtual void clearDisplay() = 0;

    int currentRow() const;

private:
    void connectDataSet();
    void showCurrent();
    bool ensureEditing();
    bool write();
    void onFieldChanged(int field);
    void onRowChanged(int row);
    void onReset();

    QWidget *m_widget;
    std::unique_ptr<DbBinding> m_binding;
    QPointer<ds::DataSet> m_dataSet;
    QString m_fieldName;
    mutable int m_field = -1;
    bool m_showing = false; // a value is being shown
    bool m_writing = false; // the editor is writing into the record
    bool m_pending = false; // typed text not yet written
    bool m_changed = false; // changed by the user since the last accepted()
    bool m_deleteClears = false;
    bool m_reported = false; // a bad text was reported; not again until typed
    QList<QPointer<ds::DataSet>> m_flushRegistered;
};
