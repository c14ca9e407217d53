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

    ds::DataSet *dataSet() const { return m_dataSet; }

private:
    void setBrowsing();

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

    ListEditorUnit(ds::DataSet *dataSet, QWidget *window, Controls controls,
                   QObject *parent = nullptr);

    // Gives a new record its defaults before it is posted.
    std::function<void(ds::DataSet &)> defaults;
    // The member's checks before Save; shows its own message and returns
    // false to stop the Save.
    std::function<bool()> check;
    // Delete's guards and question; returns whether to delete.
    std::function<bool()> confirmDelete;

    void applyListState(); // editor and Save/Cancel off, Close on
    bool add();
    bool edit();
    bool remove();
    bool save();
    bool cancel();

private:
    void setEditing(bool editing);

    ds::DataSet *m_dataSet;
    QPointer<QWidget> m_window;
    Controls m_controls;
};

} // namespace protocol
