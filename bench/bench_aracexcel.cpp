// Benchmark: the vehicle import ("Excel'den Veri Al") of 10,000 rows into a
// register of 10,000 vehicles, half of the rows matching a vehicle by plate,
// all seventeen fields mapped. Each run imports into a fresh copy of the same
// company database and is timed from the button press to the completion
// message (reading the workbook, matching, writing, commit and re-read of
// the vehicle list); prints each run, the minimum and the median.
// Target: under 5 s.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_aracexcel [company.FDB] [runs]

#include "bench/benchcompany.h"
#include "data/datamodul.h"
#include "spreadsheet/xlswriter.h"
#include "ui/vehicles/aracexcel.h"
#include "widgets/errorreport.h"
#include "widgets/testing/scripteddialogs.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRows = 10000;

// Every other row a plate of the register, the rest new plates; the
// seventeen fields in the order of the window's settings.
QString makeWorkbook(const QString &path, const QStringList &plates)
{
    xls::Sheet sheet;
    sheet.captions = {"Plaka", "Marka",   "Model",  "Yıl",     "Ruhsat",  "Tip",
                      "Grup",  "Sigorta", "Kasko",  "Muayene", "P.Bakım", "Takograf",
                      "Ö.KM",  "Periyot", "Koltuk", "Kurum",   "Birim"};
    const QDate base(2025, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        const QString plate =
            i % 2 == 0 ? plates[(i / 2) % plates.size()] : QStringLiteral("99 YN %1").arg(i);
        sheet.rows.push_back({plate, "Ford", "Transit", 2010 + i % 15,
                              QStringLiteral("AB%1").arg(i), "Kamyonet", "Servis",
                              base.addDays(i % 700), base.addDays(i % 500), base.addDays(i % 300),
                              base.addDays(i % 200), base.addDays(i % 100), 100000 + i, 15000,
                              base.addDays(i % 400), "Belediye", "Fen İşleri"});
    }
    xls::Writer writer;
    if (!writer.write(path, sheet))
        return writer.errorString();
    return QString();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    QTemporaryDir dir;
    datafolder::DemoSize size;
    size.vehicles = 10000;
    const QString source = benchCompany(dir, size);
    const int runs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;

    QStringList plates;
    {
        TFrm_DataModule module;
        module.connectCompany(source);
        module.Tbl_Arac.open();
        for (int r = 0; r < module.Tbl_Arac.recordCount(); ++r)
            plates << module.Tbl_Arac.displayText(r, module.Tbl_Arac.fieldIndex("PLAKA"));
    }
    const QString workbook = dir.filePath("araclar.xls");
    if (const QString error = makeWorkbook(workbook, plates); !error.isEmpty()) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }
    std::printf("vehicle import: %d rows (half matching) into %lld vehicles, 17 fields mapped\n",
                kRows, qlonglong(plates.size()));

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const QString copy = dir.filePath(QStringLiteral("RUN%1.FDB").arg(run));
        QFile::remove(copy);
        if (!QFile::copy(source, copy)) {
            std::printf("cannot copy %s\n", qPrintable(source));
            return 1;
        }
        TFrm_DataModule module;
        module.connectCompany(copy);
        module.Tbl_Arac.open();
        const int before = module.Tbl_Arac.recordCount();
        ScriptedDialogs dialogs;
        dialogs.fileNames << workbook;
        TFrm_Arac_Excel window;
        for (int n = 1; n <= 17; ++n)
            window.findChild<QSpinBox *>(QStringLiteral("cxSpinEdit%1").arg(n))->setValue(n);
        window.findChild<QSpinBox *>("cxSpinEdit18")->setValue(2);
        window.findChild<QSpinBox *>("cxSpinEdit19")->setValue(kRows + 1);
        QElapsedTimer clock;
        clock.start();
        window.findChild<QPushButton *>("cxButton1")->click();
        const double seconds = clock.nsecsElapsed() / 1e9;
        const QString said = dialogs.calls.isEmpty() ? QString() : dialogs.calls.last().text;
        std::printf("  run %d: %.2f s, %d vehicles before, %d after; \"%s\"\n", run + 1, seconds,
                    before, module.Tbl_Arac.recordCount(), qPrintable(said));
        if (said != QStringLiteral("Aktarım İşlemi Tamamlandı."))
            return 1;
        times.push_back(seconds);
    }
    const double med = median(times);
    std::printf("import: min %.2f s, median %.2f s (target under 5 s): %s\n",
                *std::min_element(times.begin(), times.end()), med, med < 5 ? "met" : "NOT MET");
    return med < 5 ? 0 : 2;
}
