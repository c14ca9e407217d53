// Benchmark: every page of "Listeler", "Raporlar-1" and "Raporlar-2" on a
// large company (10,000 people with hand-outs and trainings, 10,000
// vehicles, 1,000,000 job cards), from the click to the rows in the grid;
// SP_ARAC_KM on its own; and, for comparison, the statements the lists
// first had (the training reminders from every person, SP_ARAC_KM reading
// the job cards). At the end the plans of all statements, from isql-fb.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_reports [company.FDB [--eski-km]]
//   without a file, one is made and filled (several minutes);
//   --eski-km also times the first statement of the one-month job-card km
//   list, which joins the old procedure once per card (minutes; the others
//   would take hours, their plans show why).

#include "bench/benchcompany.h"
#include "data/datamodul.h"
#include "fb/statement.h"
#include "ui/lists/reporttab.h"
#include "widgets/datagrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Holds the fastest and the median time of a measured callable, and the row count returned by its
// last call.
struct Figures
{
    double min = 0, median = 0;
    int rows = 0;
};

// Calls f runs times and times each call. The rows come from the last call and the median is the
// element at index size/2 after sorting: 5 runs give index 2, 3 runs give index 1, and with 1 run
// min equals median.
template <class F> Figures measure(int runs, F &&f)
{
    std::vector<double> ms;
    Figures out;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        out.rows = f();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    out.min = ms.front();
    out.median = ms[ms.size() / 2];
    return out;
}

void print(const QString &what, const Figures &f)
{
    std::printf("%-62s %8d rows  min %9.1f ms  median %9.1f ms\n", qPrintable(what), f.rows, f.min,
                f.median);
}

// Runs the statement on the data module's connection and transaction, binding every named
// parameter. It counts the fetched rows without keeping them, so the time covers only the engine's
// work and the fetch.
int fetchAll(TFrm_DataModule &m, const QString &sql, const QVariantMap &params = {})
{
    fb::Statement s(m.Database, m.pFIBTransaction1, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        s.setParameter(it.key(), it.value());
    s.open();
    int n = 0;
    while (s.fetch())
        ++n;
    return n;
}

// The statement with its parameters written in, for isql-fb.
QString literal(const reports::Query &q)
{
    // Each parameter reference ":key" is replaced by a literal. A QDate becomes DATE 'yyyy-MM-dd'
    // in ISO form, and any other value becomes its string in single quotes.
    QString sql = q.sql();
    for (auto it = q.params.cbegin(); it != q.params.cend(); ++it) {
        const QVariant v = it.value();
        const QString text = v.typeId() == QMetaType::QDate
                                 ? QStringLiteral("DATE '%1'").arg(v.toDate().toString(Qt::ISODate))
                                 : QStringLiteral("'%1'").arg(v.toString());
        sql.replace(QStringLiteral(":%1").arg(it.key()), text);
    }
    return sql;
}

// Groups every job card by plate and takes, per plate, the highest of exit and entry km. COALESCE
// falls back to whichever km is present when MAXVALUE gives null because one of them is null.
const char *oldProcedure = R"(
CREATE OR ALTER PROCEDURE SP_ARAC_KM_ESKI
RETURNS (OP_PLAKA VARCHAR(20), OP_KM INTEGER)
AS
BEGIN
    FOR SELECT PLAKA,
               MAX(COALESCE(MAXVALUE(CIKIS_KM, GIRIS_KM), CIKIS_KM, GIRIS_KM))
          FROM ARAC_HAREKET
         WHERE PLAKA IS NOT NULL
         GROUP BY PLAKA
          INTO :OP_PLAKA, :OP_KM
    DO
        SUSPEND;
END)";

// Replaces every occurrence of the name, so a statement calling the current procedure calls the
// old one. The parameter is a copy, so the caller's text is unchanged.
QString withOldProcedure(QString sql)
{
    return sql.replace(QStringLiteral("SP_ARAC_KM"), QStringLiteral("SP_ARAC_KM_ESKI"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    datafolder::DemoSize size;
    size.people = 10000;
    size.photos = 0;
    size.vehicles = 10000;
    size.jobCards = 1000000;
    const bool oldKm = QCoreApplication::arguments().contains(QStringLiteral("--eski-km"));
    // A file named that does not exist yet is made and filled, to be used again.
    QString path = QCoreApplication::arguments().value(1);
    // A first argument starting with "--" is a flag given without a file, so the program prints
    // the usage and exits with 2.
    if (path.startsWith(QStringLiteral("--"))) {
        std::printf("usage: bench_reports [company.FDB [--eski-km]]\n");
        return 2;
    }
    // A named file that does not exist is created and filled here, with its lock directory beside
    // it. Any other case takes its path from benchCompany.
    if (!path.isEmpty() && !QFile::exists(path)) {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        fb::Connection::configureLockDirectory(QFileInfo(path).absolutePath());
        data::createCompanyDatabase(path);
        QElapsedTimer t;
        t.start();
        datafolder::fillDemo(path, size);
        std::printf("filled %s in %.1f s\n", qPrintable(path), t.elapsed() / 1000.0);
    } else {
        path = benchCompany(dir, size);
    }

    // Collects a title and statement text for every measured query; they are sent to isql-fb after
    // the connection is closed.
    std::vector<std::pair<QString, QString>> plans; // title, statement
    {
        // The block scope ends the data module before isql-fb opens the same file.
        TFrm_DataModule m;
        QElapsedTimer opened;
        opened.start();
        m.connectCompany(path); // brings an older file to the current schema
        std::printf("connected (with any schema upgrade) in %.1f ms\n",
                    opened.nsecsElapsed() / 1e6);
        // CREATE OR ALTER lets a reused file take the procedure again without an error.
        m.Database.executeImmediate(QString::fromUtf8(oldProcedure));
        for (const char *t : {"PERSONEL", "DEMIRBAS_ZIMMET", "KKD_ZIMMET", "ISG", "ARAC",
                              "ARAC_HAREKET", "ARAC_KM"})
            std::printf("  %-16s %9d rows\n", t,
                        fetchAll(m, QStringLiteral("select 1 from %1").arg(QLatin1String(t))));
        m.Tbl_IsTipi.open();
        // The first job type's name, or an empty string when there are no job types.
        const QString jobType = m.Tbl_IsTipi.recordCount() > 0
                                    ? m.Tbl_IsTipi.fieldText(QStringLiteral("IS_TIPI_TANIM"))
                                    : QString();
        const QDate today = QDate::currentDate();
        const QDate monthStart(today.year(), today.month(), 1);
        // From a day in month M this gives from = day 1 of month M-1 and to = the day before day 1
        // of M, so the whole previous month.
        const QDate from = monthStart.addMonths(-1), to = monthStart.addDays(-1);

        std::printf("\nPages, from the click to the rows in the grid (5 runs):\n");
        TListelerTab listeler;
        TReportTab r1(QStringLiteral("cxPageControl3"), QStringLiteral("cxButton15"),
                      reports::raporlar1Pages());
        TReportTab r2(QStringLiteral("cxPageControl4"), QStringLiteral("cxButton27"),
                      reports::raporlar2Pages());
        // Each tab is paired with its display name; every page is loaded five times, and its rows
        // are counted in Tbl_Rapor.
        for (auto [tab, name] : {std::pair<TReportTab *, const char *>{&listeler, "Listeler"},
                                 {&r1, "Raporlar-1"},
                                 {&r2, "Raporlar-2"}}) {
            for (int p = 0; p < tab->pageCount(); ++p) {
                // The title holds the tab name, the page index and the first 40 characters of the
                // caption with its whitespace collapsed.
                const QString title = QStringLiteral("%1 %2 %3")
                                          .arg(QLatin1String(name))
                                          .arg(p)
                                          .arg(tab->page(p).caption.simplified().left(40));
                const Figures f = measure(5, [&] {
                    tab->loadPage(p);
                    return m.Tbl_Rapor.recordCount();
                });
                print(title, f);
                // The page's query is taken after the loads, with the parameters those loads used.
                plans.emplace_back(title, literal(tab->page(p).query()));
            }
        }
        // The job-card km list for last month and one job type.
        ds::DataSet &sorgu = *listeler.Tbl_Sorgu();
        // The filter fields are set on the list's query data set before the button runs page 3
        // with them.
        sorgu.setFieldValue(QStringLiteral("FTARIH"), from);
        sorgu.setFieldValue(QStringLiteral("ETARIH"), to);
        sorgu.setFieldValue(QStringLiteral("ISTIPI"), jobType);
        const QString monthTitle = QStringLiteral("Listeler 3 one month (%1..%2), job type %3")
                                       .arg(from.toString(QStringLiteral("dd.MM.yyyy")),
                                            to.toString(QStringLiteral("dd.MM.yyyy")), jobType);
        print(monthTitle, measure(5, [&] {
                  listeler.cxButton22Click();
                  return m.Tbl_Rapor.recordCount();
              }));
        plans.emplace_back(monthTitle, literal(listeler.page(3).query()));

        std::printf("\nSP_ARAC_KM on its own:\n");
        print("SP_ARAC_KM (reads ARAC_KM)",
              measure(5, [&] { return fetchAll(m, QStringLiteral("select * from SP_ARAC_KM")); }));
        // The old procedure is run only three times because it reads every job card.
        print("SP_ARAC_KM as first written (reads the job cards)", measure(3, [&] {
                  return fetchAll(m, QStringLiteral("select * from SP_ARAC_KM_ESKI"));
              }));
        plans.emplace_back("SP_ARAC_KM", "select * from SP_ARAC_KM");
        plans.emplace_back("SP_ARAC_KM as first written", "select * from SP_ARAC_KM_ESKI");

        std::printf("\nStatements as first written:\n");
        // The reminders due soon use the window from today to 30 days ahead; the expired ones take
        // only today.
        const QVariantMap soon = {{"p1", today}, {"p2", today.addDays(30)}};
        const QVariantMap past = {{"p1", today}};
        for (bool expired : {false, true}) {
            const reports::Query q{reports::original::trainingReminder(expired),
                                   expired ? past : soon};
            const QString title = expired ? "Raporlar-2 0 trainings, outer join from PERSONEL"
                                          : "Raporlar-1 0 trainings, outer join from PERSONEL";
            print(title, measure(3, [&] { return fetchAll(m, q.sql(), q.params); }));
            plans.emplace_back(title, literal(q));
        }
        // The first statements are built against the old procedure and only added to the plans.
        // Only the one-month statement is timed, and only with --eski-km.
        const reports::Query oldMonth{
            QStringList{withOldProcedure(reports::original::jobCardKm(true, true).join('\n'))},
            {{"p1", from}, {"p2", to}, {"p3", jobType}}};
        const reports::Query oldAll{
            QStringList{withOldProcedure(reports::original::jobCardKm(false, false).join('\n'))},
            {}};
        const reports::Query oldBakim{
            QStringList{withOldProcedure(reports::original::maintenanceKm().join('\n'))}, {}};
        plans.emplace_back("Listeler 3 one month, first statement", literal(oldMonth));
        plans.emplace_back("Listeler 3 no filter, first statement", literal(oldAll));
        plans.emplace_back("Listeler 4, first statement", literal(oldBakim));
        if (oldKm) // the others join the old procedure once per vehicle or card: hours
            print("Listeler 3 one month, first statement",
                  measure(1, [&] { return fetchAll(m, oldMonth.sql(), oldMonth.params); }));
        m.disconnectCompany();
    }

    // The plans, as isql-fb shows them (the file is free again now).
    QFile script(dir.filePath("plans.sql"));
    script.open(QIODevice::WriteOnly);
    // Plan-only mode makes isql-fb prepare each statement and show its plan without running it.
    script.write("set planonly on;\nset plan on;\nset echo on;\n");
    for (const auto &[title, sql] : plans) {
        QString oneLine = sql;
        // Newlines become spaces, so each statement sits on one line ending in ';', with its title
        // above it as a comment.
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        script.write(("\n/* " + title + " */\n").toUtf8());
        script.write((oneLine + ";\n").toUtf8());
    }
    script.close();
    QProcess isql;
    // Channels are merged so that isql-fb's error messages appear in the printed output.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-i"),
                script.fileName(), path});
    // Waits up to 600000 ms, that is ten minutes, for isql-fb to finish before reading what it
    // wrote.
    isql.waitForFinished(600000);
    std::printf("\nPlans (isql-fb, set plan on):\n");
    std::printf("%s\n", isql.readAll().constData());
    return 0;
}
