/*
 * Builds the two-page window that the company and user windows share. It has a tab widget with a
 * list page (a DataGrid over the data set and a button row) and an editor page (a DbPropertyList
 * bound to the same data set, with its own button row). A subclass adds its columns and buttons,
 * then calls makeUnit, which needs those buttons and the property list to exist, and last
 * FormCreate, which reopens the data set. Save checks use checkRecords, which finds added records
 * through rowOfKey, and takenElsewhere, which queries the table inside the data set's own
 * transaction. Every close request passes through the unit's mayClose guard in closeEvent.
 */
#include "ui/admin/listeditorwindow.h"

#include "fb/statement.h"
#include "widgets/dbpropertylist.h"
#include "widgets/dialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Tabs of a fixed width that light up under the mouse.
QString tabStyle(int width)
{
    // Only %1 is substituted: a tabWidth of 125 gives "width: 125px" for every tab.
    return QStringLiteral(
               "QTabBar::tab { width: %1px; height: 22px; margin-right: 2px;"
               " border: 1px solid #9aa9bd; border-bottom: none;"
               " border-top-left-radius: 3px; border-top-right-radius: 3px;"
               " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f6f9, stop:1 "
               "#dde3eb); }"
               "QTabBar::tab:selected { background: white; }"
               "QTabBar::tab:hover:!selected { background: qlineargradient(x1:0, y1:0, x2:0, "
               "y2:1, stop:0 #fff6d5, stop:1 #ffe08a); }")
        .arg(width);
}

QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, a focused button does not become the default button that Enter would
    // press.
    b->setAutoDefault(false);
    b->setMinimumSize(110, 28);
    return b;
}

} // namespace

ListEditorWindow::ListEditorWindow(QWidget *parent, ds::DataSet *dataSet, const Shape &shape)
    : ModalWindow(parent, shape.size), m_dataSet(dataSet)
{
    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->tabBar()->setStyleSheet(tabStyle(shape.tabWidth));
    // Without WA_Hover the tab bar gets no hover updates, so the :hover rule in the style sheet
    // would not apply.
    cxPageControl1->tabBar()->setAttribute(Qt::WA_Hover);

    // The list page.
    cxTabSheet1 = new QWidget(cxPageControl1);
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    cxGrid1 = new DataGrid(dataSet, cxTabSheet1);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->setFilterRowVisible(false);
    cxGrid1->setFooterVisible(false);
    cxGrid1->setHeaderHeight(23);
    cxGrid1->setColumnsFillWidth(true);
    cxGrid1->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *listLayout = new QVBoxLayout(cxTabSheet1);
    listLayout->setContentsMargins(6, 6, 6, 6);
    listLayout->addWidget(cxGrid1, 1);
    m_listRow = new QHBoxLayout;
    // The stretch comes first: addListButton inserts before it and addCloseButton appends after
    // it, which pushes "Kapat" to the right edge.
    m_listRow->addStretch(1);
    listLayout->addLayout(m_listRow);
    cxPageControl1->addTab(cxTabSheet1, shape.listPage);

    // The editor page.
    cxTabSheet2 = new QWidget(cxPageControl1);
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    cxDBVerticalGrid1 = new DbPropertyList(cxTabSheet2);
    cxDBVerticalGrid1->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    cxDBVerticalGrid1->setDataSet(dataSet);
    cxDBVerticalGrid1->setValueColor(Qt::blue);
    auto *editorLayout = new QVBoxLayout(cxTabSheet2);
    editorLayout->setContentsMargins(6, 6, 6, 6);
    editorLayout->addWidget(cxDBVerticalGrid1, 1);
    m_editorRow = new QHBoxLayout;
    // With the stretch first, every addEditorButton call appends to the right, so "Kaydet" and
    // "İptal" sit at the right in call order.
    m_editorRow->addStretch(1);
    editorLayout->addLayout(m_editorRow);
    cxPageControl1->addTab(cxTabSheet2, shape.editorPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(cxPageControl1);
}

ListEditorWindow::~ListEditorWindow()
{
    FormClose();
}

void ListEditorWindow::FormCreate()
{
    // Closing first makes the select run again even when the data set was already open.
    m_dataSet->close();
    m_dataSet->open();
}

void ListEditorWindow::FormShow()
{
    cxGrid1->view()->setFocus(Qt::OtherFocusReason);
}

void ListEditorWindow::FormClose()
{
    m_dataSet->close();
}

void ListEditorWindow::showEvent(QShowEvent *event)
{
    ModalWindow::showEvent(event);
    // showEvent fires on every show; the flag lets FormShow run only on the first.
    if (!m_formShowRun) {
        m_formShowRun = true;
        FormShow();
    }
}

void ListEditorWindow::setListColumns(const QList<GridColumn> &columns)
{
    // The icon column is always column 0, so the subclass's columns start at index 1.
    GridColumn icon;
    icon.name = QStringLiteral("cxGrid1DBTableView1Icon");
    icon.width = 24;
    icon.fixedWidth = true;
    icon.focusable = false;
    icon.icon = style()->standardIcon(QStyle::SP_FileIcon);
    QList<GridColumn> all{icon};
    all += columns;
    cxGrid1->setColumns(all);
    for (int c = 0; c < cxGrid1->columnCount(); ++c)
        cxGrid1->setHeaderFilterEnabled(c, false);
}

QPushButton *ListEditorWindow::addListButton(const char *name, const QString &caption)
{
    QPushButton *b = button(name, caption, cxTabSheet1);
    // count() - 1 is the stretch's index. With only the stretch it is 0; after two buttons, count
    // is 3 and the third button goes in at 2.
    m_listRow->insertWidget(m_listRow->count() - 1, b); // before the stretch
    return b;
}

QPushButton *ListEditorWindow::addCloseButton(const char *name, const QString &caption)
{
    QPushButton *b = button(name, caption, cxTabSheet1);
    m_listRow->addWidget(b);
    return b;
}

QPushButton *ListEditorWindow::addEditorButton(const char *name, const QString &caption)
{
    QPushButton *b = button(name, caption, cxTabSheet2);
    m_editorRow->addWidget(b);
    return b;
}

void ListEditorWindow::makeUnit(const protocol::ListEditorUnit::Controls &controls)
{
    protocol::ListEditorUnit::Controls c = controls;
    c.editor = cxDBVerticalGrid1;
    // Going back to the list page also returns the focus to the grid's view.
    c.showPage = [this](bool editorPage) {
        cxPageControl1->setCurrentWidget(editorPage ? cxTabSheet2 : cxTabSheet1);
        if (!editorPage)
            cxGrid1->view()->setFocus(Qt::OtherFocusReason);
    };
    m_unit = new protocol::ListEditorUnit(m_dataSet, this, c, this);
    m_unit->focusEditor = [this] { focusFirstRow(); };
    // The unit's initial list state is applied only after focusEditor is set.
    m_unit->applyListState();
}

void ListEditorWindow::focusFirstRow()
{
    if (cxDBVerticalGrid1->rowCount() > 0)
        cxDBVerticalGrid1->focusRow(0);
}

int ListEditorWindow::rowOfKey(const QVariant &key) const
{
    const int f = m_dataSet->fieldIndex(m_dataSet->keyField());
    // If the key field is not found, f is -1, the loop does not run, and the result is -1.
    for (int row = 0; f >= 0 && row < m_dataSet->recordCount(); ++row)
        if (m_dataSet->value(row, f) == key)
            return row;
    return -1;
}

bool ListEditorWindow::checkRecords(const std::function<QString(int row)> &problem)
{
    // The current row is checked first; a current index of -1 is skipped below. For example,
    // current row 2 with added keys at rows 2 and 5 gives rows {2, 5}.
    QList<int> rows{m_dataSet->currentIndex()};
    for (const QVariant &key : m_unit->addedKeys()) {
        const int row = rowOfKey(key);
        if (row >= 0 && !rows.contains(row))
            rows << row;
    }
    for (int row : rows) {
        if (row < 0)
            continue;
        const QString text = problem(row);
        if (text.isEmpty())
            continue;
        // The faulty row becomes current before the message, so the property list shows the record
        // the message is about.
        m_dataSet->setCurrentIndex(row);
        showInfo(text, this);
        focusFirstRow();
        return false;
    }
    return true;
}

bool ListEditorWindow::takenElsewhere(const QString &table, const QString &field,
                                      const QVariant &value, int row) const
{
    const QVariant key = m_dataSet->value(row, m_dataSet->requireField(m_dataSet->keyField()));
    // The other rows as this transaction sees them: committed by anyone, or
    // posted here and not yet committed.
    fb::Statement s(
        *m_dataSet->connection(), *m_dataSet->transaction(),
        QStringLiteral("select count(*) from %1 where %2 = :V and ID <> :ID").arg(table, field));
    s.setParameter(QStringLiteral("V"), value);
    s.setParameter(QStringLiteral("ID"), key);
    s.open();
    // If no row is fetched, the result is false, the same as a count of zero.
    return s.fetch() && s.value(0).toLongLong() > 0;
}

void ListEditorWindow::escapePressed()
{
    // Closing is "Kapat"'s alone, with its guard.
}

void ListEditorWindow::closeEvent(QCloseEvent *event)
{
    // Before makeUnit has run there is no unit, and the close goes straight to the base class.
    if (m_unit && !m_unit->mayClose()) {
        event->ignore();
        return;
    }
    ModalWindow::closeEvent(event);
}
