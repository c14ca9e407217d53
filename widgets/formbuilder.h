#pragma once

// Builds an editor panel: labelled data-aware editors in columns, one row per
// field, all bound to one data set. The labels stand right-aligned before
// their editors; every editor row is the same height, so columns line up.
// The Tab (and Enter) order is the order in which the editors were added,
// column after column.
//
//     FormBuilder form(panel, &dataSet);
//     form.line("cxDBTextEdit3", "PLAKA", "Araç Plaka :");
//     form.nextColumn();
//     form.date("cxDBDateEdit1", "SIGORTA", "Sigorta :");
//     form.finish();

#include "dataset/dataset.h"

#include <QList>
#include <QString>

class DbCheckBox;
class DbComboBox;
class DbDateEdit;
class DbLineEdit;
class DbLookupCombo;
class DbMemo;
class DbTimeEdit;
class QGridLayout;
class QHBoxLayout;
class QWidget;

class FormBuilder
{
public:
    static constexpr int RowHeight = 21;
    static constexpr int DateWidth = 110;

    // Lays the columns out in panel (which must have no layout yet).
    FormBuilder(QWidget *panel, ds::DataSet *dataSet);

    // Starts a further column, spaced from the one before.
    void nextColumn(int stretch = 1);
    // The share of the panel's width the current column takes.
    void setStretch(int stretch);

    DbLineEdit *line(const char *name, const char *field, const QString &label);
    DbDateEdit *date(const char *name, const char *field, const QString &label);
    DbTimeEdit *time(const char *name, const char *field, const QString &label);
    DbMemo *memo(const char *name, const char *field, const QString &label, int height);
    DbComboBox *combo(const char *name, const char *field, const QString &label,
                      const QStringList &items);
    DbLookupCombo *lookup(const char *name, const char *field, const QString &label,
                          ds::DataSet *list, const char *listField);
    // A check box carries its caption itself; it stands in the editor column.
    DbCheckBox *check(const char *name, const char *field, const QString &caption);
    // Any widget (an editor with a button beside it, a picture) in a row of
    // its own; editors given in tabOrder join the Tab order.
    void row(const QString &label, QWidget *widget, QList<QWidget *> tabOrder = {});
    // A widget that stands before the columns (the photograph), at the top.
    void leading(QWidget *widget);

    // Ends the columns (the rows stay at the top) and sets the Tab order.
    void finish();

    QWidget *panel() const { return m_panel; }
    ds::DataSet *dataSet() const { return m_dataSet; }
    // The editors in Tab order.
    const QList<QWidget *> &editors() const { return m_order; }

private:
    template <class E> E *bound(E *editor, const char *name, const char *field);
    void addRow(const QString &label, QWidget *widget);

    QWidget *m_panel;
    ds::DataSet *m_dataSet;
    QHBoxLayout *m_columns;
    QGridLayout *m_current = nullptr;
    QList<QGridLayout *> m_grids;
    QList<QWidget *> m_order;
};
