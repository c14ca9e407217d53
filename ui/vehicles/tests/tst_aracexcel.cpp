// The vehicle import through its controls: matching by exact plate and
// adding, the column settings it refuses, a cell its field cannot take (this
// import undone, other pending work kept), stopping, the file dialog, and
// the window's keys.

#include "data/testing/tempcompany.h"
#include "spreadsheet/xlswriter.h"
#include "spreadsheet/xlsxwriter.h"
#include "ui/vehicles/aracexcel.h"
#include "widgets/testing/scripteddialogs.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {

// Two vehicles in the register, committed; the first with the fields an
// import never touches.
const QString kRegister =
    QStringLiteral("insert into arac (id, plaka, marka, model, yil, kbelgesi, hgs, notlar) values "
                   "(1, '34 ABC 12', 'Eski', 'Transit', 2001, true, 'HGS-1', 'not');\n"
                   "insert into arac (id, plaka, marka) values (2, '06 XY 1', 'Fiat');\n"
                   "set generator gen_arac_id to 100;\n");

using Row = std::vector<QVariant>;

struct Fixture
{
    data::testing::TempCompany company{kRegister};
    ScriptedDialogs dialogs;
    TFrm_Arac_Excel window;

    Fixture() { company.module.Tbl_Arac.open(); }

    // A workbook with a caption row over `rows`, named araclar.xls whatever
    // its format (.xls, or .xlsx with `xlsx`); the file dialog will offer it.
    QString offer(const std::vector<Row> &rows, bool xlsx = false)
    {
        xls::Sheet sheet;
        sheet.captions = {"Plaka", "Marka", "Yıl", "Sigorta", "KM", "Kurum"};
        sheet.rows = rows;
        const QString path = company.dir.filePath("araclar.xls");
        QString error;
        if (xlsx) {
            xls::XlsxWriter writer;
            if (!writer.write(path, sheet))
                error = writer.errorString();
        } else {
            xls::Writer writer;
            if (!writer.write(path, sheet))
                error = writer.errorString();
        }
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        dialogs.fileNames << path;
        return path;
    }
    QSpinBox *spin(int n)
    {
        return window.findChild<QSpinBox *>(QStringLiteral("cxSpinEdit%1").arg(n));
    }
    // Plate, make, year, insurance, km and institution from columns 1 to 6;
    // rows first to last.
    void map(int first, int last)
    {
        const QList<QPair<int, int>> settings = {{1, 1}, {2, 2}, {4, 3}, {8, 4}, {13, 5}, {16, 6}};
        for (const auto &[n, column] : settings)
            spin(n)->setValue(column);
        spin(18)->setValue(first);
        spin(19)->setValue(last);
    }
    void import() { window.findChild<QPushButton *>("cxButton1")->click(); }
    QVariant committed(const QString &sql) { return company.committed(sql); }
    int vehicles() { return committed("select count(*) from arac").toInt(); }
    QList<ScriptedDialogs::Call> messages()
    {
        return dialogs.callsOf(ScriptedDialogs::Kind::Message);
    }
};

} // namespace

class TestAracExcel : public QObject
{
    Q_OBJECT

private slots:
    void matchesByExactPlate_data();
    void matchesByExactPlate();
    void refusedSettings_data();
    void refusedSettings();
    void badCellUndoesThisImport_data();
    void badCellUndoesThisImport();
    void firstRowAfterLast_data();
    void firstRowAfterLast();
    void fileDialogCancelledOrUnreadable();
    void filteredRegisterStillMatched();
    void stopUndoes();
    void window();
};

// Rows update the vehicle with exactly their plate or add one; a plate in
// two rows gives one vehicle with the later row's values; everything is
// committed at once. An .xlsx file named .xls is read as what it is.
void TestAracExcel::matchesByExactPlate_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("xls") << false;
    QTest::newRow("xlsx named .xls") << true;
}

void TestAracExcel::matchesByExactPlate()
{
    QFETCH(bool, xlsx);
    Fixture f;
    f.offer({{"34 ABC 12", "Ford", 2010, QDate(2101, 3, 1), 150000, "Belediye"},
             {"34 abc 12", "Küçük", 2011},
             {" 06 XY 1", "Boşluklu"},
             {QString(), "Plakasız", 2012},
             {"35 Z 9", "İlk", 2013, QDate(2020, 1, 1), 5, "Eski Kurum"},
             {"35 Z 9", "Son", 2014, QDate(2030, 1, 2)}},
            xlsx);
    f.map(2, 7);
    // A vehicle being changed on the vehicle tab is written and committed too.
    ds::DataSet &arac = f.company.module.Tbl_Arac;
    arac.locate("PLAKA", "06 XY 1");
    arac.setFieldText("MODEL", "Doblo");
    f.import();

    QCOMPARE(f.messages().size(), 1);
    QCOMPARE(f.messages()[0].text, QStringLiteral("Aktarım İşlemi Tamamlandı."));
    QCOMPARE(f.messages()[0].caption, QStringLiteral("Bilgi"));
    QCOMPARE(f.messages()[0].icon, Dialogs::Icon::Information);
    QCOMPARE(f.window.result(), int(QDialog::Accepted));
    QCOMPARE(f.vehicles(), 2 + 4);
    // The matched vehicle: mapped fields overwritten (empty cells too), the
    // rest kept.
    QCOMPARE(f.committed("select marka || '|' || yil || '|' || sigorta || '|' || obakim_km || '|' "
                         "|| kurum || '|' || model || '|' || kbelgesi || '|' || hgs || '|' || "
                         "notlar from arac where id = 1")
                 .toString(),
             QStringLiteral("Ford|2010|2101-03-01|150000|Belediye|Transit|TRUE|HGS-1|not"));
    QCOMPARE(f.committed("select count(*) from arac where plaka = '34 ABC 12'").toInt(), 1);
    QCOMPARE(f.committed("select marka from arac where plaka = '34 abc 12'").toString(), "Küçük");
    QCOMPARE(f.committed("select marka from arac where plaka = ' 06 XY 1'").toString(), "Boşluklu");
    QCOMPARE(f.committed("select model from arac where id = 2").toString(), "Doblo");
    QCOMPARE(f.committed("select marka || yil from arac where plaka is null").toString(),
             "Plakasız2012");
    // Cells left empty empty the field.
    QCOMPARE(f.committed("select count(*) || marka || yil || sigorta || coalesce(kurum, '-') "
                         "from arac where plaka = '35 Z 9' group by marka, yil, sigorta, kurum")
                 .toString(),
             "1Son20142030-01-02-");
    QCOMPARE(arac.recordCount(), 6); // the list is re-read
}

void TestAracExcel::refusedSettings_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("fileAsked");
    QTest::addColumn<QString>("says");
    QTest::newRow("no plate column") << 1 << -1 << false << "\"Araç Plaka Kolon No\" ayarı -1";
    QTest::newRow("column 0") << 9 << 0 << false << "\"Kasko Kolon No\" ayarı 0";
    QTest::newRow("past the last column")
        << 17 << 7 << true
        << "\"Birim Adı Kolon No\" ayarı 7 (G kolonu), ama dosyanın ilk "
           "sayfasında son dolu kolon 6 (F)";
}

// A setting the import cannot use is refused, naming it, before anything is
// written.
void TestAracExcel::refusedSettings()
{
    QFETCH(int, setting);
    QFETCH(int, value);
    QFETCH(bool, fileAsked);
    QFETCH(QString, says);
    Fixture f;
    f.offer({{"34 ABC 12", "Ford", 2010, QDate(2024, 1, 1), 1, "Kurum"}});
    f.map(2, 2);
    f.spin(setting)->setValue(value);
    f.import();
    QCOMPARE(f.dialogs.callsOf(ScriptedDialogs::Kind::OpenFile).size(), fileAsked ? 1 : 0);
    QCOMPARE(f.messages().size(), 1);
    QVERIFY2(f.messages()[0].text.contains(says), qPrintable(f.messages()[0].text));
    QCOMPARE(f.messages()[0].icon, Dialogs::Icon::Warning);
    QCOMPARE(f.committed("select marka from arac where id = 1").toString(), "Eski");
    QCOMPARE(f.company.module.Tbl_Arac.recordCount(), 2);
}

void TestAracExcel::badCellUndoesThisImport_data()
{
    QTest::addColumn<Row>("bad");
    QTest::addColumn<QString>("says");
    QTest::newRow("not a date")
        << Row{"07 B 2", "Opel", 2015, "31.02.2024"}
        << "4. satırın 4. sütunundaki (D) \"31.02.2024\" değeri \"Sigorta\"";
    QTest::newRow("not a number")
        << Row{"07 B 2", "Opel", "iki bin"}
        << "4. satırın 3. sütunundaki (C) \"iki bin\" değeri \"Model Yıl\" alanına";
    QTest::newRow("plate too long for the database")
        << Row{QString(30, u'P'), "Opel"} << "4. satır (plaka \"PPPP";
}

// A row that cannot be written stops the import: the message names the row,
// the column and the text; the rows this import wrote are undone, while a
// change written earlier in the company transaction stays pending.
void TestAracExcel::badCellUndoesThisImport()
{
    QFETCH(Row, bad);
    QFETCH(QString, says);
    Fixture f;
    ds::DataSet &people = f.company.module.Tbl_Personel;
    people.open();
    people.insert();
    people.setFieldText("ADI_SOYADI", "Ayşe Yılmaz");
    people.post();
    f.offer({{"34 ABC 12", "Ford", 2010}, {"99 YENİ 1", "Yeni", 2020}, bad});
    f.map(2, 4);
    f.import();

    QCOMPARE(f.messages().size(), 1);
    QCOMPARE(f.messages()[0].icon, Dialogs::Icon::Error);
    QVERIFY2(f.messages()[0].text.contains(says), qPrintable(f.messages()[0].text));
    QVERIFY(f.messages()[0].text.contains("geri alındı"));
    QVERIFY(f.window.result() != int(QDialog::Accepted)); // still open
    ds::DataSet &arac = f.company.module.Tbl_Arac;
    QCOMPARE(arac.recordCount(), 2);
    QVERIFY(!arac.isEditing());
    QVERIFY(arac.locate("PLAKA", "34 ABC 12"));
    QCOMPARE(arac.fieldText("MARKA"), "Eski");
    // Nothing of the import is left in the transaction; the person is.
    fb::Statement seen(f.company.module.Database, f.company.module.pFIBTransaction1,
                       "select (select count(*) from arac), (select count(*) from personel) "
                       "from rdb$database");
    seen.open();
    QVERIFY(seen.fetch());
    QCOMPARE(seen.value(0).toInt(), 2);
    QCOMPARE(seen.value(1).toInt(), 1);
    QCOMPARE(f.committed("select count(*) from personel").toInt(), 0);

    // Fixed, the same file imports without duplicates.
    f.dialogs.calls.clear();
    f.offer({{"34 ABC 12", "Ford", 2010}, {"99 YENİ 1", "Yeni", 2020}, {"07 B 2", "Opel", 2015}});
    f.import();
    QCOMPARE(f.messages().size(), 1);
    QCOMPARE(f.messages()[0].text, QStringLiteral("Aktarım İşlemi Tamamlandı."));
    QCOMPARE(f.vehicles(), 4);
}

void TestAracExcel::firstRowAfterLast_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("first after last") << 3 << 2;
    QTest::newRow("first after the sheet's rows") << 5 << 9;
}

// Nothing is imported, yet the import completes as usual.
void TestAracExcel::firstRowAfterLast()
{
    QFETCH(int, first);
    QFETCH(int, last);
    Fixture f;
    f.offer({{"07 B 2", "Opel"}, {"08 C 3", "Audi"}});
    f.map(first, last);
    f.import();
    QCOMPARE(f.messages().size(), 1);
    QCOMPARE(f.messages()[0].text, QStringLiteral("Aktarım İşlemi Tamamlandı."));
    QCOMPARE(f.vehicles(), 2);
}

// Cancelling the file dialog shows nothing and keeps the window and its
// settings; a file that is no workbook is reported with its reason.
void TestAracExcel::fileDialogCancelledOrUnreadable()
{
    Fixture f;
    f.map(2, 3);
    f.import();
    QCOMPARE(f.dialogs.calls.size(), 1);
    QCOMPARE(f.dialogs.calls[0].kind, ScriptedDialogs::Kind::OpenFile);
    QCOMPARE(f.dialogs.calls[0].filter,
             QStringLiteral("Excel ve LibreOffice dosyaları (*.xls *.xlsx *.ods);;*.xls (*.xls)"));
    QCOMPARE(f.dialogs.calls[0].caption, QString());
    QCOMPARE(f.spin(2)->value(), 2);
    QVERIFY(f.window.result() != int(QDialog::Accepted));

    const QString path = f.company.dir.filePath("liste.xls");
    QFile text(path);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("Plaka;Marka\n");
    text.close();
    f.dialogs.fileNames << path;
    f.import();
    QCOMPARE(f.messages().size(), 1);
    QVERIFY2(f.messages()[0].text.contains("çalışma kitabı değil"),
             qPrintable(f.messages()[0].text));
    QCOMPARE(f.messages()[0].icon, Dialogs::Icon::Error);
    QCOMPARE(f.vehicles(), 2);
}

// A filter on the vehicle list does not hide vehicles from the matching,
// and is back when the import ends.
void TestAracExcel::filteredRegisterStillMatched()
{
    Fixture f;
    ds::DataSet &arac = f.company.module.Tbl_Arac;
    arac.setTextFilter({{arac.fieldIndex("PLAKA"), "06"}});
    QCOMPARE(arac.recordCount(), 1);
    f.offer({{"34 ABC 12", "Ford"}});
    f.map(2, 2);
    f.import();
    QCOMPARE(f.vehicles(), 2);
    QCOMPARE(f.committed("select marka from arac where id = 1").toString(), "Ford");
    QVERIFY(arac.isFiltered());
    QCOMPARE(arac.recordCount(), 1);
}

// A large import shows its progress and can be stopped, which undoes it.
void TestAracExcel::stopUndoes()
{
    Fixture f;
    std::vector<Row> rows;
    for (int i = 0; i < 1200; ++i)
        rows.push_back({QStringLiteral("34 T %1").arg(i), "Toplu"});
    f.offer(rows);
    f.map(2, 1201);
    int seenAt = -1;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        auto *p = f.window.findChild<QProgressDialog *>("ilerleme");
        if (p && p->value() >= 100 && seenAt < 0) {
            seenAt = p->value();
            QVERIFY(p->labelText().endsWith(QStringLiteral(" / 1200 satır aktarıldı")));
            p->cancel();
        }
    });
    stopper.start(0);
    f.import();
    stopper.stop();
    QVERIFY(seenAt >= 100 && seenAt < 1200);
    QCOMPARE(f.messages().size(), 1);
    QCOMPARE(f.messages()[0].text,
             QStringLiteral("Aktarım durduruldu. Bu aktarımda yazılan araçlar geri alındı."));
    QCOMPARE(f.company.module.Tbl_Arac.recordCount(), 2);
    QCOMPARE(f.vehicles(), 2);
}

// Settings start at -1 (rows at 1), Enter moves on as Tab does, Escape and
// "Kapat" close.
void TestAracExcel::window()
{
    Fixture f;
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Excel'den Veri Al"));
    for (int n = 1; n <= 17; ++n) {
        QCOMPARE(f.spin(n)->value(), -1);
        QCOMPARE(f.spin(n)->minimum(), -1);
    }
    QCOMPARE(f.spin(18)->value(), 1);
    QCOMPARE(f.spin(19)->minimum(), 1);
    QStringList labels;
    for (QLabel *l : f.window.findChildren<QLabel *>())
        if (l->buddy())
            labels << l->text();
    QCOMPARE(labels.first(), QStringLiteral("Araç Plaka Kolon No (*) :"));
    QCOMPARE(labels.size(), 19);
    QCOMPARE(labels.at(16), QStringLiteral("Birim Adı Kolon No :"));
    QCOMPARE(labels.at(17), QStringLiteral("Başlanğıç Satır No :"));

    f.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.spin(1)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.spin(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!f.window.isVisible());
    QCOMPARE(f.window.result(), int(QDialog::Rejected));
}

QTEST_MAIN(TestAracExcel)
#include "tst_aracexcel.moc"
