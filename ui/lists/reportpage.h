#pragma once

// The lists and reminders of the tabs "Listeler", "Raporlar-1" and
// "Raporlar-2" are all made the same way: a page declares the statement it
// loads into the shared report query (Tbl_Rapor), the parameters it binds and
// the columns of its grid, and showing the page loads it. The declarations
// of every page are in reportpages.cpp; the tabs that show them are in
// reporttab.h.
//
// Loading a page: close the report query, give it the page's statement (its
// lines joined by line breaks), bind the parameters, prepare and open it. A
// failure leaves the query closed (the grid shows no rows) and is thrown to
// the caller, which shows it in the error report.

#include "widgets/datagrid.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace ds {
class DataSet;
}

namespace reports {

// Today's date as the lists count it: the workstation's calendar date. Tests
// fix it with setToday (an empty function puts the clock back).
QDate today();
void setToday(std::function<QDate()> today);

// A statement ready to load.
struct Query
{
    QStringList lines;
    QVariantMap params; // by name: QDate or QString values
    QString sql() const { return lines.join(QLatin1Char('\n')); }
};

// A parameter bound at every load: today's date plus some days.
struct DateParam
{
    QString name;
    int daysFromToday = 0;
};

struct Page
{
    QString sheet;   // object name of the sub-page
    QString caption; // its tab's text, line breaks included
    int grid = 0;    // number of its grid: cxGrid<N>, view cxGridDBBandedTableView<N>
    QStringList lines;
    QList<DateParam> params;
    QList<GridColumn> columns; // the first one carries the row count
    // For a page whose statement depends on what the user chose (the job-card
    // km list): builds the query at each load instead of lines and params.
    std::function<Query()> build;

    Query query() const;
};

// Close, replace the statement, bind, prepare and open.
void load(ds::DataSet &report, const Query &query);

// The page declarations, in the order of their tabs.
QList<Page> listelerPages();  // "Listeler"
QList<Page> raporlar1Pages(); // "Raporlar-1": falling due within 30 or 15 days
QList<Page> raporlar2Pages(); // "Raporlar-2": expired before today

// The job-card km list for the filter strip's choices: the date range counts
// only when both dates are given, the job type when it is not empty.
Query jobCardKmQuery(const QVariant &from, const QVariant &to, const QString &jobType);
QStringList maintenanceKmLines();

// Whether the maintenance list draws a vehicle in red: its due km (previous
// maintenance km plus interval) lies below its current km. An empty due km
// counts as below any current km, an empty current km as below any due km.
bool pastMaintenance(const QVariant &dueKm, const QVariant &currentKm);

// The statements as the lists were first written, before they were made
// fast on large data (the mileage lists joined the procedure SP_ARAC_KM row
// by row, the training reminders scanned every person). Kept to prove that
// the statements in use give the same rows.
namespace original {
QStringList trainingReminder(bool expired);
QStringList jobCardKm(bool dates, bool jobType);
QStringList maintenanceKm();
} // namespace original

} // namespace reports
