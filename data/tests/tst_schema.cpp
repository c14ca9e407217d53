// The two schemas hold exactly the tables, columns (in order) and generators
// that the data modules' statements name.

#include "data/schema.h"
#include "fb/statement.h"

#include <QTemporaryDir>
#include <QTest>

// Qt Test case that builds the catalogue and company databases once in a temporary directory and
// compares their system tables with the expected names; each *_data slot feeds the test of the
// same name, row by row.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test. Both files are created here and shared by every test, so
    // refusesExistingFile depends on m_company already existing.
    void initTestCase();
    void columns_data();
    void columns();
    void generators_data();
    void generators();
    void refusesExistingFile();

private:
    // Opens a connection of its own to the given file, runs the select and returns the first
    // column of every row with its blanks trimmed, because system-table names come back padded to
    // their fixed width.
    QStringList query(const QString &db, const QString &sql);
    // Removed with its files when the test object is destroyed; both database files live inside
    // it.
    QTemporaryDir m_dir;
    QString m_catalogue, m_company;
};

void TestSchema::initTestCase()
{
    m_catalogue = m_dir.filePath("FIRMA.FDB");
    m_company = m_dir.filePath("DATA.FDB");
    data::createCatalogueDatabase(m_catalogue);
    data::createCompanyDatabase(m_company);
}

QStringList TestSchema::query(const QString &db, const QString &sql)
{
    fb::Connection c;
    fb::ConnectOptions o;
    o.database = db;
    c.open(o);
    // Declared after the connection, so the transaction and then the statement are destroyed
    // before the connection.
    fb::Transaction t(&c);
    fb::Statement s(c, t, sql);
    s.open();
    QStringList out;
    while (s.fetch())
        out << s.value(0).toString().trimmed();
    return out;
}

void TestSchema::columns_data()
{
    // True checks the catalogue file, false the company file.
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<QString>("table");
    // Expected field names in position order, separated by single spaces, as columns() joins what
    // it reads.
    QTest::addColumn<QString>("columns");
    QTest::newRow("FIRMA_TANIM")
        << true << "FIRMA_TANIM"
        << "ID FIRMA_KODU UNVANI ADRES_1 ADRES_2 POSTA_KODU ILCE IL TELEFON_1 TELEFON_2 FAKS GSM "
           "VERGI_DAIRESI VERGI_NO WEB_ADRESI EMAIL_ADRESI OZEL_ALAN_1 OZEL_ALAN_2 OZEL_ALAN_3 "
           "OZEL_ALAN_4 DATA_YOL NOTLAR";
    QTest::newRow("KULLANICI") << true << "KULLANICI"
                               << "ID KULLANICI_ADI SIFRE EKLE SIL DEGISTIR INCELE YONETICI";
    QTest::newRow("PERSONEL") << false << "PERSONEL"
                              << "ID ADI_SOYADI TCNO GIRIS_TARIH TELEFON PLAKA IBAN KAN_GRUBU "
                                 "ADRES RESIM EHLIYET DIJITAL_EHLIYET PSIKOTEKNIK SRC DOGUM_TARIHI";
    QTest::newRow("DEMIRBAS_ZIMMET") << false << "DEMIRBAS_ZIMMET"
                                     << "ID PERSONEL_ID MALZEME SERI_NO VERILIS_TARIHI MIKTAR";
    QTest::newRow("KKD_ZIMMET") << false << "KKD_ZIMMET"
                                << "ID PERSONEL_ID MALZEME SERI_NO VERILIS_TARIHI MIKTAR";
    QTest::newRow("ISG") << false << "ISG"
                         << "ID PERSONEL_ID EGITIM_TURU ALDIGI_TARIH BITIS_TARIHI";
    QTest::newRow("ARAC") << false << "ARAC"
                          << "ID PLAKA MARKA MODEL YIL SIGORTA MUAYENE KASKO PBAKIM OBAKIM_KM "
                             "BAKIM_PERYODU TAKOGRAF RUHSAT_SERINO ARAC_TIPI ARAC_GRUBU "
                             "KOLTUK_SIGORTA KURUM BIRIM KBELGESI HGS NOTLAR";
    QTest::newRow("ARAC_HAREKET")
        << false << "ARAC_HAREKET"
        << "ID ISLEM_TARIHI PLAKA SURUCU_ADI CIKIS_TARIHI CIKIS_SAAT CIKIS_KM GIRIS_TARIHI "
           "GIRIS_SAAT GIRIS_KM TOPLAM_KM IS_TIPI ACIKLAMA";
    QTest::newRow("IS_TIPI") << false << "IS_TIPI"
                             << "ID IS_TIPI_TANIM";
}

void TestSchema::columns()
{
    QFETCH(bool, catalogue);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    // Ordering by rdb$field_position makes column order part of the check: the same names in
    // another order fail the row.
    const QStringList got =
        query(catalogue ? m_catalogue : m_company,
              QString("select rdb$field_name from rdb$relation_fields "
                      "where rdb$relation_name = '%1' order by rdb$field_position")
                  .arg(table));
    // Joining both sides into one string shows the whole mismatch in the failure message.
    QCOMPARE(got.join(' '), columns);
}

void TestSchema::generators_data()
{
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<QString>("names");
    // Expected in alphabetical order, matching the "order by 1" in generators().
    QTest::newRow("catalogue") << true << "GEN_FIRMA_TANIM_ID";
    QTest::newRow("company") << false
                             << "GEN_ARAC_HAREKET_ID GEN_ARAC_ID GEN_DEMIRBAS_ZIMMET_ID GEN_ISG_ID "
                                "GEN_IS_TIPI_ID GEN_KKD_ZIMMET_ID GEN_PERSONEL_ID";
}

void TestSchema::generators()
{
    QFETCH(bool, catalogue);
    QFETCH(QString, names);
    // The system-flag test leaves out the engine's own generators; coalesce counts a NULL flag as
    // user-defined.
    const QStringList got = query(
        catalogue ? m_catalogue : m_company,
        "select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag, 0) = 0 "
        "order by 1");
    QCOMPARE(got.join(' '), names);
}

void TestSchema::refusesExistingFile()
{
    // The file's bytes are taken before the second creation, so the comparison below proves the
    // file was left untouched.
    const QByteArray before = [&] {
        QFile f(m_company);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Creating over an existing path must throw fb::Error.
    QVERIFY_THROWS_EXCEPTION(fb::Error, data::createCompanyDatabase(m_company));
    QFile f(m_company);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
