// The tabs "Listeler", "Raporlar-1" and "Raporlar-2" in the main window:
// what showing them loads, the hand-out lists that start from the people, the
// job-card km list's filter strip kept across showings, the red rows of the
// maintenance list and the export button.

#include "data/datamodul.h"
#include "data/schema.h"
#include "data/testing/emptydatabases.h"
#include "spreadsheet/xlsreader.h"
#include "ui/lists/reporttab.h"
#include "ui/main/anaform.h"
#include "widgets/datagrid.h"
#include "widgets/dbedits.h"
#include "widgets/testing/scripteddialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const char *rows = R"(
    insert into personel (id, adi_soyadi, tcno) values (1, 'ÜÇ MALZEMELİ', '1');
    insert into personel (id, adi_soyadi, tcno) values (2, 'MALZEMESİZ', '2');
    insert into demirbas_zimmet (id, personel_id, malzeme) values (1, 1, 'A');
    insert into demirbas_zimmet (id, personel_id, malzeme) values (2, 1, 'B');
    insert into demirbas_zimmet (id, personel_id, malzeme) values (3, 1, 'C');
    insert into is_tipi (id, is_tipi_tanim) values (1, 'SEFER');
    insert into arac (id, plaka, obakim_km, bakim_peryodu) values (1, '34 A 1', 1000, 500);
    insert into arac (id, plaka, obakim_km, bakim_peryodu) values (2, '34 A 2', 1000, 500);
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (1, '2024-01-05', '34 A 1', 1400, 1501, 'SEFER');
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (2, '2024-02-05', '34 A 1', 1501, 1600, 'SERVIS');
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (3, '2024-01-06', '34 A 2', 1000, 1500, 'SEFER');
)";

// The delegate's own way of preparing a cell, colours included.
struct PeekDelegate : QStyledItemDelegate
{
    using QStyledItemDelegate::initStyleOption;
};

struct Window
{
    QTemporaryDir dir;
    QString path = dir.filePath("FIRMA01.FDB");
    std::unique_ptr<TFrm_DataModule> module;
    std::unique_ptr<TFRMANAFORM> main;

    Window()
    {
        data::testing::copyCompanyDatabase(path);
        module = std::make_unique<TFrm_DataModule>();
        module->connectCompany(path);
        module->Database.executeScript(rows);
        main = std::make_unique<TFRMANAFORM>();
        main->setLayoutFile(dir.filePath("AracListe"));
        main->showMainWindow();
    }
    ~Window()
    {
        main.reset();
        module.reset();
    }
    ds::DataSet &report() { return module->Tbl_Rapor; }
    void showTab(int i) { main->cxPageControl1->setCurrentIndex(i); }
    QStringList column(const char *field)
    {
        QStringList out;
        const int f = report().fieldIndex(field);
        for (int r = 0; r < report().recordCount(); ++r)
            out << report().displayText(r, f);
        return out;
    }
};

} // namespace

class TestListTabs : public QObject
{
    Q_OBJECT

private slots:
    void showingATabLoadsItsFirstList_data();
    void showingATabLoadsItsFirstList();
    void handOutListsStartFromThePeople();
    void filterStripIsKeptAcrossShowings();
    void maintenanceListDrawsPassedVehiclesRed();
    void exportWritesTheShownList();
};

void TestListTabs::showingATabLoadsItsFirstList_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("field"); // a field only the first list has
    QTest::newRow("Listeler") << 3 << "MALZEME";
    QTest::newRow("Raporlar-1") << 4 << "EGITIM_TURU";
    QTest::newRow("Raporlar-2") << 5 << "EGITIM_TURU";
}

void TestListTabs::showingATabLoadsItsFirstList()
{
    QFETCH(int, tab);
    QFETCH(QString, field);
    Window w;
    auto *inner = w.main->cxPageControl1->widget(tab)->findChild<QTabWidget *>();
    QVERIFY(inner);
    inner->setCurrentIndex(2); // left on another sub-page
    w.showTab(tab);
    QCOMPARE(inner->currentIndex(), 0);
    w.showTab(0);
    inner->setCurrentIndex(2);
    w.showTab(tab); // coming back: position 0, loaded anew
    QCOMPARE(inner->currentIndex(), 0);
    QVERIFY(w.report().isOpen());
    QVERIFY(w.report().fieldIndex(field) >= 0);
}

void TestListTabs::handOutListsStartFromThePeople()
{
    Window w;
    w.showTab(3);
    QCOMPARE(w.column("ADI_SOYADI"),
             QStringList({"ÜÇ MALZEMELİ", "ÜÇ MALZEMELİ", "ÜÇ MALZEMELİ", "MALZEMESİZ"}));
    QCOMPARE(w.column("MALZEME").last(), QString());
    QCOMPARE(w.main->listeler->grid(0)->footerText(0), " 4"); // people without hand-outs count
    w.main->listeler->pageControl()->setCurrentIndex(1);      // protective equipment: none at all
    QCOMPARE(w.column("ADI_SOYADI"), QStringList({"ÜÇ MALZEMELİ", "MALZEMESİZ"}));
}

void TestListTabs::filterStripIsKeptAcrossShowings()
{
    Window w;
    TListelerTab *l = w.main->listeler;
    w.showTab(3);
    l->pageControl()->setCurrentIndex(3);
    QCOMPARE(w.report().recordCount(), 2);      // no filter: every plate with cards
    QCOMPARE(l->grid(3)->footerText(2), "700"); // 101 + 99 + 500
    ds::DataSet &f = *l->Tbl_Sorgu();
    f.setFieldValue("FTARIH", QDate(2024, 1, 1));
    f.setFieldValue("ETARIH", QDate(2024, 1, 31));
    f.setFieldValue("ISTIPI", "SEFER");
    l->cxButton22->click();
    QCOMPARE(w.column("PLAKA"), QStringList({"34 A 1", "34 A 2"}));
    QCOMPARE(w.column("KM"), QStringList({"101", "500"}));
    QCOMPARE(l->grid(3)->footerText(1), "3.100"); // current readings 1.600 + 1.500
    // Away and back: the entries are kept and the list runs with them.
    w.showTab(0);
    w.showTab(3);
    l->pageControl()->setCurrentIndex(3);
    QCOMPARE(l->cxDateEdit1->text(), "01.01.2024");
    QCOMPARE(w.column("KM"), QStringList({"101", "500"}));
    f.setFieldValue("FTARIH", QVariant()); // one date alone sets no condition
    l->cxButton22->click();
    QCOMPARE(w.column("KM"), QStringList({"101", "500"}));
    f.setFieldValue("ISTIPI", QVariant());
    f.setFieldValue("FTARIH", QDate(2024, 2, 1)); // start after end
    l->cxButton22->click();
    QCOMPARE(w.report().recordCount(), 0);
}

void TestListTabs::maintenanceListDrawsPassedVehiclesRed()
{
    Window w;
    TListelerTab *l = w.main->listeler;
    w.showTab(3);
    l->pageControl()->setCurrentIndex(4);
    DataGrid *g = l->grid(4);
    QCOMPARE(w.column("PLAKA"), QStringList({"34 A 1", "34 A 2"}));
    // The colour the cells are drawn with, through the view's delegate.
    auto colour = [&](int row, int column) {
        QStyleOptionViewItem o;
        const QModelIndex i = g->view()->model()->index(row, column);
        static_cast<PeekDelegate *>(g->view()->itemDelegate())->initStyleOption(&o, i);
        return o.palette.color(QPalette::Text);
    };
    g->view()->setCurrentIndex(g->view()->model()->index(1, 0)); // the second row selected
    QCOMPARE(colour(0, 0), QColor(255, 0, 0));                   // due 1.500, current 1.600
    QCOMPARE(colour(0, 3), QColor(255, 0, 0));
    QVERIFY(colour(1, 0) != QColor(255, 0, 0)); // due 1.500, current 1.500
    // On the selected row only the cell under the cursor is red.
    g->view()->setCurrentIndex(g->view()->model()->index(0, 3));
    QVERIFY(colour(0, 0) != QColor(255, 0, 0));
    QCOMPARE(colour(0, 3), QColor(255, 0, 0));
}

void TestListTabs::exportWritesTheShownList()
{
    Window w;
    ScriptedDialogs dialogs;
    QTemporaryDir out;
    dialogs.fileNames << out.filePath("bakim");
    w.showTab(3);
    w.main->listeler->pageControl()->setCurrentIndex(4);
    w.main->listeler->exportButton()->click();
    xls::Reader r;
    QVERIFY2(r.open(out.filePath("bakim.xls")), qPrintable(r.errorString()));
    QCOMPARE(r.columnCount(), 7);
    QCOMPARE(r.text(1, 1), QString("Plaka"));
}

QTEST_MAIN(TestListTabs)
#include "tst_listtabs.moc"
