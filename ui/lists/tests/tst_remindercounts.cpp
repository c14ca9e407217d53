// The status line's counts of expired and soon-due reminders around a fixed
// "today": the window edges, empty dates, every subject; that they equal the
// rows the reminder pages list; and the line's text.

#include "data/testing/tempcompany.h"
#include "ui/lists/remindercounts.h"
#include "ui/lists/reportpage.h"

#include <QTest>

using reports::ReminderCounts;
// Lets ReminderCounts be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(ReminderCounts)

namespace {

// The fixed "today" that initTestCase installs through reports::setToday, so every window edge
// below falls on known dates.
const QDate Today(2024, 5, 10);

QString day(int offset)
{
    // A quoted ISO date for SQL, counted from Today: day(-1) gives '2024-05-09' and day(15) gives
    // '2024-05-25'.
    return QStringLiteral("'%1'").arg(Today.addDays(offset).toString(Qt::ISODate));
}

// A vehicle with one date column set (or "all" six), a person with documents,
// a training: one insert each, the date given as an offset from today.
QString vehicle(int id, const QString &column, const QString &date)
{
    // "ALL" puts the same date in all six vehicle date columns, so one vehicle can add up to six
    // to a count.
    if (column == QLatin1String("ALL"))
        return QStringLiteral("insert into arac (id, plaka, sigorta, kasko, muayene, pbakim, "
                              "takograf, koltuk_sigorta) values (%1, 'P%1', %2, %2, %2, %2, %2, "
                              "%2);\n")
            .arg(id)
            .arg(date);
    // The first arg fills both %1 places (id and plate, e.g. 'P1'); the two-argument arg then
    // fills %2 with the column and %3 with the date.
    return QStringLiteral("insert into arac (id, plaka, %2) values (%1, 'P%1', %3);\n")
        .arg(id)
        .arg(column, date);
}

QString person(int id, const QString &column, const QString &date)
{
    return QStringLiteral("insert into personel (id, adi_soyadi, %2) values (%1, 'K%1', %3);\n")
        .arg(id)
        .arg(column, date);
}

// Inserts a person with the same id first, so the training row has someone to point at.
QString training(int id, const QString &date)
{
    return QStringLiteral("insert into personel (id, adi_soyadi) values (%1, 'E%1');\n"
                          "insert into isg (id, personel_id, egitim_turu, bitis_tarihi) values "
                          "(%1, %1, 'YANGIN', %2);\n")
        .arg(id)
        .arg(date);
}

// The arguments go in this order: expired vehicles, expired documents, expired trainings, due
// soon, which is the order counts() compares them in.
ReminderCounts make(int vehicles, int documents, int trainings, int due)
{
    return {vehicles, documents, trainings, due};
}

} // namespace

class TestReminderCounts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        reports::setToday([] { return Today; });
    }
    // An empty function gives the reports back their own clock once the tests end.
    void cleanupTestCase() { reports::setToday({}); }
    void counts_data();
    void counts();
    void line_data();
    void line();
};

void TestReminderCounts::counts_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<ReminderCounts>("expected");

    QTest::newRow("nothing") << QString() << make(0, 0, 0, 0);
    QTest::newRow("insurance expired yesterday")
        << vehicle(1, "SIGORTA", day(-1)) << make(1, 0, 0, 0);
    QTest::newRow("all six vehicle dates expired")
        << vehicle(1, "ALL", day(-1)) << make(6, 0, 0, 0);
    // A date equal to today counts as due soon, not as expired.
    QTest::newRow("inspection today is due, not expired")
        << vehicle(1, "MUAYENE", day(0)) << make(0, 0, 0, 1);
    // Vehicles use a 15-day window and documents and trainings use a 30-day one; each edge row has
    // one date on the last day in and one on the first day out.
    QTest::newRow("vehicle window edge: 15 days in, 16 out")
        << vehicle(1, "KASKO", day(15)) + vehicle(2, "TAKOGRAF", day(16)) << make(0, 0, 0, 1);
    QTest::newRow("document window edge: 30 days in, 31 out")
        << person(1, "EHLIYET", day(30)) + person(2, "SRC", day(31)) << make(0, 0, 0, 1);
    QTest::newRow("expired documents of each kind")
        << person(1, "EHLIYET", day(-1)) + person(2, "DIJITAL_EHLIYET", day(-400)) +
               person(3, "PSIKOTEKNIK", day(-1)) + person(4, "SRC", day(-1))
        << make(0, 4, 0, 0);
    QTest::newRow("training expired and training due")
        << training(1, day(-1)) + training(2, day(30)) + training(3, day(31)) << make(0, 0, 1, 1);
    QTest::newRow("empty dates count nowhere")
        << vehicle(1, "ALL", "null") + person(2, "EHLIYET", "null") + training(3, "null")
        << make(0, 0, 0, 0);
    // Each date in the window is counted on its own, so one vehicle with six dates three days
    // ahead gives 6.
    QTest::newRow("a vehicle due on two dates counts twice")
        << vehicle(1, "ALL", day(3)) << make(0, 0, 0, 6);
}

void TestReminderCounts::counts()
{
    QFETCH(QString, rows);
    QFETCH(ReminderCounts, expected);

    // Each row gets a fresh company database that holds only that row's inserts.
    data::testing::TempCompany company(rows);
    TFrm_DataModule &m = company.module;
    const ReminderCounts got = reports::countReminders(m.Database, m.pFIBTransaction1);
    QCOMPARE(got.expiredVehicles, expected.expiredVehicles);
    QCOMPARE(got.expiredDocuments, expected.expiredDocuments);
    QCOMPARE(got.expiredTrainings, expected.expiredTrainings);
    QCOMPARE(got.dueSoon, expected.dueSoon);

    // The same as the reminder pages list.
    int expired = 0, due = 0;
    // Loads every expired page into the shared report query in turn and adds up the record counts;
    // the status line must agree with these lists.
    for (const reports::Page &p : reports::raporlar2Pages()) {
        reports::load(m.Tbl_Rapor, p.query());
        expired += m.Tbl_Rapor.recordCount();
    }
    for (const reports::Page &p : reports::raporlar1Pages()) {
        reports::load(m.Tbl_Rapor, p.query());
        due += m.Tbl_Rapor.recordCount();
    }
    QCOMPARE(got.expiredVehicles + got.expiredDocuments + got.expiredTrainings, expired);
    QCOMPARE(got.dueSoon, due);
}

void TestReminderCounts::line_data()
{
    QTest::addColumn<ReminderCounts>("counts");
    QTest::addColumn<QString>("text");

    // A subject with a zero count is left out of the text, "yok" stands in when all three are
    // zero, and the due-soon count is always shown, even when it is 0.
    QTest::newRow("all subjects") << make(3, 2, 1, 7)
                                  << QStringLiteral("Süresi geçen: 3 araç, 2 personel belgesi, "
                                                    "1 eğitim · 15/30 gün içinde: 7");
    QTest::newRow("only documents")
        << make(0, 5, 0, 0)
        << QStringLiteral("Süresi geçen: 5 personel belgesi · 15/30 gün içinde: 0");
    QTest::newRow("none") << make(0, 0, 0, 12)
                          << QStringLiteral("Süresi geçen yok · 15/30 gün içinde: 12");
}

void TestReminderCounts::line()
{
    QFETCH(ReminderCounts, counts);
    QFETCH(QString, text);
    QCOMPARE(reports::reminderLine(counts), text);
}

QTEST_MAIN(TestReminderCounts)
#include "tst_remindercounts.moc"
