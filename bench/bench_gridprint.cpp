// Benchmark: a list of 10,000 rows written to a PDF file from its grid, as
// "PDF Olarak Kaydet..." does it (the grid's texts, then the pages), and the
// number of pages. The rows look like the personnel register's: names, a TC
// number, dates, a phone number, a km figure with thousands.
//
// Usage: QT_QPA_PLATFORM=offscreen bench_gridprint [rows [runs [copy.pdf]]]

#include "dataset/dataset.h"
#include "fb/statement.h"
#include "fb/testing/tempdatabase.h"
#include "widgets/datagrid.h"
#include "widgets/gridprint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

// Sets up a throwaway table of personnel-like rows, opens it through a data set into a grid with
// seven columns, and times the grid's text extraction alone and together with the PDF write. The
// runs are timed back to back.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Line buffering, so each result line appears as soon as it is printed, even when stdout goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The first argument is the row count and the second the run count; atoi turns a non-numeric
    // argument into 0.
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;

    QTemporaryDir dir;
    // The lock files go into the temporary folder, which QTemporaryDir removes when main returns.
    fb::Connection::configureLockDirectory(dir.path());
    fb::testing::TempDatabase db;
    fb::Connection c;
    c.open(db.options());
    c.executeScript(QStringLiteral(
        "create table p (id integer not null primary key, adi_soyadi varchar(60), tcno varchar(11),"
        " dogum date, ise_giris date, gorevi varchar(40), telefon varchar(20), km integer);"));
    {
        // All inserts run in one transaction with a single commit at the end.
        fb::Transaction t(&c);
        fb::Statement ins(
            c, t, QStringLiteral("insert into p values (:id, :ad, :tc, :d1, :d2, :g, :tel, :km)"));
        // Row i takes the name names[i % 4] followed by its number; for i = 3 that is the fourth
        // name with " 3".
        const QStringList names = {QStringLiteral("ŞÜKRÜ ÇELİK"), QStringLiteral("AYŞE GÜNEŞ"),
                                   QStringLiteral("İSMAİL IŞIK"), QStringLiteral("ÖMER İNCE")};
        for (int i = 1; i <= rows; ++i) {
            ins.setParameter(QStringLiteral("ID"), i);
            ins.setParameter(QStringLiteral("AD"), names[i % 4] + QStringLiteral(" %1").arg(i));
            // The TC text stays eleven digits for these sizes: for i = 3 it is 10000000000 + 23757
            // = 10000023757, and for i = 10000 it is 10079190000.
            ins.setParameter(QStringLiteral("TC"), QString::number(10000000000LL + i * 7919LL));
            // Birth dates cycle every 15000 days from the base date, and hire dates cycle every
            // 9000 days.
            ins.setParameter(QStringLiteral("D1"), QDate(1960, 1, 1).addDays(i % 15000));
            ins.setParameter(QStringLiteral("D2"), QDate(2000, 1, 1).addDays(i % 9000));
            ins.setParameter(QStringLiteral("G"), QStringLiteral("ŞOFÖR / OPERATÖR"));
            ins.setParameter(QStringLiteral("TEL"), QStringLiteral("0532 %1").arg(1000000 + i));
            ins.setParameter(QStringLiteral("KM"), i * 137);
            ins.execute();
        }
        t.commit();
    }
    // A second transaction, left open for reading; the data set reads through it in id order.
    fb::Transaction t(&c);
    ds::DataSet set(&c, &t);
    set.setSelectSql(QStringLiteral("select * from p order by id"));
    set.open();
    DataGrid grid(&set);
    // Name and field are the same column name; the caption is decoded as UTF-8 because it holds
    // Turkish letters.
    auto col = [](const char *field, const char *caption, int width) {
        GridColumn g;
        g.name = QLatin1String(field);
        g.field = QLatin1String(field);
        g.caption = QString::fromUtf8(caption);
        g.width = width;
        return g;
    };
    QList<GridColumn> cols = {col("ADI_SOYADI", "Adı Soyadı", 180),
                              col("TCNO", "TC No", 110),
                              col("DOGUM", "Doğum Tarihi", 90),
                              col("ISE_GIRIS", "İşe Giriş", 90),
                              col("GOREVI", "Görevi", 140),
                              col("TELEFON", "Telefon", 110),
                              col("KM", "KM", 90)};
    // The footer counts rows under the name column and sums the KM column, which is shown
    // right-aligned with thousands grouping.
    cols[0].footer = GridColumn::Summary::Count;
    cols[6].footer = GridColumn::Summary::Sum;
    cols[6].grouped = true;
    cols[6].alignment = Qt::AlignRight | Qt::AlignVCenter;
    grid.setColumns(cols);
    grid.setTitleProvider([] { return QStringLiteral("Personel Takip - ÖRNEK A.Ş."); });

    std::vector<double> total, texts;
    int pages = 0;
    qint64 bytes = 0;
    const QString path = dir.filePath(QStringLiteral("liste.pdf"));
    // The text time is taken before writePdf, so the total includes both steps. The page count and
    // the file size are overwritten on every run, and the last run's values are printed.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const gridprint::Table table = gridprint::fromGrid(grid);
        texts.push_back(timer.nsecsElapsed() / 1e6);
        gridprint::writePdf(table, path);
        total.push_back(timer.nsecsElapsed() / 1e6);
        pages = gridprint::pageCount(table, gridprint::needsLandscape(table));
        bytes = QFileInfo(path).size();
    }
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    if (argc > 3) {
        QFile::remove(QString::fromLocal8Bit(argv[3]));
        QFile::copy(path, QString::fromLocal8Bit(argv[3]));
    }
    std::sort(total.begin(), total.end());
    std::sort(texts.begin(), texts.end());
    std::printf("%d rows x %d columns: %d pages, %.1f MB\n", rows, int(cols.size()), pages,
                bytes / 1e6);
    // The median is the upper middle element of the sorted list: with 7 runs it is index 3. With
    // an even count such as 6 runs it is index 3, not the mean of the two middle values.
    std::printf("grid texts       min %8.1f ms  median %8.1f ms\n", texts.front(),
                texts[texts.size() / 2]);
    std::printf("texts + PDF file min %8.1f ms  median %8.1f ms  (%d runs)\n", total.front(),
                total[total.size() / 2], runs);
    return 0;
}
