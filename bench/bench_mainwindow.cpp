// Benchmark: the main window over a company of 10,000 people, 1,000 of them
// with a 50 kB photo. Measures how long the window takes to be ready after
// the sign-in (created, shown, data sets open, first paint), a keystroke in
// the register's filter row and a header-click sort.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_mainwindow [company.FDB]

#include "bench/benchcompany.h"
#include "data/datamodul.h"
#include "ui/main/anaform.h"
#include "ui/personnel/personeltab.h"
#include "widgets/datagrid.h"
#include "widgets/errorreport.h"

#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    QTemporaryDir dir;
    datafolder::DemoSize size;
    size.people = 10000;
    size.photos = 1000;
    size.vehicles = 500;
    size.jobCards = 100000;
    const QString path = benchCompany(dir, size);

    TFrm_DataModule module;
    module.connectCompany(path);

    QElapsedTimer t;
    t.start();
    auto *main = new TFRMANAFORM;
    main->showMainWindow();
    app.processEvents(); // the first paint
    const double ready = t.nsecsElapsed() / 1e6;
    DataGrid &grid = *main->personel->cxGrid1;
    std::printf("\nMain window ready after sign-in       %7.1f ms  (%d people, %d job cards)\n",
                ready, module.Tbl_Personel.recordCount(), module.Tbl_Arac_Hareket.recordCount());

    auto timed = [&](const char *what, auto &&f) {
        QElapsedTimer k;
        k.start();
        f();
        grid.view()->viewport()->repaint();
        std::printf("%-38s %7.1f ms  %6d rows\n", what, k.nsecsElapsed() / 1e6,
                    module.Tbl_Personel.recordCount());
    };
    QString typed;
    for (const QString key : {"a", "y", "ş", "e"}) {
        typed += key;
        const QString label = QStringLiteral("filter row keystroke \"%1\"").arg(typed);
        timed(qPrintable(label), [&] { grid.setFilterText(0, typed); });
    }
    timed("filter row cleared", [&] { grid.setFilterText(0, QString()); });
    timed("header-click sort, name", [&] { grid.sortByColumn(0, Qt::AscendingOrder); });
    timed("header-click sort, name descending", [&] { grid.sortByColumn(0, Qt::DescendingOrder); });
    timed("header-click sort, date of birth", [&] { grid.sortByColumn(8, Qt::AscendingOrder); });
    delete main;
    return 0;
}
