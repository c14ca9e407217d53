// The print-out of a grid: the PDF written through the grid's context menu is
// read back with pdftotext and compared with what the grid shows; page breaks,
// repeated headers, page numbers and the page's orientation; a file that
// cannot be written.

#include "widgets/gridprint.h"

#include "core/error.h"
#include "dataset/dataset.h"
#include "fb/testing/tempdatabase.h"
#include "widgets/datagrid.h"
#include "widgets/qttexts.h"
#include "widgets/testing/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using Kind = ScriptedDialogs::Kind;

namespace {

// pdftotext's text of the file (one page, or all when page is 0), in layout mode.
QString pdfText(const QString &path, int page = 0)
{
    QStringList args = {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << path << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "Page size: 841.89 x 595.28 pts (A4)" → whether it is wider than high.
int pdfPages(const QString &path, bool *landscape = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    int pages = 0;
    for (const QString &line : out.split('\n')) {
        if (line.startsWith(QLatin1String("Pages:")))
            pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(QLatin1String("Page size:")) && landscape) {
            const QStringList w = line.mid(10).simplified().split(' ');
            *landscape = w.size() >= 3 && w[0].toDouble() > w[2].toDouble();
        }
    }
    return pages;
}

gridprint::Table numbered(int rows, QList<int> widths)
{
    gridprint::Table t;
    t.title = QStringLiteral("Deneme Listesi - Merkez Ofis A.Ş.");
    for (int c = 0; c < widths.size(); ++c) {
        t.captions << QStringLiteral("Sütun %1").arg(c + 1);
        t.alignments << (Qt::AlignLeft | Qt::AlignVCenter);
    }
    t.widths = widths;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < widths.size(); ++c)
            row << QStringLiteral("S%1K%2").arg(r + 1).arg(c + 1);
        t.rows.push_back(row);
    }
    t.footer << QStringLiteral("%1").arg(rows);
    for (int c = 1; c < widths.size(); ++c)
        t.footer << QString();
    return t;
}

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pdfIsTheListAsTheGridShowsIt();
    void pagesRepeatHeadersAndCount_data();
    void pagesRepeatHeadersAndCount();
    void unwritableFileIsReported();
    void printPreviewAndDialogAreTurkish();
};

void TestGridPrint::initTestCase()
{
    installQtTurkishTexts(*qApp);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

// Hidden and moved columns, a filter, a sort and the footer: the PDF has what
// the grid shows, in the grid's order, with Turkish dates and numbers.
void TestGridPrint::pdfIsTheListAsTheGridShowsIt()
{
    fb::testing::TempDatabase db;
    fb::Connection connection;
    connection.open(db.options());
    connection.executeScript(QString::fromUtf8(R"(
        create table p (id integer not null primary key, name varchar(30), city varchar(30),
                        born date, km integer);
        insert into p values (1, 'ŞÜKRÜ ÇELİK', 'İSTANBUL', '2001-02-01', 1500);
        insert into p values (2, 'AYŞE GÜNEŞ', 'İZMİR', '1999-01-02', 250000);
        insert into p values (3, 'IŞIK ÖZTÜRK', 'IĞDIR', null, 30);
        insert into p values (4, 'İSMAİL IŞIK', 'İSTANBUL', '1980-06-15', null);
        insert into p values (5, 'ÖMER İNCE', 'ANKARA', '2001-02-01', 1000);
    )"));
    fb::Transaction tr(&connection);
    ds::DataSet people(&connection, &tr);
    people.setSelectSql(QStringLiteral("select * from p order by id"));
    people.open();

    DataGrid grid(&people);
    auto col = [](const char *field, const QString &caption, int width) {
        GridColumn c;
        c.name = QStringLiteral("col") + QLatin1String(field);
        c.field = QLatin1String(field);
        c.caption = caption;
        c.width = width;
        return c;
    };
    GridColumn id = col("ID", QStringLiteral("Sıra"), 50);
    GridColumn name = col("NAME", QStringLiteral("Adı Soyadı"), 150);
    name.footer = GridColumn::Summary::Count;
    GridColumn city = col("CITY", QStringLiteral("Şehir"), 100);
    GridColumn born = col("BORN", QStringLiteral("Doğum Tarihi"), 90);
    GridColumn km = col("KM", QStringLiteral("Kilometre"), 80);
    km.alignment = Qt::AlignRight | Qt::AlignVCenter;
    km.footer = GridColumn::Summary::Sum;
    km.grouped = true;
    grid.setColumns({id, name, city, born, km});
    grid.setTitleProvider([] { return QStringLiteral("Personel Takip - ÖRNEK İNŞAAT A.Ş."); });
    grid.setColumnVisible(0, false);
    grid.setVisualOrder({3, 1, 2, 4});
    grid.setFilterText(2, QStringLiteral("i")); // İSTANBUL, İZMİR, IĞDIR (ı and i fold alike)
    grid.sortByColumn(1, Qt::AscendingOrder);   // Turkish order: I before İ, S before Ş
    grid.resize(600, 300);

    QAction *pdf = grid.findChild<QAction *>(QStringLiteral("gridPdfAction"));
    QAction *print = grid.findChild<QAction *>(QStringLiteral("gridPrintAction"));
    QVERIFY(pdf && print);
    QCOMPARE(pdf->text(), QStringLiteral("PDF Olarak Kaydet..."));
    QCOMPARE(print->text(), QStringLiteral("Yazdır..."));
    QVERIFY(grid.view()->actions().contains(pdf));
    QCOMPARE(grid.view()->contextMenuPolicy(), Qt::ActionsContextMenu);

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    dialogs.fileNames << dir.filePath(QStringLiteral("liste.txt"));
    pdf->trigger();
    QCOMPARE(dialogs.callsOf(Kind::SaveFile).size(), 1);
    QCOMPARE(dialogs.callsOf(Kind::Message).size(), 0);
    const QString path = dir.filePath(QStringLiteral("liste.pdf"));
    QVERIFY(QFile::exists(path));
    bool landscape = true;
    QCOMPARE(pdfPages(path, &landscape), 1);
    QVERIFY(!landscape);

    const QString text = pdfText(path);
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 6, qPrintable(text));
    // Title line with the date of printing, then the captions in display order.
    QVERIFY2(lines[0].contains(QStringLiteral("Personel Takip - ÖRNEK İNŞAAT A.Ş.")),
             qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
             qPrintable(lines[0]));
    QCOMPARE(lines[1].simplified(), QStringLiteral("Doğum Tarihi Adı Soyadı Şehir Kilometre"));
    QVERIFY(!text.contains(QStringLiteral("Sıra")));
    // The rows the filter lets through, in the grid's order, as the grid formats them.
    QCOMPARE(lines[2].simplified(), QStringLiteral("02.01.1999 AYŞE GÜNEŞ İZMİR 250.000"));
    QCOMPARE(lines[3].simplified(), QStringLiteral("IŞIK ÖZTÜRK IĞDIR 30"));
    QCOMPARE(lines[4].simplified(), QStringLiteral("15.06.1980 İSMAİL IŞIK İSTANBUL"));
    QCOMPARE(lines[5].simplified(), QStringLiteral("01.02.2001 ŞÜKRÜ ÇELİK İSTANBUL 1.500"));
    QVERIFY(!text.contains(QStringLiteral("ANKARA")));
    // The footer as the grid shows it, then the page number.
    const QString footer = lines[6].simplified();
    QVERIFY2(footer.contains(grid.footerText(1).simplified()) &&
                 footer.contains(grid.footerText(4).simplified()),
             qPrintable(footer + " / " + grid.footerText(1) + " / " + grid.footerText(4)));
    QVERIFY(text.contains(QStringLiteral("Sayfa 1 / 1")));

    // The same choice is offered next time; a cancelled dialog writes nothing.
    pdf->trigger();
    QCOMPARE(dialogs.callsOf(Kind::SaveFile).last().selectedFile,
             dir.filePath(QStringLiteral("liste.txt")));
    QCOMPARE(dialogs.callsOf(Kind::Message).size(), 0);
}

// Rows run over pages with the captions at the top of each; the footer line
// needs room of its own; wide columns turn the page.
void TestGridPrint::pagesRepeatHeadersAndCount_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<bool>("landscape");

    QTest::newRow("empty list") << 0 << QList<int>{100, 100} << false;
    QTest::newRow("one page") << 10 << QList<int>{100, 100, 100} << false;
    QTest::newRow("many pages") << 250 << QList<int>{100, 200, 100} << false;
    QTest::newRow("wider than portrait") << 120 << QList<int>{300, 300, 300} << true;
    QTest::newRow("wider than landscape") << 30 << QList<int>{400, 400, 400, 400} << true;
}

void TestGridPrint::pagesRepeatHeadersAndCount()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, widths);
    QFETCH(bool, landscape);

    const gridprint::Table table = numbered(rows, widths);
    QCOMPARE(gridprint::needsLandscape(table), landscape);
    const int expected = gridprint::pageCount(table, landscape);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.pdf"));
    gridprint::writePdf(table, path, QDateTime(QDate(2026, 3, 9), QTime(14, 5)));
    bool turned = !landscape;
    QCOMPARE(pdfPages(path, &turned), expected);
    QCOMPARE(turned, landscape);
    if (rows > 60)
        QVERIFY(expected > 1);

    // Every row once, in order, and every page with its title, captions and number.
    QStringList seen;
    const QString last = QStringLiteral("Sütun %1").arg(widths.size());
    for (int page = 1; page <= expected; ++page) {
        const QString text = pdfText(path, page);
        // "fi" as two letters, not a ligature: the text reads as it was written.
        QVERIFY2(text.contains(QStringLiteral("Deneme Listesi - Merkez Ofis A.Ş.")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("09.03.2026 14:05")));
        QVERIFY2(text.contains(QStringLiteral("Sütun 1")) && text.contains(last), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Sayfa %1 / %2").arg(page).arg(expected)));
        for (const QString &line : text.split('\n')) {
            const QString first = line.simplified().section(' ', 0, 0);
            if (first.startsWith('S') && first.endsWith(QLatin1String("K1")))
                seen << first;
        }
    }
    QCOMPARE(seen.size(), rows);
    for (int r = 0; r < rows; ++r)
        QCOMPARE(seen[r], QStringLiteral("S%1K1").arg(r + 1));
    // The footer's count stands after the last row.
    const QString lastPage = pdfText(path, expected);
    QVERIFY(lastPage.contains(QString::number(rows)));
}

void TestGridPrint::unwritableFileIsReported()
{
    const gridprint::Table table = numbered(3, {100});
    try {
        gridprint::writePdf(table, QStringLiteral("/nonexistent-folder/liste.pdf"));
        QFAIL("no error");
    } catch (const orv::Error &e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("PDF dosyası yazılamadı")), e.what());
        QVERIFY(!e.detail().isEmpty());
    }
}

// "Yazdır..." opens the preview with the list's pages; the preview and the
// print dialog read Turkish.
void TestGridPrint::printPreviewAndDialogAreTurkish()
{
    fb::testing::TempDatabase db;
    fb::Connection connection;
    connection.open(db.options());
    connection.executeScript(QStringLiteral("create table t (id integer, name varchar(20));"
                                            "insert into t values (1, 'BİR');"));
    fb::Transaction tr(&connection);
    ds::DataSet set(&connection, &tr);
    set.setSelectSql(QStringLiteral("select * from t"));
    set.open();
    DataGrid grid(&set);
    GridColumn name;
    name.name = name.field = QStringLiteral("NAME");
    name.caption = QStringLiteral("Adı");
    grid.setColumns({name});

    QString title;
    int pages = -1;
    bool closed = false;
    QTimer timer;
    timer.setInterval(50);
    connect(&timer, &QTimer::timeout, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        timer.stop();
        title = preview->windowTitle();
        if (auto *w = preview->findChild<QPrintPreviewWidget *>())
            pages = w->pageCount();
        preview->reject();
        closed = true;
    });
    timer.start();
    grid.findChild<QAction *>(QStringLiteral("gridPrintAction"))->trigger();
    QVERIFY(closed);
    QCOMPARE(title, QStringLiteral("Yazdırma Önizlemesi"));
    QCOMPARE(pages, 1);

    QPrinter printer;
    QPrintDialog dialog(&printer);
    const auto radios = dialog.findChildren<QRadioButton *>();
    QStringList texts;
    for (QRadioButton *r : radios)
        texts << r->text();
    QVERIFY2(texts.contains(QStringLiteral("Tümünü yazdır")) &&
                 texts.contains(QStringLiteral("Uzun kenardan ciltleme")),
             qPrintable(texts.join(" | ")));
}

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
