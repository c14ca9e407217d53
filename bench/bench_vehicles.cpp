// Benchmark: the vehicle register and the job cards over a company of 10,000
// people (1,000 with a photo), 10,000 vehicles and 1,000,000 job cards. Each
// figure is measured beside its bare baseline in the same run, the two taking
// turns, and given as the minimum and the median of the runs:
//
// - the main window ready after the sign-in (created, shown, data sets open,
//   first paint), beside opening the same data sets bare;
// - the job-card tab shown for the first time (the job cards read, the grid
//   painted), beside a bare fetch loop over the same select;
// - the first and second keystroke in the filter row on the vehicles and on
//   the job cards, after the data set has been read again (no texts kept from
//   before), beside a plain loop over the rows' displayed texts;
// - the plate drop-down of the job cards opening, beside a plain combo box
//   with the same plates;
// - the odometer refresh (one card written and read back), beside a bare
//   update and select of that card;
// - the program's resident memory at the end and at its peak.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_vehicles [company.FDB] [runs]

#include "bench/benchcompany.h"
#include "data/datamodul.h"
#include "fb/statement.h"
#include "ui/main/anaform.h"
#include "ui/vehicles/aractab.h"
#include "ui/vehicles/iskartitab.h"
#include "widgets/datagrid.h"
#include "widgets/dbedits.h"
#include "widgets/errorreport.h"
#include "widgets/testing/scripteddialogs.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures
{
    const char *what;
    std::vector<double> bare, measured;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty()      ? 0
           : v.size() % 2 ? v[v.size() / 2]
                          : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    QTemporaryDir dir;
    datafolder::DemoSize size;
    size.people = 10000;
    size.photos = 1000;
    size.vehicles = 10000;
    size.jobCards = 1000000;
    const QString path = benchCompany(dir, size);
    const int runs = std::max(1, app.arguments().value(2, QStringLiteral("5")).toInt());
    ScriptedDialogs dialogs; // Save and Cancel say nothing here

    TFrm_DataModule module;
    module.connectCompany(path);
    auto &m = module;
    std::vector<Figures> figures;
    auto figure = [&](const char *what) -> Figures & {
        for (Figures &f : figures)
            if (qstrcmp(f.what, what) == 0)
                return f;
        figures.push_back({what, {}, {}});
        return figures.back();
    };
    auto closeAll = [&] {
        for (ds::DataSet *d : {&m.Tbl_Personel, &m.Tbl_Arac, &m.Tbl_Arac_Hareket, &m.Tbl_IsTipi})
            d->close();
    };
    const char *cardSelect = "select * from arac_hareket order by islem_tarihi desc";

    TFRMANAFORM *main = nullptr;
    for (int run = 0; run < runs; ++run) {
        // 1. Sign-in to the main window.
        delete main;
        closeAll();
        figure("main window ready after sign-in").bare.push_back(timed([&] {
            m.Tbl_Personel.open();
            m.Tbl_Arac.open();
            m.Tbl_IsTipi.open();
        }));
        closeAll();
        figure("main window ready after sign-in").measured.push_back(timed([&] {
            main = new TFRMANAFORM;
            main->setLayoutFile(dir.filePath(QStringLiteral("AracListe")));
            main->showMainWindow();
            app.processEvents();
        }));

        // 2. The job-card tab shown for the first time.
        figure("job-card tab shown (bare: fetch loop)").bare.push_back(timed([&] {
            fb::Statement s(m.Database, m.pFIBTransaction1, QString::fromLatin1(cardSelect));
            s.open();
            while (s.fetch()) {
            }
        }));
        figure("job-card tab shown (bare: fetch loop)").measured.push_back(timed([&] {
            main->cxPageControl1->setCurrentIndex(2);
            app.processEvents();
        }));

        // 3. Filter keystrokes, the first one included.
        struct Filtered
        {
            const char *first, *second;
            DataGrid *grid;
            const char *field;
        };
        const Filtered lists[] = {{"vehicles: 1st filter keystroke",
                                   "vehicles: 2nd filter keystroke", main->arac->cxGrid2, "PLAKA"},
                                  {"job cards: 1st filter keystroke",
                                   "job cards: 2nd filter keystroke", main->isKarti->cxGrid12,
                                   "PLAKA"}};
        for (const Filtered &l : lists) {
            ds::DataSet &d = *l.grid->dataSet();
            const int col = l.grid->columnIndex(l.grid->view()->objectName() + l.field);
            const int field = d.fieldIndex(QLatin1String(l.field));
            d.close();
            d.open();
            int kept = 0;
            figure(l.first).bare.push_back(timed([&] {
                for (int r = 0; r < d.sourceRowCount(); ++r)
                    kept += d.sourceDisplayText(r, field).contains(QLatin1String("3"),
                                                                   Qt::CaseInsensitive);
            }));
            figure(l.first).measured.push_back(timed([&] {
                l.grid->setFilterText(col, QStringLiteral("3"));
                app.processEvents(); // the rows and the footer painted
            }));
            figure(l.second).bare.push_back(timed([&] {
                for (int r = 0; r < d.sourceRowCount(); ++r)
                    kept += d.sourceDisplayText(r, field).contains(QLatin1String("34"),
                                                                   Qt::CaseInsensitive);
            }));
            figure(l.second).measured.push_back(timed([&] {
                l.grid->setFilterText(col, QStringLiteral("34"));
                app.processEvents(); // the rows and the footer painted
            }));
            l.grid->clearFilter();
        }

        // 3b. The first keystroke on the job cards after the user has looked
        // at the list for two seconds (the filter's texts prepared meanwhile).
        {
            DataGrid *g = main->isKarti->cxGrid12;
            ds::DataSet &d = *g->dataSet();
            const int col = g->columnIndex(QStringLiteral("cxGridDBBandedTableView12PLAKA"));
            const int field = d.fieldIndex(QStringLiteral("PLAKA"));
            d.close();
            d.open();
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 2000)
                app.processEvents();
            int kept = 0;
            const char *what = "job cards: 1st keystroke, 2 s after open";
            figure(what).bare.push_back(timed([&] {
                for (int r = 0; r < d.sourceRowCount(); ++r)
                    kept += d.sourceDisplayText(r, field).contains(QLatin1String("3"),
                                                                   Qt::CaseInsensitive);
            }));
            figure(what).measured.push_back(timed([&] {
                g->setFilterText(col, QStringLiteral("3"));
                app.processEvents();
            }));
            g->clearFilter();
        }

        // 4. The plate drop-down.
        auto *plate =
            main->isKarti->findChild<DbLookupCombo *>(QStringLiteral("cxDBLookupComboBox1"));
        main->isKarti->cxButton17->click(); // editing: the drop-down opens
        QComboBox plain;
        figure("plate drop-down opens").bare.push_back(timed([&] {
            QStringList plates;
            const int f = m.Tbl_Arac.fieldIndex(QStringLiteral("PLAKA"));
            for (int r = 0; r < m.Tbl_Arac.recordCount(); ++r)
                plates.append(m.Tbl_Arac.displayText(r, f));
            plain.clear();
            plain.addItems(plates);
            plain.showPopup();
            app.processEvents();
        }));
        plain.hidePopup();
        figure("plate drop-down opens").measured.push_back(timed([&] {
            plate->showPopup();
            app.processEvents();
        }));
        plate->hidePopup();

        // 5. The odometer refresh: one card written and read back.
        ds::DataSet &cards = m.Tbl_Arac_Hareket;
        const QVariant id = cards.keyValue();
        figure("odometer refresh (write, read back)").bare.push_back(timed([&] {
            fb::Statement u(
                m.Database, m.pFIBTransaction1,
                QStringLiteral("update arac_hareket set cikis_km = :km where id = :id"));
            u.setParameter(QStringLiteral("km"), 12345);
            u.setParameter(QStringLiteral("id"), id);
            u.execute();
            fb::Statement s(m.Database, m.pFIBTransaction1,
                            QStringLiteral("select * from arac_hareket where id = :id"));
            s.setParameter(QStringLiteral("id"), id);
            s.open();
            s.fetch();
        }));
        cards.setFieldText(QStringLiteral("CIKIS_KM"), QString::number(20000 + run));
        figure("odometer refresh (write, read back)").measured.push_back(timed([&] {
            main->isKarti->odometerAccepted();
        }));
        if (cards.state() != ds::DataSet::State::Browse || !main->isKarti->isEditMode()) {
            std::printf("the odometer refresh did not write the card (state %d, edit mode %d)\n",
                        int(cards.state()), int(main->isKarti->isEditMode()));
            for (const auto &c : dialogs.calls)
                std::printf("  said: %s\n", qPrintable(c.text));
            return 1;
        }
        main->isKarti->cxButton20->click(); // Vazgeç: nothing stays
        main->cxPageControl1->setCurrentIndex(0);
        app.processEvents();
    }

    std::printf("\n%d runs, baseline and program taking turns; milliseconds\n", runs);
    std::printf("%-40s %9s %9s   %9s %9s\n", "", "bare min", "median", "min", "median");
    for (const Figures &f : figures)
        std::printf("%-40s %9.1f %9.1f   %9.1f %9.1f   (%.2f x bare, median)\n", f.what,
                    *std::min_element(f.bare.begin(), f.bare.end()), median(f.bare),
                    *std::min_element(f.measured.begin(), f.measured.end()), median(f.measured),
                    median(f.measured) / std::max(0.001, median(f.bare)));
    std::printf("\nrows: %d people, %d vehicles, %d job cards\n", m.Tbl_Personel.sourceRowCount(),
                m.Tbl_Arac.sourceRowCount(), m.Tbl_Arac_Hareket.sourceRowCount());
    std::printf("memory: %.0f MiB resident at the end, %.0f MiB at the peak\n",
                statusKb("VmRSS:") / 1024.0, statusKb("VmHWM:") / 1024.0);
    delete main;
    return 0;
}
