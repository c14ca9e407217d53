/*
 * Shows each report tab as a vertical strip of side tabs with one read-only grid per page. A
 * page's statement is loaded into the shared report query Tbl_Rapor when the tab is shown or the
 * user picks a page. Because all grids share one query, boundGrid tracks the single grid attached
 * to it, and loadPage detaches the others before the query is replaced. Showing the tab always
 * selects and loads the first page, and the button exports the current page's grid. TListelerTab
 * adds a filter strip whose in-memory record feeds the job-card km page, and draws overdue
 * vehicles red in the maintenance list.
 */
#include "ui/lists/reporttab.h"

#include "data/datamodul.h"
#include "ui/lists/excelexport.h"
#include "widgets/datagrid.h"
#include "widgets/dbedits.h"
#include "widgets/errorreport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid that shows the report query now; every other one lets go of it.
QPointer<DataGrid> &boundGrid()
{
    // A QPointer empties itself when its grid is destroyed, so a deleted grid is never detached.
    static QPointer<DataGrid> grid;
    return grid;
}

// The fixed width of every side tab; tabSizeHint gives all tabs this width, whatever their text.
constexpr int SideTabWidth = 290;

class SidePageControl : public QTabWidget
{
public:
    explicit SidePageControl(QWidget *parent) : QTabWidget(parent)
    {
        // Set before any tab is added, so every page's tab goes through the custom painting.
        setTabBar(new SideTabBar(this));
    }
};

} // namespace

// ---------------------------------------------------------------------------

SideTabBar::SideTabBar(QWidget *parent) : QTabBar(parent)
{
    // Tabs keep their hinted size instead of stretching, and scroll buttons appear when the tabs
    // do not fit.
    setExpanding(false);
    setUsesScrollButtons(true);
}

QSize SideTabBar::tabSizeHint(int index) const
{
    // Height follows the caption's line count. A caption with one "\n", such as the 30-day
    // training reminder, gives 2 lines and a height of two line spacings plus 14.
    const int lines = int(tabText(index).count(QLatin1Char('\n'))) + 1;
    return {SideTabWidth, lines * fontMetrics().lineSpacing() + 14};
}

// Draws each tab itself so the text stays level although the bar sits on the west side. The text
// is removed from the option before the shape is drawn, so it appears only once, from drawText.
void SideTabBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab opt;
        initStyleOption(&opt, i);
        const QString text = opt.text;
        opt.text.clear();
        opt.shape = QTabBar::RoundedNorth; // the frame only; the text is drawn level
        painter.drawControl(QStyle::CE_TabBarTabShape, opt);
        // The light fill marks a hovered tab that is not selected. State_MouseOver needs the
        // WA_Hover attribute that the tab's constructor sets on this bar.
        if (opt.state & QStyle::State_MouseOver && !(opt.state & QStyle::State_Selected))
            painter.fillRect(opt.rect.adjusted(1, 1, -1, -1), QColor(0xdb, 0xe7, 0xf6));
        QFont f = font();
        f.setBold(opt.state & QStyle::State_Selected);
        painter.setFont(f);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(opt.rect.adjusted(8, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

// ---------------------------------------------------------------------------

TReportTab::TReportTab(const QString &pageControl, const QString &exportButton,
                       QList<reports::Page> pages, QWidget *parent)
    : QWidget(parent), m_pages(std::move(pages))
{
    m_pageControl = new SidePageControl(this);
    m_pageControl->setObjectName(pageControl);
    m_pageControl->setTabPosition(QTabWidget::West);
    m_pageControl->tabBar()->setAttribute(Qt::WA_Hover);

    // m_sheets and m_grids are pushed in page order, so index i of each belongs to m_pages[i].
    for (const reports::Page &p : m_pages) {
        auto *sheet = new QWidget(m_pageControl);
        sheet->setObjectName(p.sheet);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(2, 2, 2, 2);
        auto *grid = new DataGrid(sheet);
        grid->setObjectName(QStringLiteral("cxGrid%1").arg(p.grid));
        grid->view()->setObjectName(QStringLiteral("cxGridDBBandedTableView%1").arg(p.grid));
        grid->setColumns(p.columns);
        grid->setFilterRowVisible(true);
        grid->setFooterVisible(true);
        grid->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(grid, 1);
        m_pageControl->addTab(sheet, p.caption);
        m_sheets.push_back(sheet);
        m_grids.push_back(grid);
    }

    m_export = new QPushButton(QStringLiteral("Listeyi Excel'e \nAktar >>"), this);
    m_export->setObjectName(exportButton);
    m_export->setAutoDefault(false);
    QFont bold = m_export->font();
    bold.setBold(true);
    m_export->setFont(bold);
    m_export->setMinimumSize(120, 44);
    auto *panel = new QVBoxLayout;
    panel->addWidget(m_export);
    panel->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pageControl, 1);
    layout->addLayout(panel);

    // Connected after the tabs are added, because adding the first tab makes QTabWidget emit
    // currentChanged(0), which would otherwise load a page while the tab is still being built.
    connect(m_pageControl, &QTabWidget::currentChanged, this, &TReportTab::pageChanged);
    connect(m_export, &QPushButton::clicked, this, &TReportTab::exportClick);
}

bool TReportTab::loadPage(int position)
{
    // Returns false without loading for a position out of range or while there is no data module.
    if (position < 0 || position >= pageCount() || !Frm_DataModule)
        return false;
    ds::DataSet &report = Frm_DataModule->Tbl_Rapor;
    DataGrid *grid = m_grids[size_t(position)];
    QPointer<DataGrid> &bound = boundGrid();
    // Only one grid is attached to the report query at a time. The previous grid is detached
    // first, so it never shows the new page's rows under its own columns.
    if (bound && bound != grid)
        bound->setDataSet(nullptr);
    if (grid->dataSet() == &report)
        grid->setDataSet(nullptr); // the query is replaced under it
    bound = grid;
    // beforeLoad runs inside the same guard as the load, so an exception from either goes the same
    // way.
    const bool loaded = guarded(this, [&] {
        beforeLoad(position);
        reports::load(report, m_pages[position].query());
    });
    // The grid is attached even after a failure; the query is then closed and the grid shows no
    // rows. The filter row is reapplied only when rows were loaded.
    grid->setDataSet(&report);
    if (loaded)
        grid->applyFilter();
    return loaded;
}

void TReportTab::showTab()
{
    {
        // m_showingTab keeps pageChanged from loading while the index is set, so the page loads
        // exactly once. With page 2 current, setting 0 emits currentChanged(0), which would load
        // page 0 before the explicit load did it again. With page 0 already current, no signal
        // comes, which is why the explicit load is needed.
        const QScopedValueRollback guard(m_showingTab, true);
        m_pageControl->setCurrentIndex(0);
    }
    loadPage(0);
}

void TReportTab::pageChanged(int position)
{
    if (!m_showingTab)
        loadPage(position);
}

void TReportTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window coming back from the task bar is not the tab being shown.
    if (!event->spontaneous())
        showTab();
}

void TReportTab::exportClick()
{
    DataGrid *grid = this->grid(m_pageControl->currentIndex());
    // A failing export goes through the same guard as a failing load.
    guarded(this, [&] { excelexport::exportGrid(*grid, this); });
}

// ---------------------------------------------------------------------------

TListelerTab::TListelerTab(QWidget *parent)
    : TReportTab(QStringLiteral("cxPageControl2"), QStringLiteral("cxButton14"),
                 reports::listelerPages(), parent)
{
    setObjectName(QStringLiteral("ListelerTab"));
    // The cast relies on the constructor giving every sheet a QVBoxLayout. The strip goes in above
    // the grid of the job-card km page, position 3.
    auto *sheetLayout = static_cast<QVBoxLayout *>(sheet(3)->layout());
    sheetLayout->insertWidget(0, buildStrip());
    // Replaces the page's build function. With the filter record closed or empty, the statement is
    // the unfiltered one; otherwise the start date, end date and job type come from its record.
    // jobCardKmQuery drops the dates unless both are given, and the type when it is empty.
    setPageBuild(3, [this] {
        ds::DataSet &f = *m_sorgu;
        if (!f.isOpen() || f.recordCount() == 0)
            return reports::jobCardKmQuery({}, {}, {});
        return reports::jobCardKmQuery(f.fieldValue(QStringLiteral("FTARIH")),
                                       f.fieldValue(QStringLiteral("ETARIH")),
                                       f.fieldValue(QStringLiteral("ISTIPI")).toString());
    });

    // The maintenance list: vehicles past their maintenance km in red, but
    // the selected row keeps the selection's colours outside the cell cursor.
    DataGrid *bakim = grid(4);
    bakim->setCellTextColor([bakim](int row, int column) {
        ds::DataSet *d = bakim->dataSet();
        if (!d || !d->isOpen())
            return QColor();
        // Field positions are looked up for each cell, so a query without these columns draws
        // nothing red.
        const int due = d->fieldIndex(QStringLiteral("BAKIM_KM"));
        const int current = d->fieldIndex(QStringLiteral("OP_KM"));
        if (due < 0 || current < 0 ||
            !reports::pastMaintenance(d->value(row, due), d->value(row, current)))
            return QColor();
        if (row == bakim->focusedRow() && column != bakim->view()->currentIndex().column())
            return QColor();
        return QColor(255, 0, 0);
    });
}

QWidget *TListelerTab::buildStrip()
{
    // The filter record: one record in memory, never written anywhere. It is
    // opened the first time the list is shown and keeps what the user
    // entered while the main window lives.
    m_sorgu =
        std::make_unique<ds::DataSet>(&Frm_DataModule->Database, &Frm_DataModule->pFIBTransaction1);
    m_sorgu->setObjectName(QStringLiteral("Tbl_Sorgu"));
    // "where 1=0" opens with the three typed, empty columns and no row.
    m_sorgu->setSelectSql(
        QStringLiteral("select cast(null as date) as FTARIH, cast(null as date) as ETARIH, "
                       "cast(null as varchar(150)) as ISTIPI from rdb$database where 1=0"));
    // Kept in memory only: a post (which nothing here asks for) writes nothing.
    m_sorgu->setInsertSql(QStringLiteral("execute block as begin end"));

    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel_Sorgu"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 4, 4, 4);
    cxDateEdit1 = new DbDateEdit(strip);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit2 = new DbDateEdit(strip);
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    cxLookupCombo1 = new DbLookupCombo(strip);
    cxLookupCombo1->setObjectName(QStringLiteral("cxLookupComboBox1"));
    cxButton22 = new QPushButton(QStringLiteral("Listele"), strip);
    cxButton22->setObjectName(QStringLiteral("cxButton22"));
    cxButton22->setAutoDefault(false);
    cxDateEdit1->setDataField(m_sorgu.get(), QStringLiteral("FTARIH"));
    cxDateEdit2->setDataField(m_sorgu.get(), QStringLiteral("ETARIH"));
    cxLookupCombo1->setDataField(m_sorgu.get(), QStringLiteral("ISTIPI"));
    // The job-type choices come from IS_TIPI_TANIM in Tbl_IsTipi.
    cxLookupCombo1->setListSource(&Frm_DataModule->Tbl_IsTipi, QStringLiteral("IS_TIPI_TANIM"));
    for (DbTextEditor *e :
         std::initializer_list<DbTextEditor *>{cxDateEdit1, cxDateEdit2, cxLookupCombo1})
        e->setDeleteClears(true);
    cxDateEdit1->setFixedWidth(110);
    cxDateEdit2->setFixedWidth(110);
    cxLookupCombo1->setMinimumWidth(200);
    row->addWidget(new QLabel(QStringLiteral("Başlangıç :"), strip));
    row->addWidget(cxDateEdit1);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("Bitiş :"), strip));
    row->addWidget(cxDateEdit2);
    row->addSpacing(8);
    row->addWidget(new QLabel(QStringLiteral("İş Tipi :"), strip));
    row->addWidget(cxLookupCombo1);
    row->addSpacing(8);
    row->addWidget(cxButton22);
    row->addStretch(1);
    connect(cxButton22, &QPushButton::clicked, this, &TListelerTab::cxButton22Click);
    return strip;
}

void TListelerTab::beforeLoad(int position)
{
    // The filter record is opened the first time the job-card km page loads, inside the load
    // guard, so the build function finds it open. No other page touches it.
    if (position == 3 && !m_sorgu->isOpen())
        m_sorgu->open();
}

void TListelerTab::cxButton22Click()
{
    // Reloads the job-card km page, whose build function reads the current filter choices.
    loadPage(3);
}
