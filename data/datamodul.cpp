/*
 * Builds and runs the company data module. The constructor records itself in Frm_DataModule and
 * configures each editable data set through data::configure. Each configuration gives a table, its
 * columns, a select statement, a refresh-by-ID statement and a generator. The constructor then
 * makes the three assignment and training sets details of Tbl_Personel and sets the Turkish
 * captions for text fields. Tbl_Rapor is left unconfigured here. connectCompany opens a chosen
 * company file and brings its schema up to date. disconnectCompany closes every data set before
 * the connection.
 */
#include "datamodul.h"

#include "schema.h"
#include "writestatements.h"

// Points at the live module. The constructor sets it, and the destructor clears it only if it
// still points at that same instance.
TFrm_DataModule *Frm_DataModule = nullptr;

namespace {

// Column lists in the order given to data::configure. zimmetColumns serves both DEMIRBAS_ZIMMET
// and KKD_ZIMMET, because those tables share one layout.
const QStringList personelColumns = {"ID",          "ADI_SOYADI", "TCNO",        "GIRIS_TARIH",
                                     "TELEFON",     "PLAKA",      "IBAN",        "KAN_GRUBU",
                                     "ADRES",       "RESIM",      "EHLIYET",     "DIJITAL_EHLIYET",
                                     "PSIKOTEKNIK", "SRC",        "DOGUM_TARIHI"};

const QStringList zimmetColumns = {"ID",      "PERSONEL_ID",    "MALZEME",
                                   "SERI_NO", "VERILIS_TARIHI", "MIKTAR"};

const QStringList isgColumns = {"ID", "PERSONEL_ID", "EGITIM_TURU", "ALDIGI_TARIH", "BITIS_TARIHI"};

const QStringList aracColumns = {"ID",
                                 "PLAKA",
                                 "MARKA",
                                 "MODEL",
                                 "YIL",
                                 "SIGORTA",
                                 "MUAYENE",
                                 "KASKO",
                                 "PBAKIM",
                                 "OBAKIM_KM",
                                 "BAKIM_PERYODU",
                                 "TAKOGRAF",
                                 "RUHSAT_SERINO",
                                 "ARAC_TIPI",
                                 "ARAC_GRUBU",
                                 "KOLTUK_SIGORTA",
                                 "KURUM",
                                 "BIRIM",
                                 "KBELGESI",
                                 "HGS",
                                 "NOTLAR"};

const QStringList hareketColumns = {"ID",           "ISLEM_TARIHI", "PLAKA",     "SURUCU_ADI",
                                    "CIKIS_TARIHI", "CIKIS_SAAT",   "CIKIS_KM",  "GIRIS_TARIHI",
                                    "GIRIS_SAAT",   "GIRIS_KM",     "TOPLAM_KM", "IS_TIPI",
                                    "ACIKLAMA"};

const QStringList isTipiColumns = {"ID", "IS_TIPI_TANIM"};

// The captions the windows show for the text columns, for messages about a field.
void setCaptions(ds::DataSet &d, const QList<std::pair<const char *, const char *>> &captions)
{
    for (const auto &[field, caption] : captions)
        d.setCaption(QString::fromLatin1(field), QString::fromUtf8(caption));
}

} // namespace

// The transactions and data sets receive &Database, and members are built in declaration order. So
// Database must stay declared before them in the class. Tbl_IsTipi alone is bound to the second
// transaction.
TFrm_DataModule::TFrm_DataModule(QObject *parent)
    : QObject(parent), pFIBTransaction1(&Database), pFIBTransaction2(&Database),
      Tbl_Personel(&Database, &pFIBTransaction1), Tbl_Demirbas(&Database, &pFIBTransaction1),
      Tbl_KKD(&Database, &pFIBTransaction1), Tbl_isg(&Database, &pFIBTransaction1),
      Tbl_Arac(&Database, &pFIBTransaction1), Tbl_Arac_Hareket(&Database, &pFIBTransaction1),
      Tbl_IsTipi(&Database, &pFIBTransaction2), Tbl_Rapor(&Database, &pFIBTransaction1)
{
    Frm_DataModule = this;
    // PERSONEL and ARAC get true in the third position, which every other table here gets false.
    data::configure(Tbl_Personel,
                    {"PERSONEL", personelColumns, true, "SELECT * from personel",
                     "SELECT * from personel WHERE PERSONEL.ID = :OLD_ID", "GEN_PERSONEL_ID"});
    // The detail statements select by an :id parameter against PERSONEL_ID. Their refresh
    // statements keep that filter and add the row's :OLD_ID.
    data::configure(Tbl_Demirbas,
                    {"DEMIRBAS_ZIMMET", zimmetColumns, false,
                     "SELECT * from demirbas_zimmet where personel_id=:id order by id",
                     "SELECT * from demirbas_zimmet where(  personel_id=:id) and (  "
                     "DEMIRBAS_ZIMMET.ID = :OLD_ID)",
                     "GEN_DEMIRBAS_ZIMMET_ID"});
    data::configure(Tbl_KKD, {"KKD_ZIMMET", zimmetColumns, false,
                              "SELECT * from KKD_ZIMMET where personel_id=:id order by id",
                              "SELECT * from KKD_ZIMMET where(  personel_id=:id) and (  "
                              "KKD_ZIMMET.ID = :OLD_ID)",
                              "GEN_KKD_ZIMMET_ID"});
    data::configure(Tbl_isg, {"ISG", isgColumns, false,
                              "SELECT * from isg where personel_id=:id order by id",
                              "SELECT * from isg where(  personel_id=:id) and (  ISG.ID = :OLD_ID)",
                              "GEN_ISG_ID"});
    // The master is set after each detail's configuration, and every detail points at the same
    // Tbl_Personel.
    for (ds::DataSet *detail : {&Tbl_Demirbas, &Tbl_KKD, &Tbl_isg})
        detail->setMaster(&Tbl_Personel);
    data::configure(Tbl_Arac, {"ARAC", aracColumns, true, "SELECT * from arac",
                               "SELECT * from arac WHERE ARAC.ID = :OLD_ID", "GEN_ARAC_ID"});
    // Movements are listed newest first by ISLEM_TARIHI, and the refresh statement keeps the same
    // ordering.
    data::configure(Tbl_Arac_Hareket, {"ARAC_HAREKET", hareketColumns, false,
                                       "select * from arac_hareket order by islem_tarihi desc",
                                       "select * from arac_hareket WHERE ARAC_HAREKET.ID = :OLD_ID "
                                       "order by islem_tarihi desc",
                                       "GEN_ARAC_HAREKET_ID"});
    data::configure(Tbl_IsTipi,
                    {"IS_TIPI", isTipiColumns, false, "SELECT * from is_tipi",
                     "SELECT * from is_tipi WHERE IS_TIPI.ID = :OLD_ID", "GEN_IS_TIPI_ID"});

    // Only the text columns listed here get a caption; dates, IDs and the photo column are left
    // without one.
    setCaptions(Tbl_Personel, {{"ADI_SOYADI", "Adı Soyadı"},
                               {"TCNO", "T.C. Kimlik No"},
                               {"TELEFON", "Telefon"},
                               {"PLAKA", "Araç Plakası"},
                               {"IBAN", "IBAN No"},
                               {"KAN_GRUBU", "Kan Grubu"},
                               {"ADRES", "Adres"}});
    // The two assignment tables share captions, just as they share columns.
    for (ds::DataSet *d : {&Tbl_Demirbas, &Tbl_KKD})
        setCaptions(*d,
                    {{"MALZEME", "Malzeme Cinsi"}, {"SERI_NO", "Seri No"}, {"MIKTAR", "Miktar"}});
    setCaptions(Tbl_isg, {{"EGITIM_TURU", "Eğitim Türü"}});
    setCaptions(Tbl_Arac, {{"PLAKA", "Araç Plaka"},
                           {"MARKA", "Marka"},
                           {"MODEL", "Model"},
                           {"RUHSAT_SERINO", "Ruhsat Seri No"},
                           {"ARAC_TIPI", "Araç Tipi"},
                           {"ARAC_GRUBU", "Araç Grubu"},
                           {"KURUM", "Kurum Adı"},
                           {"BIRIM", "Birim Adı"},
                           {"KBELGESI", "K Belgesi Var"},
                           {"HGS", "Hgs"},
                           {"NOTLAR", "Notlar"}});
    setCaptions(Tbl_Arac_Hareket, {{"PLAKA", "Plaka"},
                                   {"SURUCU_ADI", "Sürücü Adı"},
                                   {"IS_TIPI", "İş Tipi"},
                                   {"ACIKLAMA", "Açıklama"}});
    setCaptions(Tbl_IsTipi, {{"IS_TIPI_TANIM", "İş Tipi"}});
}

TFrm_DataModule::~TFrm_DataModule()
{
    // fb::Error from closing is logged rather than allowed to leave the destructor.
    try {
        Database.close(); // commits both transactions when open
    } catch (const fb::Error &e) {
        qWarning("Şirket bağlantısı kapatılamadı: %s", e.what());
    }
    // The check keeps a newer module's registration from being erased when an older module is
    // destroyed.
    if (Frm_DataModule == this)
        Frm_DataModule = nullptr;
}

void TFrm_DataModule::connectCompany(const QString &databasePath, const ServerLogin &login)
{
    // Any company already open is closed first, including its data sets, so opening a second
    // company leaves nothing from the first.
    disconnectCompany();
    fb::ConnectOptions o;
    o.database = databasePath;
    o.user = login.user;
    o.password = login.password;
    // If opening fails, the exception propagates and the connection remains closed.
    Database.open(o);
    // A company file of an older program gets the tables this one needs.
    try {
        // If the upgrade fails, the connection is closed again and the same exception is rethrown,
        // so no half-prepared company stays connected.
        data::upgradeCompanyDatabase(Database);
    } catch (...) {
        Database.close();
        throw;
    }
}

void TFrm_DataModule::disconnectCompany()
{
    // Details go before their master, and every data set is closed before the connection they all
    // run over.
    for (ds::DataSet *d : {&Tbl_Demirbas, &Tbl_KKD, &Tbl_isg, &Tbl_Rapor, &Tbl_Personel, &Tbl_Arac,
                           &Tbl_Arac_Hareket, &Tbl_IsTipi})
        d->close();
    Database.close();
}
