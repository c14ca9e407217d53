/*
 * Builds the sign-in test data in three steps. First the catalogue database is copied from an
 * empty template and filled with companies and users in one transaction. Then one company database
 * gets a single person. Last, a bare database without tables is created for the broken company.
 * writeDbSettings only points Db_Ayar.ini at the data folder.
 */
#include "signinfixture.h"

#include "data/schema.h"
#include "data/testing/emptydatabases.h"
#include "fb/connection.h"
#include "fb/statement.h"
#include "settings/settingspaths.h"

#include <QDate>
#include <QVariant>

namespace signin_fixture {

namespace {

// Connection options with only the database path set; every other field keeps its default.
fb::ConnectOptions at(const QString &path)
{
    fb::ConnectOptions o;
    o.database = path;
    return o;
}

} // namespace

void createDataFolder(const QString &dataFolder)
{
    const QString catalogue = firmDatabasePath(dataFolder);
    data::testing::copyCatalogueDatabase(catalogue);
    {
        fb::Connection c;
        c.open(at(catalogue));
        fb::Transaction t(&c);
        struct Company
        {
            int id;
            const char *code;
            const char *title;
            QVariant dataYol;
        };
        // dataYol is a QVariant so that a row can carry NULL rather than an empty string. The rows
        // cover a real database, a NULL path, a missing file, a second code for the same database
        // and a database without tables.
        const Company companies[] = {
            {1, "01", "Birinci Firma", QStringLiteral("FIRMA01")},
            {2, "02", "Adsız Firma", QVariant()},
            {3, "03", "Kayıp Firma", QStringLiteral("EKSIK")},
            {4, "Merkez", "Merkez Şube", QStringLiteral("FIRMA01")},
            {5, "04", "Bozuk Firma", QStringLiteral("BOZUK")},
        };
        fb::Statement firma(c, t,
                            "INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) "
                            "VALUES (:ID, :KOD, :UNVAN, :YOL)");
        // One prepared statement is reused; every parameter is bound again for each row before it
        // is executed.
        for (const Company &co : companies) {
            firma.setParameter("ID", co.id);
            firma.setParameter("KOD", QString::fromUtf8(co.code));
            firma.setParameter("UNVAN", QString::fromUtf8(co.title));
            firma.setParameter("YOL", co.dataYol);
            firma.execute();
        }
        struct User
        {
            int id;
            const char *name;
            QVariant password;
        };
        // The users include a NULL password and passwords with non-ASCII letters, one of them
        // outside Windows-1254.
        const User users[] = {
            {10, "ali", QStringLiteral("123")},
            {11, "bos", QVariant()},
            {12, "Şükrü", QStringLiteral("çay")},
            {13, "deniz", QStringLiteral("ə1")},
        };
        fb::Statement user(c, t,
                           "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, YONETICI) "
                           "VALUES (:ID, :AD, :SIFRE, 'False')");
        for (const User &u : users) {
            user.setParameter("ID", u.id);
            user.setParameter("AD", QString::fromUtf8(u.name));
            user.setParameter("SIFRE", u.password);
            user.execute();
        }
        // Sets the generator to 20, above the fixed ids 1 to 5 written above.
        c.executeImmediate("SET GENERATOR GEN_FIRMA_TANIM_ID TO 20");
        t.commit();
        c.close();
    }

    // Only FIRMA01 gets a real company database; EKSIK gets no file at all, so connecting to it
    // fails.
    const QString company = companyDatabasePath(dataFolder, QStringLiteral("FIRMA01"));
    data::testing::copyCompanyDatabase(company);
    {
        fb::Connection c;
        c.open(at(company));
        fb::Transaction t(&c);
        fb::Statement person(c, t,
                             "INSERT INTO PERSONEL (ID, ADI_SOYADI, GIRIS_TARIH) "
                             "VALUES (1, :AD, :TARIH)");
        person.setParameter("AD", QStringLiteral("Ayşe Yılmaz"));
        person.setParameter("TARIH", QDate(2010, 12, 31));
        person.execute();
        t.commit();
        c.close();
    }

    // BOZUK gets a freshly created database with no tables, so connecting to it works but opening
    // any data set on it fails.
    fb::Connection empty;
    empty.create(at(companyDatabasePath(dataFolder, QStringLiteral("BOZUK"))));
    empty.close();
}

void writeDbSettings(const QString &settingsDir, const QString &dataFolder)
{
    writeDataFolder(settingsDir, dataFolder);
}

} // namespace signin_fixture
