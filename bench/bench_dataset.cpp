// Benchmark: opening the job-card data set on 100,000 rows, side by side with
// a bare fetch loop through the client library and with Qt's own Firebird
// driver (QIBASE) reading the same rows; memory of the rows held; and the
// time a text filter takes to answer over them.
//
// Usage: bench_dataset [company.FDB]   (without a file, one is made and filled)

#include "bench/benchcompany.h"
#include "data/datamodul.h"
#include "dataset/formats.h"
#include "fb/statement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

const char *kSelect = "select * from arac_hareket order by islem_tarihi desc";

long residentKb()
{
    QFile f("/proc/self/statm");
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

template <class F> double bestOf(int runs, F &&f)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    datafolder::DemoSize size;
    size.people = 2000;
    size.photos = 0;
    size.vehicles = 300;
    size.jobCards = 100000;
    const QString path = benchCompany(dir, size);

    TFrm_DataModule m;
    m.connectCompany(path);
    const int runs = 7;
    int rows = 0;
    auto &h = m.Tbl_Arac_Hareket;

    QSqlDatabase::addDatabase("QIBASE", "bench");
    {
        QSqlDatabase db = QSqlDatabase::database("bench", false);
        db.setDatabaseName(path);
        db.setUserName("SYSDBA");
        db.setPassword("tulipfarm");
        db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
        if (!db.open()) {
            std::printf("QIBASE: %s\n", qPrintable(db.lastError().text()));
            return 1;
        }
    }

    // The three readers take turns, so that a busy machine slows all alike;
    // the best run of each counts.
    double bare = 1e18, dataSet = 1e18, qibase = 1e18;
    for (int run = 0; run < runs; ++run) {
        // 1. The bare fetch loop: the client library filling its message buffer.
        bare = std::min(bare, bestOf(1, [&] {
                            fb::Statement s(m.Database, m.pFIBTransaction1, kSelect);
                            s.open();
                            rows = 0;
                            while (s.fetch())
                                ++rows;
                        }));
        // 2. Our data set: fetch and keep every row.
        dataSet = std::min(dataSet, bestOf(1, [&] {
                               h.close();
                               h.open();
                           }));
        // 3. Qt's Firebird driver reading every value of every row.
        qibase = std::min(qibase, bestOf(1, [&] {
                              QSqlQuery q(QSqlDatabase::database("bench"));
                              q.setForwardOnly(true);
                              q.exec(kSelect);
                              const int cols = q.record().count();
                              while (q.next())
                                  for (int c = 0; c < cols; ++c)
                                      (void)q.value(c);
                          }));
    }
    QSqlDatabase::database("bench").close();
    QSqlDatabase::removeDatabase("bench");
    h.close();
    const long before = residentKb();
    h.open();
    const long after = residentKb();

    std::printf("\nOpening %d job cards (best of %d runs)\n", rows, runs);
    std::printf("  bare fetch loop (client library)  %8.1f ms\n", bare);
    std::printf("  data set open                     %8.1f ms   %.2f x bare\n", dataSet,
                dataSet / bare);
    std::printf("  QIBASE, every value read          %8.1f ms   data set is %.2f x QIBASE\n",
                qibase, dataSet / qibase);
    std::printf("  memory for the rows               %8.1f MB resident growth\n",
                (after - before) / 1024.0);

    // 4. Filter: the grid's filter row typing "ayşe" into the driver column,
    // then the plate column, keystroke by keystroke.
    const int driver = h.fieldIndex("SURUCU_ADI");
    const int plate = h.fieldIndex("PLAKA");
    std::printf("\nFilter over %d rows\n", h.sourceRowCount());
    QString typed;
    for (const QString key : {"a", "y", "ş", "e"}) {
        typed += key;
        QElapsedTimer t;
        t.start();
        h.setTextFilter({{driver, typed}});
        std::printf("  driver contains \"%s\"%*s %6.1f ms  %6d rows\n", qPrintable(typed),
                    int(6 - typed.size()), "", t.nsecsElapsed() / 1e6, h.recordCount());
    }
    QElapsedTimer t;
    t.start();
    h.setTextFilter({{driver, typed}, {plate, "34"}});
    std::printf("  + plate contains \"34\"       %6.1f ms  %6d rows (first use of the column)\n",
                t.nsecsElapsed() / 1e6, h.recordCount());
    t.restart();
    h.setTextFilter({{driver, typed}, {plate, "34 "}});
    std::printf("  + plate contains \"34 \"      %6.1f ms  %6d rows\n", t.nsecsElapsed() / 1e6,
                h.recordCount());
    t.restart();
    h.clearFilter();
    std::printf("  filter cleared              %6.1f ms  %6d rows\n", t.nsecsElapsed() / 1e6,
                h.recordCount());
    return 0;
}
