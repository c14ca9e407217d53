#pragma once

// The record editing protocol: the Add, Edit, Delete, Save and Cancel commands
// over one data set, which buttons they enable, the data set and transaction
// steps they take and the messages they show. Every window that changes
// stored records uses it, in one of three forms:
//
// - EditorPanelUnit: a grid, an editor panel and five buttons (personnel,
//   vehicles, job cards);
// - GridFormUnit: a modal window whose rows are edited in its grid, with
//   Add row, Delete row, Save and Cancel (hand-outs, trainings, job types);
// - ListEditorUnit: a modal window with a list page (Add, Edit, Delete,
//   Close) and an editor page (Save, Cancel) (companies, users).
//
// A command stops at the first step that fails; the error's own text is shown
// in the error box and the steps after it do not run, so the window stays as
// that step found it. The public command functions never throw.

#include "dataset/dataset.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace protocol {

// Texts of the messages, with the defaults of the editor-panel form.
struct Texts
{
    QString saved = QStringLiteral("Bilgiler Kayıt Edildi.");
    QString cancelled = QStringLiteral("Bilgiler İptal Edildi.");
    QString nothingToDelete = QStringLiteral("Kayıt bulunamadı !");
    QString nothingToDeleteCaption = QStringLiteral("Bilgi");
    bool nothingToDeleteIsWarning = false; // information icon unless set
    QString confirmDelete = QStringLiteral("Kaydı silmek istiyor musunuz ?");
    QString confirmDeleteCaption = QStringLiteral("Bilgi");
};

class EditorPanelUnit : public QObject
{
    Q_OBJECT
public:
    struct Buttons
    {
        QAbstractButton *add = nullptr;
        QAbstractButton *edit = nullptr;
        QAbstractButton *remove = nullptr;
        QAbstractButton *save = nullptr;
        QAbstractButton *cancel = nullptr;
    };

    EditorPanelUnit(ds::DataSet *dataSet, QWidget *panel, Buttons buttons,
                    QObject *parent = nullptr);

    // The editor that takes the focus on Add and Edit.
    void setFirstEditor(QWidget *editor) { m_firstEditor = editor; }
    void setTexts(const Texts &texts) { m_texts = texts; }
    // Member additions: after a new record is begun (defaults), after Add or
    // Edit has set the buttons, and before Save or Cancel take their steps.
    std::function<void()> afterBegin;
    std::function<void()> beforeSaveOrCancel;

    // The layout's start state: Add on, the other four and the panel off.
    void applyStartState();

    // The five commands; each returns whether it ran to its end.
    bool add();
    bool edit();
    bool save();
    bool cancel();
    bool remove();
    // The focused-row rule: Edit and Delete follow the record count.
    void focusedRowChanged();

    // Adding or Editing: from a successful Add or Edit to the next
    // successful Save or Cancel.
    bool isAddingOrEditing() const { return m_addingOrEditing; }
    // Drops the pending record without a rollback and goes back to Browsing
    // (the program is closing and the user does not want it saved).
    void dropPending();

    ds::DataSet *dataSet() const { return m_dataSet; }

private:
    void setBrowsing();
    bool m_addingOrEditing = false;

    ds::DataSet *m_dataSet;
    QPointer<QWidget> m_panel;
    Buttons m_buttons;
    QPointer<QWidget> m_firstEditor;
    Texts m_texts;
};

// The grid form: rows are edited directly in the window's grid.
class GridFormUnit : public QObject
{
    Q_OBJECT
public:
    GridFormUnit(ds::DataSet *dataSet, QWidget *window, QObject *parent = nullptr);

    void setTexts(const Texts &texts) { m_texts = texts; }
    // Gives a new row its defaults (the person, today's date...).
    std::function<void(ds::DataSet &)> defaults;
    // Called after a row is added, to put the grid's focus on the first column.
    std::function<void()> focusFirstColumn;
    // The per-person windows begin editing the new row again after its post.
    bool editAfterAdd = false;

    bool addRow();
    bool deleteRow();
    bool save();   // posts, commits retaining, refreshes, closes the window
    bool cancel(); // cancels, rolls back retaining, refreshes, closes the window

private:
    ds::DataSet *m_dataSet;
    QPointer<QWidget> m_window;
    Texts m_texts;
};

// The list-and-editor form.
class ListEditorUnit : public QObject
{
    Q_OBJECT
public:
    struct Controls
    {
        QAbstractButton *add = nullptr;
        QAbstractButton *edit = nullptr;
        QAbstractButton *remove = nullptr; // may be null: no delete command
        QAbstractButton *save = nullptr;
        QAbstractButton *cancel = nullptr;
        QAbstractButton *close = nullptr;
        QWidget *editor = nullptr;
        // Shows the editor page (true) or the list page (false).
        std::function<void(bool editorPage)> showPage;
    };

    // How the data set is read again after Save or Cancel: back on the same
    // record, or from its first row (closed and opened again).
    enum class Reread { SameRecord, FromFirstRow };

    ListEditorUnit(ds::DataSet *dataSet, QWidget *window, Controls controls,
                   QObject *parent = nullptr);

    // Gives a new record its defaults before it is posted.
    std::function<void(ds::DataSet &)> defaults;
    // Puts the focus into the editor's first row, after Add and Edit.
    std::function<void()> focusEditor;
    // Edit's guard: with no record, this is shown (caption "Bilgi",
    // information icon) and Edit stops. Empty: no guard.
    QString nothingToEdit;
    // The member's checks before Save; shows its own message and returns
    // false to stop the Save.
    std::function<bool()> check;
    // The member's own steps between the check and the post (they may
    // throw, which stops the Save).
    std::function<void()> beforePost;
    // Called when a step after the check failed, to undo what beforePost
    // made outside the database.
    std::function<void()> saveFailed;
    // Called as soon as a Save has committed, before the data set is read
    // again: what the member keeps about pending records is history now.
    std::function<void()> afterCommit;
    // A database error of the post or the commit is shown under this
    // sentence ("... kaydedilemedi."). Empty: the error's own text alone.
    QString saveError;
    Reread rereadAfterSave = Reread::SameRecord;
    Reread rereadAfterCancel = Reread::SameRecord;
    // Delete's guards and question; returns whether to delete.
    std::function<bool()> confirmDelete;
    // Close's guard: shows its own message and returns false to keep the
    // window open.
    std::function<bool()> canClose;

    void applyListState(); // editor and Save/Cancel off, Close on
    bool isEditing() const { return m_editing; }
    // Keys of the records Add has begun since the last Save or Cancel: the
    // records a Save makes permanent besides the current one.
    const QList<QVariant> &addedKeys() const { return m_added; }
    // The commands; each returns whether it ran to its end.
    bool add();
    bool edit();
    bool remove();
    bool save();
    bool cancel();
    // Close: closes the window when mayClose() allows it.
    bool close();
    // Whether the window may close now: never while adding or changing, and
    // only when Close's guard agrees. The window asks it in its closeEvent,
    // so that every way of closing it meets the same guard.
    bool mayClose();

private:
    void setEditing(bool editing);
    void reread(Reread how);

    ds::DataSet *m_dataSet;
    QPointer<QWidget> m_window;
    Controls m_controls;
    bool m_editing = false;
    bool m_closing = false; // close() has passed the guard
    QList<QVariant> m_added;
};

} // namespace protocol
