/*
 * Builds the catalogue data module over one connection and one transaction. The constructor
 * records itself in Frm_DataModule_Firma. It configures the company-definition and user sets for
 * editing through data::configure. The two sign-in lists get only a select statement.
 * connectCatalogue reopens the connection on a given file, closing all four sets first.
 */
#include "datamodul_firma.h"

#include "writestatements.h"

TFrm_DataModule_Firma *Frm_DataModule_Firma = nullptr;

namespace {

// FIRMA_TANIM columns in configure order. DATA_YOL holds the base name of each company's database
// file.
const QStringList firmaColumns = {"ID",
                                  "FIRMA_KODU",
                                  "UNVANI",
                                  "ADRES_1",
                                  "ADRES_2",
                                  "POSTA_KODU",
                                  "ILCE",
                                  "IL",
                                  "TELEFON_1",
                                  "TELEFON_2",
                                  "FAKS",
                                  "GSM",
                                  "VERGI_DAIRESI",
                                  "VERGI_NO",
                                  "WEB_ADRESI",
                                  "EMAIL_ADRESI",
                                  "OZEL_ALAN_1",
                                  "OZEL_ALAN_2",
                                  "OZEL_ALAN_3",
                                  "OZEL_ALAN_4",
                                  "DATA_YOL",
                                  "NOTLAR"};

const QStringList kullaniciColumns = {"ID",  "KULLANICI_ADI", "SIFRE",  "EKLE",
                                      "SIL", "DEGISTIR",      "INCELE", "YONETICI"};

} // namespace

TFrm_DataModule_Firma::TFrm_DataModule_Firma(QObject *parent)
    : QObject(parent), IBTransaction(&IBDatabase), Tbl_Firma_Tanim(&IBDatabase, &IBTransaction),
      Tbl_Kullanici(&IBDatabase, &IBTransaction), Tbl_Firmalar(&IBDatabase, &IBTransaction),
      Tbl_Kullanicilar(&IBDatabase, &IBTransaction)
{
    // Registered before any configuration, so the global pointer is valid for as long as this
    // object's members are in use.
    Frm_DataModule_Firma = this;
    data::configure(Tbl_Firma_Tanim,
                    {"FIRMA_TANIM", firmaColumns, false, "SELECT * FROM FIRMA_TANIM",
                     "SELECT * FROM FIRMA_TANIM WHERE FIRMA_TANIM.ID = :OLD_ID",
                     "GEN_FIRMA_TANIM_ID"});
    data::configure(Tbl_Kullanici,
                    {"KULLANICI", kullaniciColumns, false, "select * from kullanici",
                     "select * from kullanici WHERE KULLANICI.ID = :OLD_ID", "GEN_FIRMA_TANIM_ID"});
    // The sign-in sets get a select statement only, with no table, generator or refresh statement.
    // They only list rows.
    Tbl_Firmalar.setSelectSql("SELECT * FROM FIRMA_TANIM");
    Tbl_Kullanicilar.setSelectSql("select * from kullanici");
}

TFrm_DataModule_Firma::~TFrm_DataModule_Firma()
{
    try {
        // fb::Error from closing is logged so that it never escapes the destructor.
        IBDatabase.close(); // commits what is still open
    } catch (const fb::Error &e) {
        qWarning("Katalog bağlantısı kapatılamadı: %s", e.what());
    }
    if (Frm_DataModule_Firma == this)
        Frm_DataModule_Firma = nullptr;
}

void TFrm_DataModule_Firma::connectCatalogue(const QString &cataloguePath, const ServerLogin &login)
{
    // The data sets are closed before the connection they run over. If opening then fails, the
    // exception propagates and the catalogue stays closed.
    for (ds::DataSet *d : {&Tbl_Firma_Tanim, &Tbl_Kullanici, &Tbl_Firmalar, &Tbl_Kullanicilar})
        d->close();
    IBDatabase.close();
    fb::ConnectOptions o;
    o.database = cataloguePath;
    o.user = login.user;
    o.password = login.password;
    IBDatabase.open(o);
}
