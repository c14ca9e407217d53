// The grid and list-and-editor forms of the record editing protocol, on the
// company's training rows and the catalogue's users.

#include "data/datamodul.h"
#include "data/datamodul_firma.h"
#include "data/schema.h"
#include "data/testing/tempcompany.h"
#include "fb/testing/tempdatabase.h"
#include "protocol/editprotocol.h"
#include "widgets/testing/scripteddialogs.h"

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Every test builds its own temporary database, so no rows carry over from one test to the next.
class TestEditProtocol : public QObject
{
    Q_OBJECT

private slots:
    void gridFormSaveAndCancel_data();
    void gridFormSaveAndCancel();
    void gridFormDeleteGuardAndQuestion();
    void listEditorForm();
};

namespace {

// A company with one person, whose (empty) training rows are open.
struct Company : data::testing::TempCompany
{
    TFrm_DataModule &m = module;
    // The person has id 1, and the generator is set to 1 as well, so the next generated id follows
    // that row.
    Company()
        : TempCompany("insert into personel (id, adi_soyadi) values (1, 'BİR');"
                      "set generator gen_personel_id to 1;")
    {
        m.Tbl_Personel.open();
        m.Tbl_isg.close();
        m.Tbl_isg.open();
    }
};

} // namespace

// The same test runs twice, once through Save and once through Cancel.
void TestEditProtocol::gridFormSaveAndCancel_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("Kaydet") << true;
    QTest::newRow("Vazgeç") << false;
}

void TestEditProtocol::gridFormSaveAndCancel()
{
    QFETCH(bool, save);
    Company c;
    QDialog window;
    window.show();
    protocol::GridFormUnit unit(&c.m.Tbl_isg, &window);
    unit.defaults = [&](ds::DataSet &d) {
        d.setFieldValue("PERSONEL_ID", c.m.Tbl_Personel.keyValue());
        d.setFieldValue("ALDIGI_TARIH", QDate::currentDate());
    };
    // With editAfterAdd the row goes back into the Edit state after its post; the first check
    // depends on this.
    unit.editAfterAdd = true;
    QVERIFY(unit.addRow());
    // The row is written at once (uncommitted) and is being edited again.
    QCOMPARE(c.m.Tbl_isg.state(), ds::DataSet::State::Edit);
    QCOMPARE(c.m.Tbl_isg.fieldValue("ALDIGI_TARIH").toDate(), QDate::currentDate());
    c.m.Tbl_isg.setFieldText("EGITIM_TURU", "YANGIN");
    // Both commands close the window, which the next check confirms.
    QVERIFY(save ? unit.save() : unit.cancel());
    QVERIFY(!window.isVisible());
    // An invalid value means that no row is committed in the database file.
    const QVariant stored = fb::testing::committedValue(c.path, "select egitim_turu from isg");
    QCOMPARE(stored.isValid(), save);
    // After Cancel the rollback discards the posted row, so the refreshed set is empty again.
    QCOMPARE(c.m.Tbl_isg.recordCount(), save ? 1 : 0);
}

void TestEditProtocol::gridFormDeleteGuardAndQuestion()
{
    Company c;
    ScriptedDialogs dialogs;
    QDialog window;
    protocol::GridFormUnit unit(&c.m.Tbl_isg, &window);
    protocol::Texts texts;
    texts.nothingToDelete = "Silinecek kayıt bulunamadı !";
    texts.nothingToDeleteCaption = "Uyarı";
    texts.nothingToDeleteIsWarning = true;
    texts.confirmDelete = "Seçili kaydı silmek istiyor musunuz?";
    texts.confirmDeleteCaption = "Dikkat";
    unit.setTexts(texts);
    // On the empty set only the nothing-to-delete message appears, with the warning icon set in
    // texts, and no question is asked.
    unit.deleteRow();
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].text, QString("Silinecek kayıt bulunamadı !"));
    QCOMPARE(dialogs.calls[0].icon, Dialogs::Icon::Warning);
    unit.addRow();
    // The scripted answers are used in order: No keeps the row (count 1), and then Yes deletes it
    // (count 0).
    dialogs.answers << Dialogs::Answer::No << Dialogs::Answer::Yes;
    unit.deleteRow();
    QCOMPARE(c.m.Tbl_isg.recordCount(), 1);
    unit.deleteRow();
    QCOMPARE(c.m.Tbl_isg.recordCount(), 0);
    QCOMPARE(dialogs.callsOf(ScriptedDialogs::Kind::Question).last().caption, QString("Dikkat"));
}

void TestEditProtocol::listEditorForm()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("FIRMA.FDB");
    // The catalogue database is copied into the temporary directory, so the test writes only to
    // its copy.
    data::testing::copyCatalogueDatabase(path);
    TFrm_DataModule_Firma m;
    m.connectCatalogue(path);
    m.Tbl_Kullanici.open();
    ScriptedDialogs dialogs;
    QWidget window, editor;
    QPushButton add, edit, remove, save, cancel, close;
    bool editorPage = false;
    // The initializer follows the order of the Controls fields: add, edit, remove, save, cancel,
    // close, editor, showPage.
    protocol::ListEditorUnit unit(&m.Tbl_Kullanici, &window,
                                  {&add, &edit, &remove, &save, &cancel, &close, &editor,
                                   [&](bool page) { editorPage = page; }});
    unit.defaults = [](ds::DataSet &d) { d.setFieldText("YONETICI", "False"); };
    bool nameGiven = false;
    // check reads nameGiven, so the first Save is stopped and the second goes through.
    unit.check = [&] { return nameGiven; };
    unit.applyListState();
    QVERIFY(close.isEnabled() && !save.isEnabled() && !editor.isEnabled() && !editorPage);

    unit.add(); // posted at once with its defaults, then the editor page
    QVERIFY(editorPage && editor.isEnabled() && save.isEnabled() && !close.isEnabled());
    QCOMPARE(m.Tbl_Kullanici.recordCount(), 1);
    m.Tbl_Kullanici.setFieldText("KULLANICI_ADI", "ali");
    // A stopped Save leaves the editor page open and Close off, and commits nothing.
    unit.save(); // the member's check stops it
    QVERIFY(editorPage && !close.isEnabled());
    QVERIFY(!fb::testing::committedValue(path, "select kullanici_adi from kullanici").isValid());
    nameGiven = true;
    // This Save commits, clears the added keys, rereads the same record and returns to the list
    // page.
    unit.save();
    QVERIFY(!editorPage && close.isEnabled() && !editor.isEnabled());
    QCOMPARE(fb::testing::committedValue(path, "select kullanici_adi from kullanici").toString(),
             QString("ali"));
    // Cancel undoes an edit.
    unit.edit();
    m.Tbl_Kullanici.setFieldText("KULLANICI_ADI", "veli");
    // The rollback and the reread of the same record bring back the committed "ali".
    unit.cancel();
    QCOMPARE(m.Tbl_Kullanici.fieldValue("KULLANICI_ADI").toString(), QString("ali"));
    QVERIFY(close.isEnabled());
}

QTEST_MAIN(TestEditProtocol)
#include "tst_editprotocol.moc"
