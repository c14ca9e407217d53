// The main window and its personnel register, driven through their controls
// against a real embedded company database: the record editing protocol's
// states, steps and messages, the keyboard habits and the closing steps.

#include "data/datamodul.h"
#include "data/testing/emptydatabases.h"
#include "fb/statement.h"
#include "fb/testing/tempdatabase.h"
#include "protocol/editprotocol.h"
#include "ui/lists/reportpage.h"
#include "ui/lists/reporttab.h"
#include "ui/main/anaform.h"
#include "ui/main/statusline.h"
#include "ui/personnel/personeltab.h"
#include "ui/personnel/zimmet.h"
#include "widgets/datagrid.h"
#include "widgets/dbedits.h"
#include "widgets/testing/scripteddialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

// Registering Dialogs::Answer as a metatype lets closingWithAPendingRecordAsks_data use it as a
// QTest::addColumn type and lets QFETCH read it back.
Q_DECLARE_METATYPE(Dialogs::Answer)

using Icon = Dialogs::Icon;
using Kind = ScriptedDialogs::Kind;

namespace {

// Each test builds its own Window. It copies the company database into a fresh temporary
// directory, connects the data module to the copy, runs an optional script of extra rows, and then
// shows the main window, so no test sees another test's data.
struct Window
{
    // dir is declared first so that path can be built from it. Because members are destroyed in
    // reverse order, the directory is removed only after the connection to the copied file is
    // gone.
    QTemporaryDir dir;
    QString path = dir.filePath("FIRMA01.FDB");
    std::unique_ptr<TFrm_DataModule> module;
    std::unique_ptr<TFRMANAFORM> main;
    // Tests queue answers in dialogs.answers before a click that asks a question. Afterwards they
    // read dialogs.calls, in order, to check each message's text, caption and icon.
    ScriptedDialogs dialogs;
    // Borrowed from main and not owned; it is only valid while main exists.
    TPersonelTab *tab = nullptr;

    // rows is a script run on the fresh copy before the main window is built, so the window opens
    // with those people already in the register. An empty string leaves the register as it was
    // copied.
    explicit Window(const QString &rows = {})
    {
        data::testing::copyCompanyDatabase(path);
        module = std::make_unique<TFrm_DataModule>();
        module->connectCompany(path);
        if (!rows.isEmpty())
            module->Database.executeScript(rows);
        // The window is created only after the module is connected and filled, so its data sets
        // open on the scripted rows. startState relies on this: with two people, Edit and Delete
        // start enabled.
        main = std::make_unique<TFRMANAFORM>();
        // The layout file lies inside the temporary directory. Closing the window writes the
        // vehicle list layout there, which closingStoresVehicleListLayoutWithoutFilter then reads
        // back.
        main->setLayoutFile(dir.filePath("AracListe"));
        main->showMainWindow();
        // Focus checks such as comparisons with QApplication::focusWidget() need an active window.
        // If QVERIFY fails here it returns from the constructor, leaving tab null.
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        tab = main->personel;
    }
    // Teardown reverses construction: the window is destroyed before the module whose data sets it
    // uses.
    ~Window()
    {
        main.reset();
        module.reset();
    }
    // findChild searches recursively and returns nullptr for an unknown name. Callers dereference
    // the result directly.
    QPushButton *button(const char *name) { return main->findChild<QPushButton *>(name); }
    // An editor of the personnel tab (the vehicle tab has names of its own).
    QWidget *widget(const char *name) { return tab->findChild<QWidget *>(name); }
    ds::DataSet &personel() { return module->Tbl_Personel; }
    // What another attachment sees as committed.
    QVariant committed(const QString &sql) { return fb::testing::committedValue(path, sql); }
    // The enabled flags of Add, Edit, Delete, Save, Cancel and the panel.
    QString states()
    {
        // The result has six characters, one per control, in the order Add, Edit, Delete, Save,
        // Cancel, panel. For example, "100111" after Add means only Add, Save, Cancel and the
        // panel are enabled, while "111000" is the browsing state.
        QString s;
        for (const char *n : {"cxButton1", "cxButton2", "cxButton3", "cxButton4", "cxButton5"})
            s += button(n)->isEnabled() ? '1' : '0';
        return s + (widget("Panel4")->isEnabled() ? '1' : '0');
    }
    // Every recorded dialog's text, in call order, questions included.
    QStringList messages() const
    {
        QStringList out;
        for (const auto &c : dialogs.calls)
            out << c.text;
        return out;
    }
};

// QTest::keyClicks cannot type Turkish letters: one key event per character.
void typeText(QWidget *w, const QString &text)
{
    // Each character is sent as a press and a release with Key_unknown and the character as the
    // event text, so the editor receives the letter only through the event's text.
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Two people with keys 1 and 2, and the generator set to 2, so the next drawn key is 3, which is
// what addTypeSave expects.
const char *twoPeople = R"(
    insert into personel (id, adi_soyadi) values (1, 'AYŞE GÜNEŞ');
    insert into personel (id, adi_soyadi) values (2, 'ŞÜKRÜ ÇELİK');
    set generator gen_personel_id to 2;
)";

} // namespace

// Each slot builds its own Window. The _data slots feed the slot of the same name, once per row.
class TestAnaForm : public QObject
{
    Q_OBJECT

private slots:
    void windowAndTabs();
    void startState_data();
    void startState();
    void addTypeSave();
    void saveRightAfterAddStoresTheKeyOnly();
    void cancelAfterAddWritesNothingAndLeavesAGap();
    void addPressedTwice();
    void editTwiceReturnsTheFocus();
    void deleteAnswers_data();
    void deleteAnswers();
    void deleteOnEmptyRegister();
    void cancelUndoesRowsOfAnotherUnit();
    void failedSaveKeepsEditing();
    void saveOverAnotherUsersChangeIsRefused();
    void badDateIsRefusedWithAMessage();
    void inGridDatePostsOnRowChange();
    void enterActsAsTabAndLettersAreCapitals();
    void deleteKeyClearsTheWholeAddress();
    void exitAsksFirst();
    void closingWithAPendingRecordAsks_data();
    void closingWithAPendingRecordAsks();
    void saveUnderAFilterStaysOnTheSavedPerson();
    void closingStoresVehicleListLayoutWithoutFilter();
    void aboutWindow();
    void personButtonsGuardAnEmptyRegister();
    void reminderLineCountsAtOpenAndAfterSaves();
    void reminderLineStaysEmptyWhenTheCountFails();
    void printTitlesNameTheTabs();
};

// At start: the window title, the six tab texts in order, the ribbon captions and the first tab
// current. The personnel, vehicle and work-type sets are open. The footer of the empty register
// reads " 0", with a leading space.
void TestAnaForm::windowAndTabs()
{
    Window w;
    QCOMPARE(w.main->windowTitle(),
             QString("ORV Daredaz - Personel Araç Takip Programı - Sürüm 5.0.1"));
    QStringList tabs;
    for (int i = 0; i < w.main->cxPageControl1->count(); ++i)
        tabs << w.main->cxPageControl1->tabText(i);
    QCOMPARE(tabs, (QStringList{"Perosnel Takip", "Araç Takip", "Araç İş Kartı", "Listeler",
                                "Raporlar-1", "Raporlar-2"}));
    QCOMPARE(w.main->cxPageControl1->currentIndex(), 0);
    QCOMPARE(w.main->dxBarLargeButton2->text(), QString("Tanımlar"));
    QCOMPARE(w.main->dxBarButton1->text(), QString("Kullanıcılar"));
    QCOMPARE(w.main->dxBarButton2->text(), QString("Şirketim"));
    QCOMPARE(w.main->dxBarLargeButton1->text(), QString("Programdan Çıkış"));
    for (ds::DataSet *d : {&w.module->Tbl_Personel, &w.module->Tbl_Arac, &w.module->Tbl_IsTipi})
        QVERIFY(d->isOpen());
    QVERIFY(!w.module->Tbl_Arac_Hareket.isOpen()); // read when its tab is first shown
    QCOMPARE(w.tab->cxGrid1->column(0).caption, QString("Adı Soyadı"));
    QCOMPARE(w.tab->cxGrid1->footerText(0), QString(" 0"));
}

void TestAnaForm::startState_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("states");
    // On an empty register only Add is on; once people exist, Edit and Delete are on as well.
    QTest::newRow("empty register") << QString() << "100000";
    QTest::newRow("with people") << QString(twoPeople) << "111000";
}

void TestAnaForm::startState()
{
    QFETCH(QString, rows);
    QFETCH(QString, states);
    Window w(rows);
    QCOMPARE(w.states(), states);
}

void TestAnaForm::addTypeSave()
{
    Window w(twoPeople);
    w.tab->cxButton1->click();
    // After Add, the buttons are in the adding state and the data set is in Insert, with the focus
    // on the name editor.
    QCOMPARE(w.states(), QString("100111"));
    QCOMPARE(w.personel().state(), ds::DataSet::State::Insert);
    QCOMPARE(QApplication::focusWidget(), w.tab->cxDBTextEdit1);
    // Typed in lowercase. The committed value below, "ALİ VELİ", shows the editor capitalising
    // with the Turkish dotted İ.
    QTest::keyClicks(w.tab->cxDBTextEdit1, "ali veli");
    w.tab->cxButton4->click();
    QCOMPARE(w.states(), QString("111000"));
    QCOMPARE(w.messages(), QStringList{"Bilgiler Kayıt Edildi."});
    QCOMPARE(w.dialogs.calls[0].caption, QString("ORV Personel Araç Takip 5.0.1"));
    QCOMPARE(w.dialogs.calls[0].icon, Icon::None);
    // Committed, typed in capitals, and the grid is on the saved person.
    QCOMPARE(w.committed("select adi_soyadi from personel where id = 3").toString(),
             QString("ALİ VELİ"));
    // The key comes from the generator, which twoPeople left at 2.
    QCOMPARE(w.personel().keyValue().toInt(), 3);
    QCOMPARE(w.tab->cxGrid1->focusedRow(), w.personel().currentIndex());
    // The footer counts the rows: two scripted people plus the one saved.
    QCOMPARE(w.tab->cxGrid1->footerText(0), QString(" 3"));
}

void TestAnaForm::saveRightAfterAddStoresTheKeyOnly()
{
    Window w;
    w.tab->cxButton1->click();
    w.tab->cxButton4->click();
    // Save with nothing typed still commits a row. Among the checked columns, only the key is set.
    QCOMPARE(w.committed("select count(*) from personel where id = 1 and adi_soyadi is null "
                         "and tcno is null and resim is null")
                 .toInt(),
             1);
    QCOMPARE(w.states(), QString("111000")); // Edit and Delete on after Save
}

void TestAnaForm::cancelAfterAddWritesNothingAndLeavesAGap()
{
    Window w(twoPeople);
    // Person 1 is made current so that returning to it after Cancel can be checked.
    w.personel().first();
    w.tab->cxButton1->click();
    QTest::keyClicks(w.tab->cxDBTextEdit1, "gecici");
    w.tab->cxButton5->click();
    // Cancel shows its own message and returns to the browsing states.
    QCOMPARE(w.messages(), QStringList{"Bilgiler İptal Edildi."});
    QCOMPARE(w.states(), QString("111000"));
    QCOMPARE(w.personel().recordCount(), 2);
    QCOMPARE(w.committed("select count(*) from personel").toInt(), 2);
    // Back on the person who was current before the add.
    QCOMPARE(w.personel().keyValue().toInt(), 1);
    QCOMPARE(w.tab->cxGrid1->focusedRow(), 0);
    w.tab->cxButton1->click();
    // The add before Cancel drew key 3 from the generator. That value is not given back, so the
    // next Add gets 4.
    QCOMPARE(w.personel().keyValue().toInt(), 4); // 3 was drawn and is not used again
}

void TestAnaForm::addPressedTwice()
{
    Window w;
    w.tab->cxButton1->click();
    QTest::keyClicks(w.tab->cxDBTextEdit1, "bir");
    w.tab->cxButton1->click(); // posts the first, begins a second
    // The second Add posted "BİR" as the first row and began a second one, so the set already
    // holds two rows before Save.
    QCOMPARE(w.personel().recordCount(), 2);
    QTest::keyClicks(w.tab->cxDBTextEdit1, "iki");
    w.tab->cxButton4->click();
    // One Save commits both rows, since the first was posted on the same transaction.
    QCOMPARE(w.committed("select count(*) from personel").toInt(), 2);
}

void TestAnaForm::editTwiceReturnsTheFocus()
{
    Window w(twoPeople);
    w.tab->cxButton2->click();
    QCOMPARE(w.states(), QString("010111"));
    // The focus is moved away first, so the second Edit's effect is visible: it keeps the editing
    // state and only sends the focus back to the name editor.
    w.tab->cxButton4->setFocus();
    w.tab->cxButton2->click();
    QCOMPARE(w.states(), QString("010111"));
    QCOMPARE(QApplication::focusWidget(), w.tab->cxDBTextEdit1);
    QCOMPARE(w.personel().state(), ds::DataSet::State::Edit);
}

void TestAnaForm::deleteAnswers_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes deletes") << true;
    QTest::newRow("no still commits") << false;
}

void TestAnaForm::deleteAnswers()
{
    QFETCH(bool, yes);
    Window w(twoPeople);
    // A vehicle posted elsewhere on the same transaction, not yet committed.
    auto &arac = w.module->Tbl_Arac;
    arac.insert();
    arac.setFieldText("PLAKA", "34 ABC 123");
    arac.post();
    // The answer is queued before the click, because the question is asked during it.
    w.dialogs.answers << (yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
    w.tab->cxButton3->click();
    const auto q = w.dialogs.callsOf(Kind::Question);
    QCOMPARE(q.size(), 1);
    QCOMPARE(q[0].text, QString("Kaydı silmek istiyor musunuz ?"));
    QCOMPARE(q[0].caption, QString("Bilgi"));
    QCOMPARE(q[0].icon, Icon::Warning);
    // Yes removes one of the two people; No removes none.
    QCOMPARE(w.committed("select count(*) from personel").toInt(), yes ? 1 : 2);
    // The vehicle posted before Delete is committed whether the answer is Yes or No.
    QCOMPARE(w.committed("select count(*) from arac").toInt(), 1); // committed either way
    QCOMPARE(w.dialogs.calls.size(), 1);                           // no message follows
}

void TestAnaForm::deleteOnEmptyRegister()
{
    Window w;
    // After Save on an empty register Edit and Delete are on; Delete then guards.
    w.tab->cxButton1->click();
    w.tab->cxButton5->click();
    // Clearing the record of the Cancel message leaves calls[0] as Delete's message.
    w.dialogs.calls.clear();
    w.tab->cxButton3->click();
    QCOMPARE(w.messages(), QStringList{"Kayıt bulunamadı !"});
    QCOMPARE(w.dialogs.calls[0].caption, QString("Bilgi"));
    QCOMPARE(w.dialogs.calls[0].icon, Icon::Information);
    // Edit on the empty register begins a new person.
    w.tab->cxButton2->click();
    // On an empty register, Edit does not edit: it starts an insert.
    QCOMPARE(w.personel().state(), ds::DataSet::State::Insert);
}

void TestAnaForm::cancelUndoesRowsOfAnotherUnit()
{
    Window w(twoPeople);
    auto &arac = w.module->Tbl_Arac;
    arac.insert();
    arac.setFieldText("PLAKA", "06 XYZ 42");
    arac.post();
    w.tab->cxButton2->click();
    w.tab->cxButton5->click();
    // Cancelling the personnel edit also rolls back the vehicle posted beforehand on the shared
    // transaction. The row vanishes from the set and is never committed.
    QCOMPARE(arac.recordCount(), 0); // undone, and no longer shown
    QCOMPARE(w.committed("select count(*) from arac").toInt(), 0);
}

void TestAnaForm::failedSaveKeepsEditing()
{
    Window w(twoPeople);
    // The constraint is added while the test runs. The "hata" typed below is stored as "HATA" and
    // is therefore rejected at Save.
    w.module->Database.executeImmediate(
        "alter table personel add constraint chk_tcno check (tcno is distinct from 'HATA')");
    w.tab->cxButton2->click();
    QTest::keyClicks(w.widget("cxDBTextEdit2"), "hata");
    w.tab->cxButton4->click();
    // A refused Save leaves the editing states, shows one error whose text names the constraint,
    // and keeps the set in Edit so the entry can be corrected.
    QCOMPARE(w.states(), QString("010111"));
    QCOMPARE(w.dialogs.calls.size(), 1);
    QCOMPARE(w.dialogs.calls[0].icon, Icon::Error);
    QCOMPARE(w.dialogs.calls[0].caption, QString("ORV Personel Araç Takip 5.0.1"));
    QVERIFY2(w.dialogs.calls[0].text.contains("CHK_TCNO"), qPrintable(w.dialogs.calls[0].text));
    QCOMPARE(w.personel().state(), ds::DataSet::State::Edit);
    // Corrected, it saves.
    static_cast<QLineEdit *>(w.widget("cxDBTextEdit2"))->clear();
    QTest::keyClicks(w.widget("cxDBTextEdit2"), "123");
    w.tab->cxButton4->click();
    QCOMPARE(w.messages().last(), QString("Bilgiler Kayıt Edildi."));
    QCOMPARE(w.committed("select tcno from personel where id = 1").toString(), QString("123"));
}

// Two users edit one person; the other one saves first. This one's Save is
// refused and keeps the panel editing; Cancel then shows the other's values.
void TestAnaForm::saveOverAnotherUsersChangeIsRefused()
{
    Window w(twoPeople);
    w.tab->cxButton2->click();
    QTest::keyClicks(w.widget("cxDBTextEdit2"), "123");
    {
        // A second attachment to the same file changes person 1's name before this Save. Its block
        // closes before the click.
        fb::Connection other;
        fb::ConnectOptions o;
        o.database = w.path;
        other.open(o);
        other.executeImmediate("update personel set adi_soyadi = 'AYŞE YILMAZ' where id = 1");
    }
    w.tab->cxButton4->click();
    QCOMPARE(w.states(), QString("010111"));
    QCOMPARE(w.dialogs.calls.size(), 1);
    QCOMPARE(w.dialogs.calls[0].icon, Icon::Error);
    QVERIFY2(w.dialogs.calls[0].text.startsWith("Kayıt kaydedilemedi: bu kayıt, siz düzenlerken "
                                                "başka bir kullanıcı tarafından değiştirilmiş"),
             qPrintable(w.dialogs.calls[0].text));
    QCOMPARE(w.personel().state(), ds::DataSet::State::Edit);
    // The committed row still shows the other user's name and no tcno, so the refused Save wrote
    // nothing.
    QCOMPARE(w.committed("select adi_soyadi || '/' || coalesce(tcno, '-') from personel "
                         "where id = 1")
                 .toString(),
             QString("AYŞE YILMAZ/-"));
    // Cancel reloads the row, so both the data set and the name editor show the other user's
    // value.
    w.tab->cxButton5->click();
    QCOMPARE(w.messages().last(), QString("Bilgiler İptal Edildi."));
    QCOMPARE(w.personel().fieldText("ADI_SOYADI"), QString("AYŞE YILMAZ"));
    QCOMPARE(static_cast<QLineEdit *>(w.tab->cxDBTextEdit1)->text(), QString("AYŞE YILMAZ"));
}

void TestAnaForm::badDateIsRefusedWithAMessage()
{
    Window w(twoPeople);
    w.tab->cxButton2->click();
    auto *date = w.widget("cxDBDateEdit3"); // Ehliyet Yenileme
    date->setFocus();
    // The typed digits form a day that does not exist. The refusal message must come first, and
    // Save's own success message must not appear.
    QTest::keyClicks(date, "31022020");
    w.tab->cxButton4->click();
    QVERIFY(!w.messages().isEmpty());
    QVERIFY2(w.messages().first().contains("geçerli bir tarih değil"),
             qPrintable(w.messages().join('|')));
    QVERIFY(!w.messages().contains("Bilgiler Kayıt Edildi."));
    // The licence date stays null in the database.
    QVERIFY(w.committed("select ehliyet from personel where id = 1").isNull());
}

void TestAnaForm::inGridDatePostsOnRowChange()
{
    Window w(twoPeople);
    auto &p = w.personel();
    p.first();
    // Writing a field directly puts the set into Edit without the buttons leaving their browsing
    // states, as the following check shows.
    p.setFieldText("SRC", "01.02.2030"); // what the grid's in-place editor writes
    QCOMPARE(p.state(), ds::DataSet::State::Edit);
    QCOMPARE(w.states(), QString("111000")); // the buttons keep their browsing states
    // Moving to another row posts the pending edit without committing it and shows no dialog.
    QTest::keyClick(w.tab->cxGrid1->view(), Qt::Key_Down);
    QCOMPARE(p.currentIndex(), 1);
    QCOMPARE(p.state(), ds::DataSet::State::Browse);
    QVERIFY(w.committed("select src from personel where id = 1").isNull()); // posted only
    QVERIFY(w.dialogs.calls.isEmpty());
    // Committing the module's transaction with retaining keeps it open and makes the posted date
    // visible to another attachment.
    w.module->pFIBTransaction1.commitRetaining();
    QCOMPARE(w.committed("select src from personel where id = 1").toDate(), QDate(2030, 2, 1));
}

void TestAnaForm::enterActsAsTabAndLettersAreCapitals()
{
    Window w(twoPeople);
    // The window must be active for the focus checks below to pass.
    w.main->activateWindow();
    w.tab->cxButton1->click();
    // Lowercase i and ı are stored as İ and I, giving "İSTANBUL IŞIK".
    typeText(w.tab->cxDBTextEdit1, "istanbul ışık");
    QCOMPARE(w.personel().fieldValue("ADI_SOYADI").toString(), QString("İSTANBUL IŞIK"));
    // Return moves the focus to the next editor instead of being consumed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w.widget("cxDBTextEdit2"));
    // Enter in the address moves on too, never starting a new line.
    w.widget("cxDBMemo1")->setFocus();
    QTest::keyClicks(w.widget("cxDBMemo1"), "a");
    // This is the keypad Enter, a different key from Return; it moves on from the memo to the next
    // date editor.
    QTest::keyClick(w.widget("cxDBMemo1"), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), w.widget("cxDBDateEdit2"));
    // The one letter typed into the memo is stored in capitals.
    QCOMPARE(w.personel().fieldValue("ADRES").toString(), QString("A"));
}

void TestAnaForm::deleteKeyClearsTheWholeAddress()
{
    Window w(R"(insert into personel (id, adres) values (1, 'UZUN BİR ADRES');)");
    w.tab->cxButton2->click();
    auto *memo = w.widget("cxDBMemo1");
    memo->setFocus();
    // A single Delete press makes the whole address null, not just one character shorter.
    QTest::keyClick(memo, Qt::Key_Delete);
    QVERIFY(w.personel().fieldValue("ADRES").isNull());
}

void TestAnaForm::exitAsksFirst()
{
    Window w(twoPeople);
    // No keeps the window shown and the database open.
    w.dialogs.answers << Dialogs::Answer::No;
    w.main->dxBarLargeButton1->click();
    const auto q = w.dialogs.callsOf(Kind::Question);
    QCOMPARE(q.size(), 1);
    QCOMPARE(q[0].text, QString("Programdan çıkmak istiyor musunuz?"));
    QCOMPARE(q[0].caption, QString("Uyarı"));
    QCOMPARE(q[0].icon, Icon::Information);
    QVERIFY(w.main->isVisible());
    QVERIFY(w.module->Database.isOpen());
    // Yes: what was posted is committed as the connection closes.
    w.personel().first();
    w.personel().setFieldText("TELEFON", "0532");
    w.personel().post();
    w.dialogs.answers << Dialogs::Answer::Yes;
    w.main->dxBarLargeButton1->click();
    QVERIFY(!w.main->isVisible());
    QVERIFY(!w.module->Database.isOpen());
    QCOMPARE(w.committed("select telefon from personel where id = 1").toString(), QString("0532"));
}

void TestAnaForm::closingWithAPendingRecordAsks_data()
{
    // How the window is closed, what is pending ("adding", "editing", "cell":
    // a date typed into a grid cell, "nothing"), and the answer to the question.
    QTest::addColumn<bool>("exitButton");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<Dialogs::Answer>("answer");
    using A = Dialogs::Answer;
    QTest::newRow("close box, adding, Evet") << false << "adding" << A::Yes;
    QTest::newRow("close box, adding, Hayır") << false << "adding" << A::No;
    QTest::newRow("close box, adding, İptal") << false << "adding" << A::Cancel;
    QTest::newRow("close box, editing, Hayır") << false << "editing" << A::No;
    QTest::newRow("close box, cell, Hayır") << false << "cell" << A::No;
    QTest::newRow("exit, editing, Evet") << true << "editing" << A::Yes;
    QTest::newRow("close box, editing, Evet") << false << "editing" << A::Yes;
    QTest::newRow("exit, editing, Hayır") << true << "editing" << A::No;
    QTest::newRow("exit, adding, İptal") << true << "adding" << A::Cancel;
    QTest::newRow("close box, nothing pending") << false << "nothing" << A::Cancel;
}

// A record being added or changed is never saved silently at the end of the
// program: the user says whether to save it.
void TestAnaForm::closingWithAPendingRecordAsks()
{
    QFETCH(bool, exitButton);
    QFETCH(QString, pending);
    QFETCH(Dialogs::Answer, answer);
    Window w(twoPeople);
    w.personel().first();
    if (pending == "adding") {
        w.tab->cxButton1->click();
        QTest::keyClicks(w.tab->cxDBTextEdit1, "yeni");
    } else if (pending == "editing") {
        w.tab->cxButton2->click();
        QTest::keyClicks(w.widget("cxDBTextEdit3"), "0532"); // Telefon
    } else if (pending == "cell") {
        w.personel().setFieldText("SRC", "01.02.2030"); // what the cell's editor writes
    }
    // Answers are consumed in the order the questions are asked: the exit question comes first,
    // then the pending-record question.
    if (exitButton)
        w.dialogs.answers << Dialogs::Answer::Yes; // "Programdan çıkmak istiyor musunuz?"
    if (pending != "nothing")
        w.dialogs.answers << answer;
    if (exitButton)
        w.main->dxBarLargeButton1->click();
    else
        w.main->close();
    // No question went unanswered and no queued answer was left over, so exactly the expected
    // questions were asked.
    QCOMPARE(w.dialogs.unanswered, 0);
    QVERIFY(w.dialogs.answers.isEmpty());
    // Only the adding rows reach this branch with Cancel pending. They stay visible and connected,
    // with the adding states still shown.
    if (answer == Dialogs::Answer::Cancel && pending != "nothing") {
        QVERIFY(w.main->isVisible()); // the program stays, the record still pending
        QVERIFY(w.module->Database.isOpen());
        QCOMPARE(w.states(), QString("100111"));
        QVERIFY(w.personel().isEditing());
        return;
    }
    const auto q = w.dialogs.callsOf(Kind::Question);
    // Exit with an edit pending asks two questions. The close box with nothing pending asks none.
    QCOMPARE(q.size(), (exitButton ? 1 : 0) + (pending == "nothing" ? 0 : 1));
    if (pending != "nothing") {
        QCOMPARE(q.last().text, QString("Eklenen ya da değiştirilen bir kayıt henüz kaydedilmedi. "
                                        "Değişiklikler kaydedilsin mi?"));
        QCOMPARE(q.last().caption, QString("Uyarı"));
    }
    QVERIFY(!w.main->isVisible());
    // Destroying the module closes the connection and commits, so the committed values below show
    // what the answer decided.
    w.module.reset(); // the program ends: the connection closes and commits
    const bool saved = answer == Dialogs::Answer::Yes;
    // Only adding with Yes leaves three people; every other row leaves two.
    QCOMPARE(w.committed("select count(*) from personel").toInt(),
             pending == "adding" && saved ? 3 : 2);
    // Only editing with Yes stores the phone number. The cell row answered No, so its date is not
    // committed.
    QCOMPARE(w.committed("select coalesce(telefon, '-') || '/' || coalesce(src, '-') "
                         "from personel where id = 1")
                 .toString(),
             pending == "editing" && saved ? QString("0532/-") : QString("-/-"));
    // With Yes, the record was saved through the tab's own Save, whose success message appears.
    if (saved)
        QVERIFY(w.messages().contains("Bilgiler Kayıt Edildi.")); // the tab's own Save
}

void TestAnaForm::saveUnderAFilterStaysOnTheSavedPerson()
{
    Window w(R"(
        insert into personel (id, adi_soyadi, adres) values (1, 'AYŞE', 'İSTANBUL');
        insert into personel (id, adi_soyadi, adres) values (2, 'ŞÜKRÜ', 'ANKARA');
        insert into personel (id, adi_soyadi, adres) values (3, 'ALİ', 'İSTANBUL');
        set generator gen_personel_id to 3;
    )");
    DataGrid *grid = w.tab->cxGrid1;
    // Only the two people whose address is İSTANBUL pass the filter.
    grid->setFilterText(grid->columnIndex("cxGridDBBandedTableView1ADRES"), "İSTANBUL");
    QCOMPARE(w.personel().recordCount(), 2);
    w.tab->cxButton1->click();
    QTest::keyClicks(w.tab->cxDBTextEdit1, "zeynep");
    w.widget("cxDBMemo1")->setFocus();
    // The new person's address does not match the filter, yet after Save the person stays shown:
    // the count rises to three, and the key 4 comes after the generator's 3.
    QTest::keyClicks(w.widget("cxDBMemo1"), "izmir");
    w.tab->cxButton4->click();
    QCOMPARE(w.messages(), QStringList{"Bilgiler Kayıt Edildi."});
    // The saved person stays in view and current, in the grid and the panel.
    QCOMPARE(w.personel().keyValue().toInt(), 4);
    QCOMPARE(w.personel().recordCount(), 3);
    QCOMPARE(grid->focusedRow(), w.personel().currentIndex());
    QCOMPARE(static_cast<QLineEdit *>(w.tab->cxDBTextEdit1)->text(), QString("ZEYNEP"));
    // Until the filter changes.
    grid->setFilterText(grid->columnIndex("cxGridDBBandedTableView1ADRES"), "İSTANBU");
    QCOMPARE(w.personel().recordCount(), 2);
}

void TestAnaForm::closingStoresVehicleListLayoutWithoutFilter()
{
    Window w;
    DataGrid grid(&w.module->Tbl_Arac);
    GridColumn plate;
    plate.name = "cxGridDBBandedTableView2PLAKA";
    plate.field = "PLAKA";
    plate.caption = "Araç Plaka";
    // The copy keeps the caption and takes its own name and field.
    GridColumn make = plate;
    make.name = "cxGridDBBandedTableView2MARKA";
    make.field = "MARKA";
    grid.setColumns({plate, make});
    // One hidden column and a filter, so the stored layout can be checked for what it keeps and
    // what it drops.
    grid.setColumnVisible(1, false);
    grid.setFilterText(0, "34");
    // The main window is given this grid as its vehicle list. Closing writes its layout to the
    // file set in Window.
    w.main->setAracListe(&grid);
    QVERIFY(w.main->close());
    QCOMPARE(grid.filterText(0), QString()); // the filter is not kept
    const QString layout = w.dir.filePath("AracListe");
    QVERIFY(QFile::exists(layout));
    DataGrid restored(&w.module->Tbl_Arac);
    restored.setColumns({plate, make});
    QVERIFY(restored.restoreLayout(layout));
    // Restoring brings back the column visibility, while the filter comes back empty.
    QVERIFY(restored.isColumnVisible(0));
    QVERIFY(!restored.isColumnVisible(1));
    QCOMPARE(restored.filterText(0), QString());
}

void TestAnaForm::aboutWindow()
{
    Window w;
    // The answerer sets the flag only when it found the window it expected,
    // so a window that never opens fails the test.
    QString seen;
    // A zero timer fires only when an event loop runs, which here is during the click. If no modal
    // window is open by then, seen stays empty and the comparison below fails.
    QTimer::singleShot(0, [&seen] {
        QWidget *about = QApplication::activeModalWidget();
        if (!about)
            return;
        seen = QStringLiteral("%1 %2x%3")
                   .arg(about->objectName())
                   .arg(about->width())
                   .arg(about->height());
        QTest::keyClick(about, Qt::Key_Escape);
    });
    w.main->dxBarLargeButton10->click();
    // The modal window found is matched by its object name, width and height.
    QCOMPARE(seen, QString("FRMHAKKINDA 369x314"));
    // Escape closed it, so no modal window is left.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestAnaForm::personButtonsGuardAnEmptyRegister()
{
    Window w;
    // calls is cleared before each button, so calls[0] is that button's message. Each of the three
    // gives the same message with the program caption and no icon.
    for (const char *name : {"cxButton6", "cxButton7", "cxButton8"}) {
        w.dialogs.calls.clear();
        w.button(name)->click();
        QCOMPARE(w.messages(), QStringList{"Kayıt bulunamadı !"});
        QCOMPARE(w.dialogs.calls[0].caption, QString("ORV Personel Araç Takip 5.0.1"));
        QCOMPARE(w.dialogs.calls[0].icon, Icon::None);
    }
}

// The bottom line counts at opening and after every save; its parts show
// their reminder tabs.
void TestAnaForm::reminderLineCountsAtOpenAndAfterSaves()
{
    // With today fixed at 10 May 2024, a licence dated the 9th is one day overdue. A date of 9
    // June is 30 days ahead, so it counts in the 15/30 day group.
    const QDate today(2024, 5, 10);
    reports::setToday([today] { return today; });
    Window w(R"(
        insert into personel (id, adi_soyadi, ehliyet) values (1, 'AYŞE GÜNEŞ', '2024-05-09');
        insert into personel (id, adi_soyadi, src) values (2, 'ŞÜKRÜ ÇELİK', '2024-06-09');
        set generator gen_personel_id to 2;
    )");
    ReminderStatusLine *line = w.main->findChild<ReminderStatusLine *>("lblHatirlatma");
    QVERIFY(line && line->isVisible());
    QVERIFY2(line->text().contains("Süresi geçen: 1 personel belgesi") &&
                 line->text().contains("15/30 gün içinde: 1"),
             qPrintable(line->text()));

    // A save through the personnel tab counts again: a licence that ran out yesterday.
    w.tab->cxButton1->click();
    QTest::keyClicks(w.tab->cxDBTextEdit1, "ali veli");
    // A licence date of yesterday makes the new person a second overdue document once Save runs.
    w.personel().setFieldValue("EHLIYET", today.addDays(-1));
    w.tab->cxButton4->click();
    // QTRY_VERIFY2 polls until the line changes, as the count after a save may update later than
    // the click.
    QTRY_VERIFY2(line->text().contains("Süresi geçen: 2 personel belgesi"),
                 qPrintable(line->text()));

    // Emitting the link signal directly stands in for a click. Each link selects its reminder tab
    // by object name.
    emit line->linkActivated("r2");
    QCOMPARE(w.main->cxPageControl1->currentWidget()->objectName(), QString("cxTabSheet15"));
    emit line->linkActivated("r1");
    QCOMPARE(w.main->cxPageControl1->currentWidget()->objectName(), QString("cxTabSheet7"));
    // This runs only if every check above passed, since a failing check returns early.
    reports::setToday({});
}

// A database without the company's tables: the line is empty and nothing is shown.
void TestAnaForm::reminderLineStaysEmptyWhenTheCountFails()
{
    fb::testing::TempDatabase db;
    fb::Connection c;
    c.open(db.options());
    fb::Transaction t(&c);
    ScriptedDialogs dialogs;
    ReminderStatusLine line;
    line.setText("eski");
    line.refresh(c, t);
    QCOMPARE(line.text(), QString());
    QVERIFY(dialogs.calls.isEmpty());
}

void TestAnaForm::printTitlesNameTheTabs()
{
    Window w(twoPeople);
    // The personnel grid's print title is its tab text, spelled as shown on the tab.
    QCOMPARE(w.tab->cxGrid1->printTitle(), QString("Perosnel Takip"));
    QCOMPARE(w.main->raporlar1->grid(1)->printTitle(),
             QString("Raporlar-1 - Sigortası 15 gün içinde bitecek araçlar"));
    // listTitle appends the company name to a report grid's title, which joins the tab text and
    // the list name.
    QCOMPARE(listTitle(*w.main->raporlar1->grid(0), "ÖRNEK A.Ş."),
             QString("Raporlar-1 - İGS Eğitimi 30 gün içinde bitecek personeller - ÖRNEK A.Ş."));
    // A per-person window names the person.
    TFrm_Zimmet window(TFrm_Zimmet::Kind::Kkd, w.main.get());
    QCOMPARE(listTitle(*window.cxGrid1, "ÖRNEK A.Ş."),
             QString("KKD Zimmeti - AYŞE GÜNEŞ - ÖRNEK A.Ş."));
}

// QTEST_MAIN creates the application and runs each private slot. The included moc file supplies
// the meta-object that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(TestAnaForm)
#include "tst_anaform.moc"
