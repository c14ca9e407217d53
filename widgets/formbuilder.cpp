/*
 * Lays out an editor panel as a horizontal row of grid columns, each grid holding label-and-editor
 * rows, and binds each created editor to the one data set. Each editor method creates and sizes
 * its editor, then passes it to row. row places the editor in the current grid through addRow and
 * appends it to the Tab order. finish must run last, to keep the rows at the top and chain the Tab
 * order.
 */
#include "widgets/formbuilder.h"

#include "widgets/dbedits.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

FormBuilder::FormBuilder(QWidget *panel, ds::DataSet *dataSet)
    : m_panel(panel), m_dataSet(dataSet), m_columns(new QHBoxLayout(panel))
{
    m_columns->setContentsMargins(2, 2, 2, 2);
    m_columns->setSpacing(0);
    nextColumn();
}

void FormBuilder::nextColumn(int stretch)
{
    // The first column gets no spacing before it, because m_current is still null when the
    // constructor calls this.
    if (m_current)
        m_columns->addSpacing(6);
    m_current = new QGridLayout;
    m_current->setVerticalSpacing(2);
    m_current->setHorizontalSpacing(4);
    m_current->setColumnStretch(1, 1);
    m_columns->addLayout(m_current, stretch);
    // Kept so that finish can add the closing stretch row to every column, not only the current
    // one.
    m_grids.append(m_current);
}

void FormBuilder::setStretch(int stretch)
{
    // Applies to the column started last, not to earlier ones.
    m_columns->setStretchFactor(m_current, stretch);
}

template <class E> E *FormBuilder::bound(E *editor, const char *name, const char *field)
{
    editor->setObjectName(QLatin1String(name));
    editor->setDataField(m_dataSet, QLatin1String(field));
    return editor;
}

void FormBuilder::addRow(const QString &label, QWidget *widget)
{
    // An empty QGridLayout reports one row, so rowCount alone would leave row 0 blank. With
    // nothing at (0,1), the first row goes to 0; after that, rowCount is 1 and (0,1) is taken, so
    // the next row is 1.
    const int r =
        m_current->rowCount() == 1 && !m_current->itemAtPosition(0, 1) ? 0 : m_current->rowCount();
    if (!label.isEmpty()) {
        auto *l = new QLabel(label, m_panel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Without a label, column 0 of the row stays empty, and the editor still lines up with the
        // labelled rows.
        m_current->addWidget(l, r, 0);
    }
    m_current->addWidget(widget, r, 1);
}

DbLineEdit *FormBuilder::line(const char *name, const char *field, const QString &label)
{
    auto *e = bound(new DbLineEdit(m_panel), name, field);
    e->setFixedHeight(RowHeight);
    row(label, e, {e});
    return e;
}

DbDateEdit *FormBuilder::date(const char *name, const char *field, const QString &label)
{
    auto *e = bound(new DbDateEdit(m_panel), name, field);
    e->setFixedSize(DateWidth, RowHeight);
    row(label, e, {e});
    return e;
}

DbTimeEdit *FormBuilder::time(const char *name, const char *field, const QString &label)
{
    auto *e = bound(new DbTimeEdit(m_panel), name, field);
    e->setFixedSize(70, RowHeight);
    row(label, e, {e});
    return e;
}

DbMemo *FormBuilder::memo(const char *name, const char *field, const QString &label, int height)
{
    auto *e = bound(new DbMemo(m_panel), name, field);
    e->setFixedHeight(height);
    e->setDeleteClears(true);
    row(label, e, {e});
    return e;
}

DbComboBox *FormBuilder::combo(const char *name, const char *field, const QString &label,
                               const QStringList &items)
{
    auto *e = new DbComboBox(m_panel);
    e->setItems(items);
    bound(e, name, field);
    e->setFixedHeight(RowHeight);
    row(label, e, {e});
    return e;
}

DbLookupCombo *FormBuilder::lookup(const char *name, const char *field, const QString &label,
                                   ds::DataSet *list, const char *listField)
{
    auto *e = new DbLookupCombo(m_panel);
    e->setListSource(list, QLatin1String(listField));
    bound(e, name, field);
    e->setFixedHeight(RowHeight);
    row(label, e, {e});
    return e;
}

DbCheckBox *FormBuilder::check(const char *name, const char *field, const QString &caption)
{
    auto *e = bound(new DbCheckBox(caption, m_panel), name, field);
    e->setFixedHeight(RowHeight);
    row(QString(), e, {e});
    return e;
}

void FormBuilder::row(const QString &label, QWidget *widget, QList<QWidget *> tabOrder)
{
    addRow(label, widget);
    m_order.append(tabOrder);
}

void FormBuilder::leading(QWidget *widget)
{
    // Before the first column, whatever has been added to it already.
    m_columns->insertWidget(0, widget, 0, Qt::AlignTop);
    // The spacing at index 1 sits between the leading widget and the first column. The widget also
    // goes first in the Tab order.
    m_columns->insertSpacing(1, 4);
    m_order.prepend(widget);
}

void FormBuilder::finish()
{
    for (QGridLayout *g : m_grids)
        g->setRowStretch(g->rowCount(), 1);
    // Each pair of neighbours is linked in m_order's sequence, so with fewer than two editors
    // nothing is set.
    for (qsizetype i = 0; i + 1 < m_order.size(); ++i)
        QWidget::setTabOrder(m_order[i], m_order[i + 1]);
}
