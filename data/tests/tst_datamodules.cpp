// The catalogue and company data modules on real databases: shared
// transactions, keys, re-reads, master and detail, reports and lock conflicts.

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "data/schema.h"
#include "data/testing/tempcompany.h"
#include "fb/statement.h"
#include "fb/testing/tempdatabase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using Company = data::testing::TempCompany;

namespace {

// Another user's change, committed at once through an attachment of its own.
void otherUser(const QString &database, const QString &sql)
{
    // An attachment of its own, outside every transaction of the module under test, so its change
    // is what a second user would commit.
    fb::Connection c;
    fb::ConnectOptions o;
    o.database = database;
    c.open(o);
    c.executeImmediate(sql);
    c.close();
}

// Returns the message of the fb::Error that f throws, or "(no error)" when none is thrown, so the
// caller's startsWith check fails with a printable text; other exceptions pass through.
QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const fb::Error &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

class TestDataModules : public QObject
{
    Q_OBJECT

private slots:
    void commitAndRollbackActOnEverySetOfTheTransaction();
    void jobTypesHaveTheirOwnTransaction();
    void cancelledRecordLeavesAGap();
    void totalKmComesBackWithTheRow_data();
    void totalKmComesBackWithTheRow();
    void mileageProcedureGivesOneRowPerPlate();
    void perPersonSetsFollowThePerson();
    void deletingAPersonDeletesTheirRows();
    void reportQueryTakesItsParameters();
    void lockConflictFailsAtOnceAndKeepsEditing();
    void deletingAPersonWhoseRowsAnotherUserEdits_data();
    void deletingAPersonWhoseRowsAnotherUserEdits();
    void tooLongTextNamesTheField_data();
    void tooLongTextNamesTheField();
    void anotherUsersChangeIsNeverOverwritten_data();
    void anotherUsersChangeIsNeverOverwritten();
    void valuesAsReadMatchWhatIsStored();
    void blankTextIsWrittenAsNull_data();
    void blankTextIsWrittenAsNull();
    void rowUndoneByARollbackIsNotSavedSilently();
    void catalogueSharesOneGenerator();
};

// Tbl_Personel and Tbl_Arac share pFIBTransaction1, so one rollbackRetaining or commitRetaining
// acts on both sets; the retaining forms keep the transaction open for the edits that follow.
void TestDataModules::commitAndRollbackActOnEverySetOfTheTransaction()
{
    Company c;
    auto &m = c.module;
    m.Tbl_Personel.open();
    m.Tbl_Arac.open();
    m.Tbl_Personel.insert();
    m.Tbl_Personel.setFieldText("ADI_SOYADI", "Ayşe Güneş");
    m.Tbl_Personel.post();
    m.Tbl_Arac.insert();
    m.Tbl_Arac.setFieldText("PLAKA", "34 ABC 123");
    m.Tbl_Arac.post();
    // A rollback issued for the vehicles undoes the person too.
    m.pFIBTransaction1.rollbackRetaining();
    QCOMPARE(m.Tbl_Personel.recordCount(), 0);
    QCOMPARE(m.Tbl_Arac.recordCount(), 0);
    m.Tbl_Personel.insert();
    m.Tbl_Personel.setFieldText("ADI_SOYADI", "Ali Veli");
    m.Tbl_Personel.post();
    m.Tbl_Arac.insert();
    m.Tbl_Arac.setFieldText("PLAKA", "06 XYZ 42");
    m.Tbl_Arac.post();
    // Posted rows live only inside the module's transaction until it commits, so another
    // attachment still counts no person.
    QCOMPARE(c.committed("select count(*) from personel").toInt(), 0);
    m.pFIBTransaction1.commitRetaining(); // issued for either, commits both
    QCOMPARE(c.committed("select count(*) from personel").toInt(), 1);
    QCOMPARE(c.committed("select plaka from arac").toString(), QString("06 XYZ 42"));
}

// Tbl_IsTipi works under pFIBTransaction2, so rolling that back leaves the person posted under
// pFIBTransaction1 in place.
void TestDataModules::jobTypesHaveTheirOwnTransaction()
{
    Company c;
    auto &m = c.module;
    m.Tbl_Personel.open();
    m.Tbl_IsTipi.open();
    m.Tbl_Personel.insert();
    m.Tbl_Personel.setFieldText("ADI_SOYADI", "Kalır");
    m.Tbl_Personel.post();
    m.Tbl_IsTipi.insert();
    m.Tbl_IsTipi.setFieldText("IS_TIPI_TANIM", "Sevkiyat");
    m.Tbl_IsTipi.post();
    m.pFIBTransaction2.rollbackRetaining();
    QCOMPARE(m.Tbl_IsTipi.recordCount(), 0);
    QCOMPARE(m.Tbl_Personel.recordCount(), 1);
    m.Database.close(); // closing commits what is still open
    QCOMPARE(c.committed("select adi_soyadi from personel").toString(), QString("Kalır"));
}

void TestDataModules::cancelledRecordLeavesAGap()
{
    Company c;
    auto &m = c.module;
    m.Tbl_Personel.open();
    m.Tbl_Personel.insert();
    // insert() already holds a key taken from the generator, before any post.
    const int first = m.Tbl_Personel.keyValue().toInt();
    m.pFIBTransaction1.rollbackRetaining();
    m.Tbl_Personel.cancel();
    m.Tbl_Personel.insert();
    // A generator is not undone by a rollback, so the next insert gets first + 1 and the first
    // number stays unused.
    QCOMPARE(m.Tbl_Personel.keyValue().toInt(), first + 1);
}

void TestDataModules::totalKmComesBackWithTheRow_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QVariant>("total");
    // The readings are parsed with the dot as thousands separator, 12000 and 12150, and the
    // database gives 150.
    QTest::newRow("trip") << "12.000"
                          << "12.150" << QVariant(qlonglong(150));
    QTest::newRow("no return reading") << "12000"
                                       << "" << QVariant();
    QTest::newRow("no readings") << ""
                                 << "" << QVariant();
    // A return reading below the departure gives NULL, not a negative distance.
    QTest::newRow("return below departure") << "500"
                                            << "400" << QVariant();
    // Equal readings give 0 rather than NULL.
    QTest::newRow("standing still") << "700"
                                    << "700" << QVariant(qlonglong(0));
}

void TestDataModules::totalKmComesBackWithTheRow()
{
    QFETCH(QString, out);
    QFETCH(QString, in);
    QFETCH(QVariant, total);
    Company c;
    auto &h = c.module.Tbl_Arac_Hareket;
    h.open();
    h.insert();
    h.setFieldText("PLAKA", "34 ABC 123");
    h.setFieldText("CIKIS_KM", out);
    h.setFieldText("GIRIS_KM", in);
    h.post();
    QCOMPARE(h.fieldValue("TOPLAM_KM"), total);
    // The same on an update.
    h.setFieldText("GIRIS_KM", "99999");
    h.post();
    // After GIRIS_KM becomes 99999 the total is NULL exactly when there is no departure reading.
    QCOMPARE(h.fieldValue("TOPLAM_KM").isNull(), out.isEmpty());
}

void TestDataModules::mileageProcedureGivesOneRowPerPlate()
{
    Company c;
    // Plate 34 A 1 has three trips and should come out with 250, here both the last trip's
    // departure and its largest reading; 06 B 2 has no readings and gets NULL; the row without a
    // plate gives no row.
    c.module.Database.executeScript(R"(
        insert into arac_hareket (id, plaka, cikis_km, giris_km) values (1, '34 A 1', 100, 200);
        insert into arac_hareket (id, plaka, cikis_km, giris_km) values (2, '34 A 1', 200, null);
        insert into arac_hareket (id, plaka, cikis_km, giris_km) values (3, '34 A 1', 250, 240);
        insert into arac_hareket (id, plaka, cikis_km, giris_km) values (4, '06 B 2', null, null);
        insert into arac_hareket (id, plaka, cikis_km, giris_km) values (5, null, 1, 9);
    )");
    auto &r = c.module.Tbl_Rapor;
    // Tbl_Rapor takes any select, here one from the selectable procedure sp_arac_km.
    r.setSelectSql("select op_plaka, op_km from sp_arac_km order by op_plaka");
    r.open();
    QCOMPARE(r.recordCount(), 2);
    QCOMPARE(r.value(0, 0).toString(), QString("06 B 2"));
    QVERIFY(r.value(0, 1).isNull());
    QCOMPARE(r.value(1, 0).toString(), QString("34 A 1"));
    QCOMPARE(r.value(1, 1).toInt(), 250);
}

void TestDataModules::perPersonSetsFollowThePerson()
{
    Company c;
    auto &m = c.module;
    m.Database.executeScript(R"(
        insert into personel (id, adi_soyadi) values (1, 'Bir');
        insert into personel (id, adi_soyadi) values (2, 'İki');
        insert into isg (id, personel_id, egitim_turu) values (1, 1, 'Yangın');
        insert into isg (id, personel_id, egitim_turu) values (2, 2, 'İlk yardım');
        insert into isg (id, personel_id, egitim_turu) values (3, 2, 'Yüksekte çalışma');
        set generator gen_isg_id to 3;
    )");
    m.Tbl_Personel.open();
    // Closed and reopened so it reads for Tbl_Personel's current row, the first person, who has
    // one training row.
    m.Tbl_isg.close();
    m.Tbl_isg.open();
    QCOMPARE(m.Tbl_isg.recordCount(), 1);
    m.Tbl_Personel.next();
    // Moving to the second person makes Tbl_isg show her two rows.
    QCOMPARE(m.Tbl_isg.recordCount(), 2);
    m.Tbl_isg.insert();
    m.Tbl_isg.setFieldValue("PERSONEL_ID", m.Tbl_Personel.keyValue());
    m.Tbl_isg.setFieldText("BITIS_TARIHI", "31.12.2030");
    m.Tbl_isg.post(); // re-read through "personel_id=:id" of the person, not the row's own id
    QCOMPARE(m.Tbl_isg.fieldText("BITIS_TARIHI"), QString("31.12.2030"));
    // 4 because the script set gen_isg_id to 3, past the ids inserted by hand.
    QCOMPARE(m.Tbl_isg.keyValue().toInt(), 4);
}

void TestDataModules::deletingAPersonDeletesTheirRows()
{
    Company c;
    auto &m = c.module;
    m.Database.executeScript(R"(
        insert into personel (id, adi_soyadi) values (1, 'Bir');
        insert into demirbas_zimmet (id, personel_id, malzeme) values (1, 1, 'Laptop');
        insert into kkd_zimmet (id, personel_id, malzeme) values (1, 1, 'Baret');
        insert into isg (id, personel_id, egitim_turu) values (1, 1, 'Yangın');
    )");
    m.Tbl_Personel.open();
    // Removing the person must take the rows in the three child tables with it; the commit lets
    // another attachment count them.
    m.Tbl_Personel.remove();
    m.pFIBTransaction1.commitRetaining();
    for (const char *t : {"demirbas_zimmet", "kkd_zimmet", "isg"})
        QCOMPARE(c.committed(QString("select count(*) from %1").arg(t)).toInt(), 0);
}

void TestDataModules::reportQueryTakesItsParameters()
{
    Company c;
    const QDate today = QDate::currentDate();
    // Insurance dates 10 days ahead, 40 days ahead and one day past; the range from today to today
    // + 15 keeps only YAKIN.
    c.module.Database.executeScript(
        QString("insert into arac (id, plaka, sigorta) values (1, 'YAKIN', '%1');"
                "insert into arac (id, plaka, sigorta) values (2, 'UZAK', '%2');"
                "insert into arac (id, plaka, sigorta) values (3, 'GECMIS', '%3');")
            .arg(today.addDays(10).toString(Qt::ISODate), today.addDays(40).toString(Qt::ISODate),
                 today.addDays(-1).toString(Qt::ISODate)));
    auto &r = c.module.Tbl_Rapor;
    r.close();
    // The where 1=1 lets each added condition start with AND; the joined lines form one select
    // with two date parameters.
    r.setSelectSql(
        QStringList{"select * from arac", " where 1=1 ", " AND (SIGORTA >=:p1 and SIGORTA<=:p2) "}
            .join('\n'));
    r.setParameter("p1", today);
    r.setParameter("p2", today.addDays(15));
    r.open();
    QCOMPARE(r.recordCount(), 1);
    QCOMPARE(r.fieldValue("PLAKA").toString(), QString("YAKIN"));
    QVERIFY_THROWS_EXCEPTION(fb::Error, r.edit()); // read only
}

void TestDataModules::lockConflictFailsAtOnceAndKeepsEditing()
{
    Company c;
    c.module.Database.executeImmediate("insert into personel (id, adi_soyadi) values (1, 'Bir')");
    // A second module on the same file stands for a second user.
    TFrm_DataModule second;
    second.connectCompany(c.path);
    c.module.Tbl_Personel.open();
    second.Tbl_Personel.open();
    c.module.Tbl_Personel.setFieldText("TELEFON", "111");
    c.module.Tbl_Personel.post(); // holds the row until committed
    second.Tbl_Personel.setFieldText("TELEFON", "222");
    QElapsedTimer timer;
    timer.start();
    try {
        // The post must be refused as a lock conflict at once, not wait for the first transaction
        // to end; the timer bounds that at two seconds.
        second.Tbl_Personel.post();
        QFAIL("the second post must be refused");
    } catch (const fb::Error &e) {
        QVERIFY2(e.isLockConflict(), qPrintable(e.message()));
    }
    QVERIFY(timer.elapsed() < 2000);
    // After the refusal the set stays in Edit with the typed value, so the user can try again or
    // cancel.
    QCOMPARE(second.Tbl_Personel.state(), ds::DataSet::State::Edit);
    QCOMPARE(second.Tbl_Personel.fieldValue("TELEFON").toString(), QString("222"));
    // A delete fails the same way; both say so in Turkish above the engine's text.
    second.Tbl_Personel.cancel();
    // Both a post and a delete are tried while the first module still holds the row; each message
    // must start with the module's own sentence and still carry the engine's text.
    for (const QString &m : {refusal([&] {
                                 second.Tbl_Personel.setFieldText("TELEFON", "3");
                                 second.Tbl_Personel.post();
                             }),
                             refusal([&] { second.Tbl_Personel.remove(); })}) {
        QVERIFY2(m.startsWith("Bu kayıt şu anda başka bir kullanıcı tarafından değiştiriliyor"),
                 qPrintable(m));
        QVERIFY2(m.contains("update conflicts with concurrent update"), qPrintable(m));
    }
    c.module.pFIBTransaction1.commitRetaining();
    // Only the first module's 111 reaches the database.
    QCOMPARE(c.committed("select telefon from personel").toString(), QString("111"));
}

void TestDataModules::deletingAPersonWhoseRowsAnotherUserEdits_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("fixed asset") << "demirbas_zimmet";
    QTest::newRow("protective equipment") << "kkd_zimmet";
    QTest::newRow("training") << "isg";
}

// The database deletes a person's rows with the person: a row another user is
// changing stops the delete, and the sentence says so instead of the engine's
// internal names alone.
void TestDataModules::deletingAPersonWhoseRowsAnotherUserEdits()
{
    QFETCH(QString, table);
    Company c(QStringLiteral("insert into personel (id, adi_soyadi) values (1, 'Bir');"
                             "insert into %1 (id, personel_id) values (1, 1);")
                  .arg(table));
    TFrm_DataModule second;
    second.connectCompany(c.path);
    // The update sets personel_id to the value it already has: it changes nothing but holds the
    // row until that transaction ends.
    fb::Statement change(second.Database, second.pFIBTransaction1,
                         QStringLiteral("update %1 set personel_id = 1 where id = 1").arg(table));
    change.execute(); // not committed: the row is held
    auto &p = c.module.Tbl_Personel;
    p.open();
    const QString m = refusal([&] { p.remove(); });
    QVERIFY2(
        m.startsWith("Bu kayda bağlı satırları (örneğin kişinin zimmet ya da eğitim "
                     "kayıtlarını) şu anda başka bir kullanıcı değiştiriyor; kayıt silinmedi."),
        qPrintable(m));
    QVERIFY2(m.contains("update conflicts with concurrent update"), qPrintable(m));
    // The refused delete leaves the person shown.
    QCOMPARE(p.recordCount(), 1);
}

void TestDataModules::tooLongTextNamesTheField_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("new person") << true;
    QTest::newRow("changed person") << false;
}

void TestDataModules::tooLongTextNamesTheField()
{
    QFETCH(bool, adding);
    Company c("insert into personel (id, adi_soyadi) values (1, 'Bir');");
    auto &p = c.module.Tbl_Personel;
    p.open();
    if (adding)
        p.insert();
    // 21 characters into TCNO, one more than the 20 the expected message gives; the message names
    // the field by its label and states both counts.
    p.setFieldText("TCNO", QString(21, '1'));
    const QString m = refusal([&] { p.post(); });
    QVERIFY2(m.startsWith("\"T.C. Kimlik No\" alanına yazılan metin çok uzun: bu alan en çok 20 "
                          "karakter alır, yazılan 21 karakter."),
             qPrintable(m));
    QVERIFY2(m.contains("string right truncation"), qPrintable(m)); // the engine's text below
    // The set stays in insert or edit so the text can be shortened and saved.
    QVERIFY(p.isEditing());
}

void TestDataModules::anotherUsersChangeIsNeverOverwritten_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("committedName"); // empty: the row is gone
    QTest::addColumn<int>("rowsShown");
    // Changes the other user commits before this user saves or deletes.
    const QString changeName = "update personel set adi_soyadi = 'DEĞİŞTİ' where id = 1";
    const QString changePhoto = "update personel set resim = x'FFD8FFD9' where id = 1";
    const QString remove = "delete from personel where id = 1";
    const QString notSaved = "Kayıt kaydedilemedi: bu kayıt, siz düzenlerken başka bir kullanıcı";
    QTest::newRow("save after a change") << changeName << false << notSaved << "DEĞİŞTİ" << 1;
    // Only the photo blob changes, and the save is still refused: a blob change counts as a
    // change.
    QTest::newRow("save after a new photo") << changePhoto << false << notSaved << "BİR" << 1;
    // The other user deleted the row: the save is refused, and the row stays shown until
    // refreshed.
    QTest::newRow("save after a delete") << remove << false << notSaved << "" << 1;
    QTest::newRow("delete after a change")
        << changeName << true << "Kayıt silinemedi: bu kayıt, okunduktan sonra"
        << "DEĞİŞTİ" << 1;
    // Deleting a row already deleted is refused too, and the row leaves the set, so none is shown.
    QTest::newRow("delete after a delete")
        << remove << true << "Kayıt silinemedi: bu kayıt başka bir kullanıcı tarafından zaten"
        << "" << 0;
}

// A reads a person, B changes or deletes it and commits, then A saves or
// deletes: A is refused, nothing of B's is lost, and A sees B's values.
void TestDataModules::anotherUsersChangeIsNeverOverwritten()
{
    QFETCH(QString, change);
    QFETCH(bool, deleting);
    QFETCH(QString, sentence);
    QFETCH(QString, committedName);
    QFETCH(int, rowsShown);
    Company c("insert into personel (id, adi_soyadi, telefon, resim) "
              "values (1, 'BİR', '111', x'FFD8FFD8')");
    auto &p = c.module.Tbl_Personel;
    p.open();
    if (!deleting)
        p.setFieldText("TELEFON", "999");
    otherUser(c.path, change);
    const QString m = refusal([&] { deleting ? p.remove() : p.post(); });
    QVERIFY2(m.startsWith(sentence), qPrintable(m));
    QCOMPARE(p.recordCount(), rowsShown);
    if (!deleting) { // still editing, with what the user typed
        QCOMPARE(p.state(), ds::DataSet::State::Edit);
        QCOMPARE(p.fieldText("TELEFON"), QString("999"));
    }
    // After this module commits, another attachment must still see the other user's name and the
    // untouched 111; this user's 999 never got written.
    c.module.pFIBTransaction1.commitRetaining();
    QCOMPARE(c.committed("select adi_soyadi from personel").toString(), committedName);
    QCOMPARE(c.committed("select telefon from personel").toString(),
             committedName.isEmpty() ? QString() : QString("111"));
    // Cancelling shows what the other user left.
    c.module.pFIBTransaction1.rollbackRetaining();
    p.cancel();
    p.fullRefresh();
    QCOMPARE(p.recordCount(), committedName.isEmpty() ? 0 : 1);
    if (!committedName.isEmpty())
        QCOMPARE(p.fieldText("ADI_SOYADI"), committedName);
}

// Text is read back without trailing blanks, blobs by id, times to the
// millisecond: none of that may pass for another user's change.
void TestDataModules::valuesAsReadMatchWhatIsStored()
{
    // The stored values carry trailing blanks, an empty string, a blob and a time with
    // milliseconds; a post or delete that read them differently would be refused as another user's
    // change.
    Company c(R"(
        insert into personel (id, adi_soyadi, tcno, adres, resim)
            values (1, 'AYŞE  ', '', 'Kadıköy  ', x'FFD8FFD9');
        insert into arac_hareket (id, plaka, cikis_saat, cikis_km, giris_km)
            values (1, '34 A 1  ', '08:30:15.123', 100, 150);
    )");
    auto &p = c.module.Tbl_Personel;
    p.open();
    p.setFieldText("TELEFON", "555");
    p.post();
    // The second post compares against the row as re-read after the first.
    p.setFieldText("KAN_GRUBU", "0 RH +"); // again, over the row as re-read
    p.post();
    auto &h = c.module.Tbl_Arac_Hareket;
    h.open();
    h.setFieldText("GIRIS_KM", "180");
    h.post();
    // 180 - 100 = 80, worked out by the database and read back with the row.
    QCOMPARE(h.fieldValue("TOPLAM_KM").toInt(), 80);
    h.setFieldText("ACIKLAMA", "ikinci");
    h.post();

    QTemporaryDir dir;
    const QString path = dir.filePath("FIRMA.FDB");
    data::testing::copyCatalogueDatabase(path);
    // Inserted by another attachment so the catalogue module only reads the row, trailing blanks
    // included.
    otherUser(path, "insert into firma_tanim (id, firma_kodu, notlar) values (1, '01', 'not  ')");
    TFrm_DataModule_Firma f;
    f.connectCatalogue(path);
    f.Tbl_Firma_Tanim.open();
    f.Tbl_Firma_Tanim.setFieldText("UNVANI", "Örnek");
    f.Tbl_Firma_Tanim.post();
    // The deletes also compare against the values as read; both tables must be empty once
    // committed.
    f.Tbl_Firma_Tanim.remove();
    p.remove();
    c.module.pFIBTransaction1.commitRetaining();
    f.IBTransaction.commitRetaining();
    QCOMPARE(c.committed("select count(*) from personel").toInt(), 0);
    QCOMPARE(fb::testing::committedValue(path, "select count(*) from firma_tanim").toInt(), 0);
}

void TestDataModules::blankTextIsWrittenAsNull_data()
{
    // What is stored before, what is typed (null: the column is left alone,
    // another column is changed), and whether a new person is added.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("adding");
    // Blanks alone, then a tab with blanks, typed into a new person must both be stored as NULL.
    QTest::newRow("blanks typed into a new person") << QString() << "   " << true;
    QTest::newRow("tab and blanks typed into a new person") << QString() << " \t " << true;
    QTest::newRow("blanks typed over a value") << "'KADIKÖY'"
                                               << "  " << false;
    // An empty or blank address already stored, with another column changed, is written back as
    // NULL.
    QTest::newRow("untouched empty text") << "''" << QString() << false;
    QTest::newRow("untouched blanks") << "'   '" << QString() << false;
}

// Text that is empty once trimmed is stored as NULL on every write, and the
// update still finds the row as it was read.
void TestDataModules::blankTextIsWrittenAsNull()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, adding);
    Company c(adding ? QString()
                     : QStringLiteral("insert into personel (id, adi_soyadi, adres) "
                                      "values (1, 'AYŞE', %1);")
                           .arg(stored));
    auto &p = c.module.Tbl_Personel;
    p.open();
    if (adding)
        p.insert();
    // A null typed value leaves the address alone; TELEFON changes instead so a write still
    // happens.
    if (typed.isNull())
        p.setFieldText("TELEFON", "555");
    else
        p.setFieldText("ADRES", typed);
    p.post();
    c.module.pFIBTransaction1.commitRetaining();
    // Exactly one person has a NULL address, seen from another attachment, and the set shows NULL
    // too.
    QCOMPARE(c.committed("select count(*) from personel where adres is null").toInt(), 1);
    QVERIFY(p.fieldValue("ADRES").isNull());
}

// A person added and posted, then undone by another unit's rollback while
// still being edited here: the save finds no row and says so.
void TestDataModules::rowUndoneByARollbackIsNotSavedSilently()
{
    Company c;
    auto &p = c.module.Tbl_Personel;
    p.open();
    p.insert();
    p.setFieldText("ADI_SOYADI", "YENİ");
    p.post();
    p.setFieldText("TELEFON", "1");
    c.module.pFIBTransaction1.rollbackRetaining(); // Cancel in a hand-out window, say
    // The row existed only in the rolled-back transaction, so the update finds nothing and the
    // post must fail instead of reporting success.
    const QString m = refusal([&] { p.post(); });
    QVERIFY2(m.startsWith("Kayıt kaydedilemedi"), qPrintable(m));
    // The set stays in Edit with the typed value.
    QCOMPARE(p.state(), ds::DataSet::State::Edit);
}

void TestDataModules::catalogueSharesOneGenerator()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("FIRMA.FDB");
    data::testing::copyCatalogueDatabase(path);
    TFrm_DataModule_Firma m;
    m.connectCatalogue(path);
    m.Tbl_Firma_Tanim.open();
    m.Tbl_Kullanici.open();
    m.Tbl_Firma_Tanim.insert();
    m.Tbl_Firma_Tanim.setFieldText("FIRMA_KODU", "01");
    m.Tbl_Firma_Tanim.setFieldText("NOTLAR", "uzun not");
    m.Tbl_Firma_Tanim.post();
    m.Tbl_Kullanici.insert();
    m.Tbl_Kullanici.setFieldText("KULLANICI_ADI", "ali");
    m.Tbl_Kullanici.setFieldText("YONETICI", "False");
    m.Tbl_Kullanici.post();
    // Firma_Tanim and Kullanici draw keys from one generator: the first company gets 1, the first
    // user 2.
    QCOMPARE(m.Tbl_Firma_Tanim.keyValue().toInt(), 1);
    QCOMPARE(m.Tbl_Kullanici.keyValue().toInt(), 2);
    QCOMPARE(m.Tbl_Firma_Tanim.fieldValue("NOTLAR").toString(), QString("uzun not"));
    m.IBTransaction.commitRetaining();
    // Opened after the commit, Tbl_Kullanicilar sees the new user; locate matches the name with
    // its case, so Ali is not found.
    m.Tbl_Kullanicilar.open();
    QVERIFY(m.Tbl_Kullanicilar.locate("KULLANICI_ADI", "ali"));
    QVERIFY(!m.Tbl_Kullanicilar.locate("KULLANICI_ADI", "Ali"));
}

QTEST_GUILESS_MAIN(TestDataModules)
#include "tst_datamodules.moc"
