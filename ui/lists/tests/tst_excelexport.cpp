// The list export: the file name it writes to, and that what it writes, as
// .xls or .xlsx, is the grid as the user sees it (read back through the
// workbook reader).

#include "fb/statement.h"
#include "fb/testing/tempdatabase.h"
#include "spreadsheet/xlsreader.h"
#include "ui/lists/excelexport.h"
#include "widgets/datagrid.h"
#include "widgets/testing/scripteddialogs.h"

#include <QTemporaryDir>
#include <QTest>

class TestExcelExport : public QObject
{
    Q_OBJECT

private slots:
    void extensionIsAlwaysXls_data();
    void extensionIsAlwaysXls();
    void writesWhatTheGridShows();
};

void TestExcelExport::extensionIsAlwaysXls_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "/tmp/liste"
                                  << "/tmp/liste.xls";
    QTest::newRow("other extension") << "/tmp/liste.txt"
                                     << "/tmp/liste.xls";
    QTest::newRow("dot in the name") << "/tmp/Ocak.2024"
                                     << "/tmp/Ocak.xls";
    QTest::newRow("already xls") << "/tmp/a.xls"
                                 << "/tmp/a.xls";
    QTest::newRow("dot in the folder") << "/tmp/v1.2/liste"
                                       << "/tmp/v1.2/liste.xls";
}

void TestExcelExport::extensionIsAlwaysXls()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QCOMPARE(excelexport::withXlsExtension(chosen), written);
}

void TestExcelExport::writesWhatTheGridShows()
{
    fb::testing::TempDatabase db;
    fb::Connection c;
    c.open(db.options());
    c.executeScript(R"(
        create table p (id integer not null primary key, name varchar(30), born date, km integer);
        insert into p values (1, 'Şükrü Çelik', '1980-02-01', 1500);
        insert into p values (2, 'Ayşe Güneş', null, 20);
        insert into p values (3, 'İbrahim Öz', '1975-12-31', 300);
    )");
    fb::Transaction t(&c);
    ds::DataSet people(&c, &t);
    people.setSelectSql("select * from p order by id");
    people.open();
    DataGrid grid(&people);
    grid.setColumns({{"id", "ID", "", 40, false},
                     {"name", "NAME", "Adı Soyadı"},
                     {"born", "BORN", "Doğum Tarihi"},
                     {"km", "KM", "KM"}});
    grid.setVisualOrder({0, 3, 1, 2}); // KM shown first
    grid.sortByColumn(1);              // by name: Ayşe, İbrahim, Şükrü
    grid.setFilterText(1, "e");        // leaves Ayşe and Şükrü
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    dialogs.fileNames << dir.filePath("liste.txt") << QString();
    const QString written = excelexport::exportGrid(grid, nullptr);
    QCOMPARE(written, dir.filePath("liste.xls"));
    QVERIFY(!QFile::exists(dir.filePath("liste.txt")));
    xls::Reader r;
    QVERIFY2(r.open(written), qPrintable(r.errorString()));
    QCOMPARE(r.columnCount(), 3); // the hidden key is not written
    QCOMPARE(r.text(1, 1), QString("KM"));
    QCOMPARE(r.text(1, 2), QString("Adı Soyadı"));
    QCOMPARE(r.rowCount(), 1 + people.recordCount());
    QCOMPARE(r.text(2, 2), QString("Ayşe Güneş"));
    QCOMPARE(r.text(2, 1), QString("20"));
    QCOMPARE(r.text(2, 3), QString());
    QCOMPARE(r.text(3, 2), QString("Şükrü Çelik"));
    QCOMPARE(r.text(3, 3), QString("01.02.1980")); // a date cell, read back as a date
    // The second export offers the first one's name; a cancel writes nothing.
    QCOMPARE(excelexport::exportGrid(grid, nullptr), QString());
    QCOMPARE(dialogs.calls.last().selectedFile, dir.filePath("liste.txt"));
    QCOMPARE(dialogs.calls.last().filter,
             QString("Microsoft Excel Belgesi (*.xls);;Excel Çalışma Kitabı (*.xlsx)"));
    QCOMPARE(dialogs.calls.last().defaultSuffix, QString("xls"));

    // The .xlsx choice: the same list, the extension and format it names.
    dialogs.fileNames << dir.filePath("liste.xls");
    dialogs.saveFilters << QString::fromUtf8(excelexport::XlsxFilter);
    const QString xlsx = excelexport::exportGrid(grid, nullptr);
    QCOMPARE(xlsx, dir.filePath("liste.xlsx"));
    QFile file(xlsx);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(4) == "PK\x03\x04");
    xls::Reader x;
    QVERIFY2(x.open(xlsx), qPrintable(x.errorString()));
    for (int row = 1; row <= r.rowCount(); ++row)
        for (int col = 1; col <= 3; ++col)
            QCOMPARE(x.text(row, col), r.text(row, col));
    QCOMPARE(x.rowCount(), r.rowCount());
    QCOMPARE(x.columnCount(), 3);
}

QTEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
