#pragma once

// A tab of lists: sub-pages stacked down its left edge, one report grid on
// each, and the export button "Listeyi Excel'e Aktar >>" on a panel at the
// right edge that writes the list of the sub-page shown.
//
// - Showing a sub-page loads its list into the report query (Tbl_Rapor) and
//   binds its grid to it; the grid of the page loaded before lets go of the
//   query, so only the grid that fits the query's result shows it.
// - Showing the tab makes position 0 the active sub-page and loads it, also
//   when it was active already.
// - A failure to load is shown in the error report; the grid stays empty
//   and the next showing tries again.
//
// TReportTab serves "Raporlar-1" and "Raporlar-2" as it is; "Listeler"
// (TListelerTab) adds the filter strip of the job-card km list and the red
// rows of the maintenance list.

#include "ui/lists/reportpage.h"

#include <QTabBar>
#include <QWidget>
#include <vector>

class DataGrid;
class DbDateEdit;
class DbLookupCombo;
class QPushButton;
class QTabWidget;

// Tabs stacked down the left edge with horizontal text of one or more lines.
class SideTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit SideTabBar(QWidget *parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
};

class TReportTab : public QWidget
{
    Q_OBJECT
public:
    // pageControl and exportButton are the object names of the inner page
    // control and of the export button.
    TReportTab(const QString &pageControl, const QString &exportButton, QList<reports::Page> pages,
               QWidget *parent = nullptr);

    QTabWidget *pageControl() const { return m_pageControl; }
    QPushButton *exportButton() const { return m_export; }
    int pageCount() const { return int(m_pages.size()); }
    const reports::Page &page(int position) const { return m_pages[position]; }
    QWidget *sheet(int position) const { return m_sheets[size_t(position)]; }
    DataGrid *grid(int position) const { return m_grids[size_t(position)]; }

    // Loads the list of a sub-page; false when it failed (the error is shown).
    bool loadPage(int position);
    // What showing the tab does: position 0 active and loaded.
    void showTab();
    // The export button: writes the grid of the active sub-page.
    void exportClick();

protected:
    void showEvent(QShowEvent *event) override;
    // Lets a tab change a page's query before it loads (the filter strip).
    virtual void beforeLoad(int /*position*/) {}
    void setPageBuild(int position, std::function<reports::Query()> build)
    {
        m_pages[position].build = std::move(build);
    }

private:
    void pageChanged(int position);

    QList<reports::Page> m_pages;
    QTabWidget *m_pageControl = nullptr;
    QPushButton *m_export = nullptr;
    std::vector<QWidget *> m_sheets;
    std::vector<DataGrid *> m_grids;
    bool m_showingTab = false;
};

// "Listeler": the hand-out and training lists and the two mileage lists.
class TListelerTab : public TReportTab
{
    Q_OBJECT
public:
    explicit TListelerTab(QWidget *parent = nullptr);

    // The filter strip of the job-card km list and its record (Tbl_Sorgu):
    // empty until the list is first shown, then kept as long as the window.
    DbDateEdit *cxDateEdit1 = nullptr;       // FTARIH, "Başlangıç :"
    DbDateEdit *cxDateEdit2 = nullptr;       // ETARIH, "Bitiş :"
    DbLookupCombo *cxLookupCombo1 = nullptr; // ISTIPI, "İş Tipi :"
    QPushButton *cxButton22 = nullptr;       // "Listele"
    ds::DataSet *Tbl_Sorgu() const { return m_sorgu.get(); }

    void cxButton22Click();

protected:
    void beforeLoad(int position) override;

private:
    QWidget *buildStrip();
    std::unique_ptr<ds::DataSet> m_sorgu;
};
