// The mileage lists and the training reminders give exactly the rows the
// first statements gave (those joined SP_ARAC_KM row by row, or started from
// every person), over one small database with the awkward cases: plates
// without readings, equal readings, vehicles without cards, cards without a
// vehicle or a plate, cards without a distance. The table of current
// readings follows inserts, updates and deletes of job cards, and an older
// company file gets it filled when it is opened. The red rule of the
// maintenance list.

#include "data/testing/tempcompany.h"
#include "fb/statement.h"
#include "fb/testing/tempdatabase.h"
#include "ui/lists/reportpage.h"

#include <QFile>
#include <QTest>
#include <algorithm>

namespace {

// Every row of a statement, every column as text, sorted (neither list has
// an order of its own).
QStringList allRows(TFrm_DataModule &m, const QStringList &lines, const QVariantMap &params = {})
{
    fb::Statement s(m.Database, m.pFIBTransaction1, lines.join('\n'));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        s.setParameter(it.key(), it.value());
    s.open();
    QStringList out;
    while (s.fetch()) {
        QStringList cells;
        for (int c = 0; c < s.columnCount(); ++c) {
            const QVariant v = s.value(c);
            cells << s.column(c).name + '=' +
                         (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        std::sort(cells.begin(), cells.end());
        out << cells.join(' ');
    }
    std::sort(out.begin(), out.end());
    return out;
}

// SP_ARAC_KM as it was first written: the highest reading on each plate's cards.
const QStringList firstProcedure = {
    "select PLAKA as OP_PLAKA, MAX(COALESCE(MAXVALUE(CIKIS_KM, GIRIS_KM), CIKIS_KM, GIRIS_KM)) "
    "as OP_KM from ARAC_HAREKET where PLAKA is not null group by PLAKA"};
const QStringList procedure = {"select OP_PLAKA, OP_KM from SP_ARAC_KM"};

const char *rows = R"(
    insert into arac (id, plaka, obakim_km, bakim_peryodu, kurum) values (1, '34 AB 1', 1000, 500, 'K1');
    insert into arac (id, plaka, obakim_km, bakim_peryodu) values (2, '34 AB 2', null, 500);
    insert into arac (id, plaka, obakim_km, bakim_peryodu) values (3, '34 AB 3', 100, 100);
    insert into arac (id, plaka) values (4, '34 KARTSIZ');
    insert into arac (id, plaka) values (5, null);
    insert into arac (id, plaka, obakim_km) values (6, '34 AB 1', 0);
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (1, '2024-01-01', '34 AB 1', 1000, 1300, 'SEFER');
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (2, '2024-01-31', '34 AB 1', 1300, 1600, 'SERVIS');
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (3, '2024-02-01', '34 AB 1', 1600, 1600, 'SEFER');
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (4, '2024-01-15', '34 AB 2', null, null, 'SEFER');
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (5, '2024-01-20', '34 AB 3', 250, 200, 'SEFER');
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (6, '2024-01-21', '34 AB 3', 150, null, null);
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (7, '2024-01-10', '06 ARACSIZ', 10, 60, 'SEFER');
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (8, '2024-01-10', null, 5, 9, 'SEFER');
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi) values (9, null, '34 AB 1', 1600, 1700, null);
    insert into personel (id, adi_soyadi) values (1, 'A');
    insert into personel (id, adi_soyadi) values (2, 'B');
    insert into personel (id, adi_soyadi) values (3, 'EGITIMSIZ');
    insert into isg (id, personel_id, egitim_turu, bitis_tarihi) values (1, 1, 'X', '2024-01-05');
    insert into isg (id, personel_id, egitim_turu, bitis_tarihi) values (2, 1, 'Y', '2024-01-05');
    insert into isg (id, personel_id, egitim_turu, bitis_tarihi) values (3, 2, 'Z', '2024-03-01');
    insert into isg (id, personel_id, egitim_turu, bitis_tarihi) values (4, 2, 'W', null);
)";

} // namespace

class TestMileage : public QObject
{
    Q_OBJECT

private slots:
    void sameRowsAsTheFirstStatements();
    void readingsFollowTheJobCards();
    void cardOfAPlateAnotherUserIsWriting();
    void olderCompanyFileIsUpgradedOnOpening_data();
    void olderCompanyFileIsUpgradedOnOpening();
    void foreignDatabaseIsLeftAlone();
    void redRule_data();
    void redRule();

private:
    void compareAll(TFrm_DataModule &m);
};

void TestMileage::compareAll(TFrm_DataModule &m)
{
    QCOMPARE(allRows(m, procedure), allRows(m, firstProcedure));
    QCOMPARE(allRows(m, reports::maintenanceKmLines()),
             allRows(m, reports::original::maintenanceKm()));
    // The job-card km list for every combination of the filter.
    const QList<std::tuple<QVariant, QVariant, QString>> filters = {
        {{}, {}, {}},
        {QDate(2024, 1, 1), QDate(2024, 1, 31), {}}, // both bounds inclusive
        {QDate(2024, 1, 1), {}, {}},                 // one date alone: no condition
        {{}, {}, "SEFER"},
        {QDate(2024, 1, 10), QDate(2024, 1, 20), "SEFER"},
        {QDate(2024, 2, 1), QDate(2024, 1, 1), {}}, // start after end: nothing
    };
    for (const auto &[from, to, type] : filters) {
        const reports::Query q = reports::jobCardKmQuery(from, to, type);
        const bool dates = !from.isNull() && !to.isNull();
        QCOMPARE(allRows(m, q.lines, q.params),
                 allRows(m, reports::original::jobCardKm(dates, !type.isEmpty()), q.params));
    }
    // The training reminders: inner join against the outer join.
    const QList<reports::Page> soon = reports::raporlar1Pages(), past = reports::raporlar2Pages();
    const QVariantMap window = {{"p1", QDate(2024, 1, 1)}, {"p2", QDate(2024, 1, 31)}};
    QCOMPARE(allRows(m, soon[0].lines, window),
             allRows(m, reports::original::trainingReminder(false), window));
    const QVariantMap day = {{"p1", QDate(2024, 2, 15)}};
    QCOMPARE(allRows(m, past[0].lines, day),
             allRows(m, reports::original::trainingReminder(true), day));
}

void TestMileage::sameRowsAsTheFirstStatements()
{
    data::testing::TempCompany c(rows);
    compareAll(c.module);
    // A few figures by hand, so that equal is also right.
    const reports::Query all = reports::jobCardKmQuery({}, {}, {});
    QStringList got = allRows(c.module, all.lines);
    QVERIFY(got.contains("KM=700 OP_KM=1700 PLAKA=34 AB 1"));
    QVERIFY(got.contains("KM=<null> OP_KM=<null> PLAKA=34 AB 2")); // no readings at all
    QVERIFY(got.contains("KM=50 OP_KM=60 PLAKA=06 ARACSIZ"));      // a card without vehicle
    QVERIFY(got.contains("KM=4 OP_KM=<null> PLAKA=<null>"));       // cards without a plate
    QCOMPARE(got.size(), 5);
    const QStringList bakim = allRows(c.module, reports::maintenanceKmLines());
    QCOMPARE(bakim.size(), 6); // every vehicle, with or without cards
    QVERIFY(bakim.contains("BAKIM_KM=<null> BAKIM_PERYODU=<null> BIRIM=<null> KURUM=<null> "
                           "OBAKIM_KM=<null> OP_KM=<null> PLAKA=34 KARTSIZ"));
}

void TestMileage::readingsFollowTheJobCards()
{
    data::testing::TempCompany c(rows);
    fb::Connection &db = c.module.Database;
    // Each change, then both ways must still agree.
    const char *changes[] = {
        "update arac_hareket set giris_km = 1200 where id = 9",   // the highest goes down
        "update arac_hareket set plaka = '34 AB 2' where id = 2", // to another plate
        "update arac_hareket set plaka = '35 YENI' where id = 5", // to a new plate
        "delete from arac_hareket where id = 6",                  // a plate's last card
        "update arac_hareket set cikis_km = null, giris_km = null where id = 5",
        "update arac_hareket set aciklama = 'x', cikis_km = 90000 where id = 7",
        "delete from arac_hareket where plaka = '34 AB 1'",
        "delete from arac_hareket where plaka is null",
        "insert into arac_hareket (id, plaka, cikis_km) values (20, '34 AB 3', 7)",
        "insert into arac_hareket (id, plaka, giris_km) values (21, '34 AB 3', null)",
    };
    for (const char *sql : changes) {
        db.executeImmediate(QString::fromUtf8(sql));
        compareAll(c.module);
        if (QTest::currentTestFailed())
            QFAIL(sql);
    }
    QCOMPARE(allRows(c.module, procedure),
             QStringList({"OP_KM=1600 OP_PLAKA=34 AB 2", "OP_KM=7 OP_PLAKA=34 AB 3",
                          "OP_KM=90000 OP_PLAKA=06 ARACSIZ", "OP_KM=<null> OP_PLAKA=35 YENI"}));
}

void TestMileage::cardOfAPlateAnotherUserIsWriting()
{
    data::testing::TempCompany c(rows);
    fb::Connection other;
    fb::ConnectOptions o;
    o.database = c.path;
    other.open(o);
    fb::Transaction otherT(&other);
    fb::Statement posted(
        other, otherT,
        "insert into arac_hareket (id, plaka, cikis_km) values (30, '34 AB 1', 5000)");
    posted.execute(); // posted, not saved yet
    fb::Statement mine(
        c.module.Database, c.module.pFIBTransaction1,
        "insert into arac_hareket (id, plaka, cikis_km) values (31, '34 AB 1', 5100)");
    try {
        mine.execute();
        QFAIL("written over another user's unsaved card");
    } catch (const fb::Error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains("başka bir kullanıcı güncelliyor"), e.what());
    }
    // Other plates are free, and once saved, the plate is too.
    fb::Statement elsewhere(
        c.module.Database, c.module.pFIBTransaction1,
        "insert into arac_hareket (id, plaka, cikis_km) values (32, '34 AB 3', 1)");
    elsewhere.execute();
    otherT.commit();
    mine.execute();
    c.module.pFIBTransaction1.commitRetaining();
    QCOMPARE(allRows(c.module, procedure), allRows(c.module, firstProcedure));
}

void TestMileage::olderCompanyFileIsUpgradedOnOpening_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("version 1: SP_ARAC_KM reads the job cards") << 1;
    QTest::newRow("version 2: readings without distance sums") << 2;
}

void TestMileage::olderCompanyFileIsUpgradedOnOpening()
{
    QFETCH(int, version);
    // A company file as an earlier program made it, with its job cards.
    QTemporaryDir dir;
    const QString path = dir.filePath("ESKI.FDB");
    {
        fb::Connection old;
        fb::ConnectOptions o;
        o.database = path;
        old.create(o);
        for (int v = 1; v <= version; ++v) {
            QFile f(v == 1 ? QString(":/schema/company.sql")
                           : QString(":/schema/company_%1.sql").arg(v));
            QVERIFY(f.open(QIODevice::ReadOnly));
            old.executeScript(QString::fromUtf8(f.readAll()));
        }
        old.executeScript(rows);
        QCOMPARE(data::companySchemaVersion(old), version);
        old.close();
    }
    TFrm_DataModule m;
    m.connectCompany(path);
    QCOMPARE(data::companySchemaVersion(m.Database), data::CompanySchemaVersion);
    compareAll(m);
    QCOMPARE(allRows(m, procedure).size(), 4);          // plates with cards
    QVERIFY(!data::upgradeCompanyDatabase(m.Database)); // once is enough
}

void TestMileage::foreignDatabaseIsLeftAlone()
{
    // A file without the company tables: opening it changes nothing; the
    // lists' own statements then fail as they would.
    fb::testing::TempDatabase empty;
    TFrm_DataModule m;
    m.connectCompany(empty.path());
    QCOMPARE(data::companySchemaVersion(m.Database), 0);
    QVERIFY(!data::upgradeCompanyDatabase(m.Database));
    QCOMPARE(fb::testing::committedValue(empty.path(), "select count(*) from rdb$relations where "
                                                       "rdb$system_flag = 0")
                 .toInt(),
             0);
}

void TestMileage::redRule_data()
{
    QTest::addColumn<QVariant>("due");
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<bool>("red");
    QTest::newRow("passed by one") << QVariant(500) << QVariant(501) << true;
    QTest::newRow("equal") << QVariant(500) << QVariant(500) << false;
    QTest::newRow("not yet") << QVariant(500) << QVariant(499) << false;
    QTest::newRow("no due km") << QVariant() << QVariant(300) << true;
    QTest::newRow("no current km") << QVariant(500) << QVariant() << false;
    QTest::newRow("neither") << QVariant() << QVariant() << false;
}

void TestMileage::redRule()
{
    QFETCH(QVariant, due);
    QFETCH(QVariant, current);
    QFETCH(bool, red);
    QCOMPARE(reports::pastMaintenance(due, current), red);
}

QTEST_MAIN(TestMileage)
#include "tst_mileage.moc"
