// The job card's warning line: a table of cards against a vehicle and a
// person of the registers (dates around the job date, empty dates, the
// maintenance km, driver names with Turkish capitals and blanks), worked out
// as a card is typed into; hidden while the cards are browsed.

#include "data/testing/tempcompany.h"
#include "ui/vehicles/iskartiuyari.h"

#include <QLabel>
#include <QTest>

namespace {

const QDate JobDay(2026, 11, 20);

QString day(int offset)
{
    return QStringLiteral("'%1'").arg(JobDay.addDays(offset).toString(Qt::ISODate));
}

QString dmy(int offset)
{
    return JobDay.addDays(offset).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

class TestJobCardWarning : public QObject
{
    Q_OBJECT
private slots:
    void warning_data();
    void warning();
    void browsingHidesTheLine();
};

void TestJobCardWarning::warning_data()
{
    QTest::addColumn<QString>("rows");   // the registers
    QTest::addColumn<QString>("plate");  // typed into the card
    QTest::addColumn<QString>("driver"); // typed into the card
    QTest::addColumn<QVariant>("returnKm");
    QTest::addColumn<QString>("expected"); // "" when the line is hidden

    const QString vehicle = QStringLiteral(
        "insert into arac (id, plaka, sigorta, muayene, kasko, takograf, koltuk_sigorta, "
        "obakim_km, bakim_peryodu) values (1, '34 ABC 12', %1, %2, %3, %4, %5, 100000, 15000);\n");
    const QString person = QStringLiteral(
        "insert into personel (id, adi_soyadi, ehliyet, dijital_ehliyet, psikoteknik, src) "
        "values (1, 'İSMAİL IŞIK', %1, %2, %3, %4);\n");
    const QString fine = vehicle.arg(day(0), day(0), day(0), day(0), day(0)) +
                         person.arg(day(0), day(0), day(0), day(0));

    QTest::newRow("all ending on the job date: nothing lapsed")
        << fine << "34 ABC 12"
        << "İSMAİL IŞIK" << QVariant(115000) << "";
    QTest::newRow("inspection ended the day before")
        << vehicle.arg(day(0), day(-1), day(0), day(0), day(0)) << "34 ABC 12"
        << "" << QVariant() << "Uyarı: Muayene " + dmy(-1) + " tarihinde bitti";
    QTest::newRow("every vehicle date lapsed, in order")
        << vehicle.arg(day(-1), day(-2), day(-3), day(-4), day(-5)) << "34 ABC 12"
        << "" << QVariant()
        << "Uyarı: Sigorta " + dmy(-1) + " tarihinde bitti · Muayene " + dmy(-2) +
               " tarihinde bitti · Kasko " + dmy(-3) + " tarihinde bitti · Takograf Muayene " +
               dmy(-4) + " tarihinde bitti · Koltuk Sigortası " + dmy(-5) + " tarihinde bitti";
    QTest::newRow("empty dates never warn") << vehicle.arg("null", "null", "null", "null", "null") +
                                                   person.arg("null", "null", "null", "null")
                                            << "34 ABC 12"
                                            << "İSMAİL IŞIK" << QVariant() << "";
    QTest::newRow("plate typed in small letters with blanks")
        << vehicle.arg(day(-1), day(0), day(0), day(0), day(0)) << " 34 abc 12 "
        << "" << QVariant() << "Uyarı: Sigorta " + dmy(-1) + " tarihinde bitti";
    QTest::newRow("plate of no vehicle")
        << vehicle.arg(day(-1), day(0), day(0), day(0), day(0)) << "06 XYZ 1"
        << "" << QVariant() << "";
    QTest::newRow("driver in small Turkish letters with blanks")
        << person.arg(day(-30), day(0), day(0), day(0)) << ""
        << "  ismail ışık " << QVariant()
        << "Uyarı: Sürücünün ehliyeti " + dmy(-30) + " tarihinde bitti";
    QTest::newRow("dotless and dotted i are different names")
        << person.arg(day(-30), day(0), day(0), day(0)) << ""
        << "ISMAIL ISIK" << QVariant() << "";
    QTest::newRow("every driver document lapsed")
        << person.arg(day(-1), day(-1), day(-1), day(-1)) << ""
        << "İSMAİL IŞIK" << QVariant()
        << "Uyarı: Sürücünün ehliyeti " + dmy(-1) +
               " tarihinde bitti · Sürücünün dijital "
               "ehliyeti " +
               dmy(-1) + " tarihinde bitti · Sürücünün psikoteknik belgesi " + dmy(-1) +
               " tarihinde bitti · Sürücünün SRC belgesi " + dmy(-1) + " tarihinde bitti";
    QTest::newRow("return reading on the maintenance km") << fine << "34 ABC 12"
                                                          << "" << QVariant(115000) << "";
    QTest::newRow("return reading past the maintenance km")
        << fine << "34 ABC 12"
        << "" << QVariant(115001) << "Uyarı: Bakım KM'si geçildi: 115.000 KM'de bakım gerekiyordu";
    QTest::newRow("vehicle and driver together")
        << vehicle.arg(day(0), day(-10), day(0), day(0), day(0)) +
               person.arg(day(0), day(0), day(0), day(-2))
        << "34 ABC 12"
        << "İSMAİL IŞIK" << QVariant(200000)
        << "Uyarı: Muayene " + dmy(-10) + " tarihinde bitti · Sürücünün SRC belgesi " + dmy(-2) +
               " tarihinde bitti · Bakım KM'si geçildi: 115.000 KM'de bakım gerekiyordu";
}

void TestJobCardWarning::warning()
{
    QFETCH(QString, rows);
    QFETCH(QString, plate);
    QFETCH(QString, driver);
    QFETCH(QVariant, returnKm);
    QFETCH(QString, expected);

    data::testing::TempCompany company(rows);
    TFrm_DataModule &m = company.module;
    m.Tbl_Arac.open();
    m.Tbl_Personel.open();
    m.Tbl_Arac_Hareket.open();
    QLabel line;
    JobCardWarning warning(&m.Tbl_Arac_Hareket, &m.Tbl_Arac, &m.Tbl_Personel, &line);

    // Typed field by field, the job date last: the line follows each change.
    ds::DataSet &card = m.Tbl_Arac_Hareket;
    card.insert();
    card.setFieldValue("PLAKA", plate);
    card.setFieldValue("SURUCU_ADI", driver);
    card.setFieldValue("GIRIS_KM", returnKm);
    card.setFieldValue("ISLEM_TARIHI", JobDay);
    QCOMPARE(line.text(), expected);
    QCOMPARE(line.isVisibleTo(nullptr), !expected.isEmpty());

    // A job date before everything lapsed clears the date warnings.
    card.setFieldValue("ISLEM_TARIHI", JobDay.addDays(-100));
    QVERIFY2(!line.text().contains("tarihinde bitti"), qPrintable(line.text()));
}

void TestJobCardWarning::browsingHidesTheLine()
{
    data::testing::TempCompany company(
        "insert into arac (id, plaka, muayene) values (1, '34 ABC 12', '2020-01-01');\n");
    TFrm_DataModule &m = company.module;
    m.Tbl_Arac.open();
    m.Tbl_Personel.open();
    m.Tbl_Arac_Hareket.open();
    QLabel line;
    JobCardWarning warning(&m.Tbl_Arac_Hareket, &m.Tbl_Arac, &m.Tbl_Personel, &line);
    ds::DataSet &card = m.Tbl_Arac_Hareket;
    card.insert();
    card.setFieldValue("ISLEM_TARIHI", QDate(2026, 1, 1));
    card.setFieldValue("PLAKA", QStringLiteral("34 ABC 12"));
    QCOMPARE(line.text(), QStringLiteral("Uyarı: Muayene 01.01.2020 tarihinde bitti"));
    card.post();
    QVERIFY(line.text().isEmpty());
    QVERIFY(!line.isVisibleTo(nullptr));
    // Editing the saved card warns again, with the register's present dates.
    m.Tbl_Arac.edit();
    m.Tbl_Arac.setFieldValue("MUAYENE", QDate(2025, 3, 4));
    m.Tbl_Arac.post();
    card.edit();
    QCOMPARE(line.text(), QStringLiteral("Uyarı: Muayene 04.03.2025 tarihinde bitti"));
}

QTEST_MAIN(TestJobCardWarning)
#include "tst_iskartiuyari.moc"
