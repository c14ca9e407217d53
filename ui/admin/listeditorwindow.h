#pragma once

// The shape the company and user windows share: a fixed modal window with a
// page control of two pages, a list page (the list, its commands, "Kapat" at
// the right edge) and an editor page (a property list over the current
// record, "Kaydet" and "İptal"), run by the list-and-editor form of the
// editing protocol. Each window declares its columns, rows, buttons and
// texts, and its own steps.
//
// The window closes only through "Kapat" and its guard: Escape does nothing,
// and a close asked for by the window system meets the same guard.

#include "protocol/editprotocol.h"
#include "widgets/datagrid.h"
#include "widgets/modalwindow.h"

class DbPropertyList;
class QBoxLayout;
class QPushButton;
class QTabWidget;

class ListEditorWindow : public ModalWindow
{
    Q_OBJECT
public:
    struct Shape
    {
        QSize size;
        int tabWidth = 100;
        QString listPage; // tab captions
        QString editorPage;
    };

    ListEditorWindow(QWidget *parent, ds::DataSet *dataSet, const Shape &shape);
    ~ListEditorWindow() override; // FormClose

    QTabWidget *cxPageControl1 = nullptr;
    QWidget *cxTabSheet1 = nullptr; // list page
    QWidget *cxTabSheet2 = nullptr; // editor page
    DataGrid *cxGrid1 = nullptr;    // its view is cxGrid1DBTableView1
    DbPropertyList *cxDBVerticalGrid1 = nullptr;

    protocol::ListEditorUnit *unit() const { return m_unit; }
    ds::DataSet *dataSet() const { return m_dataSet; }

protected:
    // The list's columns after the narrow icon column; read-only, filling
    // the width, without filters.
    void setListColumns(const QList<GridColumn> &columns);
    // A command of the list page, left to right; "Kapat" goes to the right edge.
    QPushButton *addListButton(const char *name, const QString &caption);
    QPushButton *addCloseButton(const char *name, const QString &caption);
    // "Kaydet" and "İptal" at the editor page's right; other controls of
    // the editor page go to the left of its bottom row (insert at 0).
    QPushButton *addEditorButton(const char *name, const QString &caption);
    QBoxLayout *editorBottomRow() const { return m_editorRow; }
    // The unit over the buttons; the list page shown, Save and Cancel off.
    void makeUnit(const protocol::ListEditorUnit::Controls &controls);
    // Focus on the property list's first row with its text selected.
    void focusFirstRow();
    // The data set's row of a key, or -1.
    int rowOfKey(const QVariant &key) const;
    // Save's check over the current record and every record added since
    // the last Save (all of them become permanent): problem gives a
    // record's message, or nothing. At the first record with a problem the
    // list moves to it, the message is shown (caption "Bilgi") and the focus
    // goes to the first row. Returns whether every record passed.
    bool checkRecords(const std::function<QString(int row)> &problem);
    // Whether a row of the table other than the data set's row holds value
    // in field, as this transaction sees the table (committed by anyone, or
    // posted here) and as the database compares (trailing blanks ignored).
    bool takenElsewhere(const QString &table, const QString &field, const QVariant &value,
                        int row) const;

    // When the window is created (the member calls it last in its
    // constructor): the data set is opened, its select run anew.
    void FormCreate();
    // When the window is first shown: the focus goes to the list.
    virtual void FormShow();
    // When the window closes: the data set is closed. Nothing is pending
    // then, as the window closes only through "Kapat".
    void FormClose();

    void showEvent(QShowEvent *event) override;
    void escapePressed() override;
    void closeEvent(QCloseEvent *event) override;

private:
    ds::DataSet *m_dataSet;
    protocol::ListEditorUnit *m_unit = nullptr;
    QBoxLayout *m_listRow = nullptr;
    QBoxLayout *m_editorRow = nullptr;
    bool m_formShowRun = false;
};
