// The reminder and list tabs against a real company database: which rows each
// page lists around a fixed "today", what showing a tab and a sub-page loads,
// the grid that shows the report query, and a load that fails.

#include "data/testing/tempcompany.h"
#include "ui/lists/reporttab.h"
#include "widgets/datagrid.h"
#include "widgets/testing/scripteddialogs.h"

#include <QTabWidget>
#include <QTest>

namespace {

const QDate Today(2024, 5, 10);

// Rows of the report query as "first column|second column" texts.
QStringList rows(const ds::DataSet &d, const QString &a, const QString &b)
{
    QStringList out;
    const int fa = d.fieldIndex(a), fb = d.fieldIndex(b);
    for (int r = 0; r < d.recordCount(); ++r)
        out << d.displayText(r, fa) + QLatin1Char('|') +
                   (fb >= 0 ? d.displayText(r, fb) : QString());
    return out;
}

QString date(int offset)
{
    return QStringLiteral("'%1'").arg(Today.addDays(offset).toString(Qt::ISODate));
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void dateWindows_data();
    void dateWindows();
    void showingATabLoadsPositionZero();
    void onlyTheLoadedPagesGridShowsTheQuery();
    void failedLoadLeavesTheGridEmpty();

private:
    std::unique_ptr<data::testing::TempCompany> company;
    std::unique_ptr<TReportTab> r1, r2;
    // Names listed on every page of both tabs, by tab and position.
    QHash<QString, QStringList> listed;
};

void TestReports::initTestCase()
{
    reports::setToday([] { return Today; });
    // One person, one training and one vehicle per offset from today, named
    // after the offset; every date of the row on that offset.
    QString script;
    const QList<QPair<QString, QString>> offsets = {
        {"T0", date(0)},   {"T15", date(15)}, {"T16", date(16)}, {"T30", date(30)},
        {"T31", date(31)}, {"DUN", date(-1)}, {"BOS", "null"}};
    int id = 1;
    for (const auto &[name, d] : offsets) {
        script += QStringLiteral("insert into personel (id, adi_soyadi, tcno, ehliyet, "
                                 "dijital_ehliyet, psikoteknik, src) values (%1, '%2', '%1', %3, "
                                 "%3, %3, %3);\n")
                      .arg(id)
                      .arg(name, d);
        script += QStringLiteral("insert into isg (id, personel_id, egitim_turu, bitis_tarihi) "
                                 "values (%1, %1, 'E-%2', %3);\n")
                      .arg(id)
                      .arg(name, d);
        script += QStringLiteral("insert into arac (id, plaka, sigorta, kasko, muayene, pbakim, "
                                 "takograf, koltuk_sigorta) values (%1, '%2', %3, %3, %3, %3, %3, "
                                 "%3);\n")
                      .arg(id)
                      .arg(name, d);
        ++id;
    }
    // A person without trainings is never on the training pages.
    script += "insert into personel (id, adi_soyadi) values (99, 'EGITIMSIZ');\n";
    company = std::make_unique<data::testing::TempCompany>(script);
    r1 = std::make_unique<TReportTab>("cxPageControl3", "cxButton15", reports::raporlar1Pages());
    r2 = std::make_unique<TReportTab>("cxPageControl4", "cxButton27", reports::raporlar2Pages());
    QCOMPARE(r1->pageCount(), 11);
    QCOMPARE(r2->pageCount(), 11);
    ds::DataSet &report = company->module.Tbl_Rapor;
    for (auto [tab, name] : {std::pair{r1.get(), "R1"}, std::pair{r2.get(), "R2"}}) {
        for (int p = 0; p < tab->pageCount(); ++p) {
            QVERIFY(tab->loadPage(p));
            const QString field = p >= 1 && p <= 6 ? "PLAKA" : "ADI_SOYADI";
            QStringList names;
            for (const QString &r : rows(report, field, {}))
                names << r.section('|', 0, 0);
            listed.insert(QStringLiteral("%1/%2").arg(name).arg(p), names);
        }
    }
}

void TestReports::cleanupTestCase()
{
    r1.reset();
    r2.reset();
    company.reset();
    reports::setToday({});
}

void TestReports::dateWindows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("within30"); // trainings and documents on "Raporlar-1"
    QTest::addColumn<bool>("within15"); // vehicles on "Raporlar-1"
    QTest::addColumn<bool>("expired");  // everything on "Raporlar-2"
    QTest::newRow("today") << "T0" << true << true << false;
    QTest::newRow("today+15") << "T15" << true << true << false;
    QTest::newRow("today+16") << "T16" << true << false << false;
    QTest::newRow("today+30") << "T30" << true << false << false;
    QTest::newRow("today+31") << "T31" << false << false << false;
    QTest::newRow("yesterday") << "DUN" << false << false << true;
    QTest::newRow("empty date") << "BOS" << false << false << false;
}

void TestReports::dateWindows()
{
    QFETCH(QString, name);
    QFETCH(bool, within30);
    QFETCH(bool, within15);
    QFETCH(bool, expired);
    for (int p = 0; p < 11; ++p) {
        const bool vehicle = p >= 1 && p <= 6;
        const int soon = listed.value(QStringLiteral("R1/%1").arg(p)).count(name);
        const int past = listed.value(QStringLiteral("R2/%1").arg(p)).count(name);
        QVERIFY2(soon == ((vehicle ? within15 : within30) ? 1 : 0),
                 qPrintable(QStringLiteral("Raporlar-1 position %1").arg(p)));
        QVERIFY2(past == (expired ? 1 : 0),
                 qPrintable(QStringLiteral("Raporlar-2 position %1").arg(p)));
    }
    QVERIFY(!listed.value("R1/0").contains("EGITIMSIZ"));
    QVERIFY(!listed.value("R2/0").contains("EGITIMSIZ"));
}

void TestReports::showingATabLoadsPositionZero()
{
    ds::DataSet &report = company->module.Tbl_Rapor;
    r1->pageControl()->setCurrentIndex(2); // the user picks casco: loaded at once
    QVERIFY(report.fieldIndex("KASKO") >= 0);
    QCOMPARE(rows(report, "PLAKA", {}).size(), 2);
    r1->showTab(); // back on the tab: the trainings, loaded anew
    QCOMPARE(r1->pageControl()->currentIndex(), 0);
    QCOMPARE(rows(report, "ADI_SOYADI", "EGITIM_TURU"),
             QStringList({"T0|E-T0", "T15|E-T15", "T16|E-T16", "T30|E-T30"}));
    r1->showTab(); // also when position 0 was active already
    QCOMPARE(report.recordCount(), 4);
    QCOMPARE(r1->grid(0)->footerText(0), " 4");
}

void TestReports::onlyTheLoadedPagesGridShowsTheQuery()
{
    ds::DataSet &report = company->module.Tbl_Rapor;
    QVERIFY(r2->loadPage(7));
    QCOMPARE(r2->grid(7)->dataSet(), &report);
    QVERIFY(r1->loadPage(1));
    QCOMPARE(r2->grid(7)->dataSet(), nullptr);
    QCOMPARE(r1->grid(1)->dataSet(), &report);
    // Back on the expired licences: that page's own rows again.
    QVERIFY(r2->loadPage(7));
    QCOMPARE(rows(report, "ADI_SOYADI", "EHLIYET"), QStringList({"DUN|09.05.2024"}));
}

void TestReports::failedLoadLeavesTheGridEmpty()
{
    ScriptedDialogs dialogs;
    // A page whose statement names a column the database does not have.
    QList<reports::Page> pages = reports::raporlar2Pages();
    pages[1].lines[2] = " AND (SIGORTA_YOK <:p1) ";
    TReportTab tab("x", "y", pages);
    QVERIFY(tab.loadPage(0));
    QVERIFY(!tab.loadPage(1));
    QCOMPARE(dialogs.callsOf(ScriptedDialogs::Kind::Message).size(), 1);
    QVERIFY(dialogs.calls[0].text.contains("SIGORTA_YOK"));
    QVERIFY(!company->module.Tbl_Rapor.isOpen());
    QCOMPARE(tab.grid(1)->dataSet()->recordCount(), 0);
    QVERIFY(tab.loadPage(2)); // the next page loads again
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
