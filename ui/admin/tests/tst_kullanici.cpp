// The user accounts window: its states and messages, the guards that keep
// at least one account, what a new account holds, and the sign-in's view of
// the accounts after a Save.

#include "adminfixture.h"
#include "protocol/keyboard.h"
#include "ui/admin/kullanici.h"
#include "widgets/dbpropertylist.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace admin_testing;

class TestKullanici : public QObject
{
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void newAccount();
    void deletionEndsWithTheTransaction();
    void nameKeepsTheCaseTyped();
};

namespace {

// One account, 'ali' with password '123'; the delete guard keeps at least this one.
const QString OneUser = "insert into kullanici (id, kullanici_adi, sifre) values (1, 'ali', '123');"
                        "set generator gen_firma_tanim_id to 1;";
// Two accounts, so one can be deleted before the single-account guard applies.
const QString TwoUsers = OneUser + "insert into kullanici (id, kullanici_adi, sifre) "
                                   "values (2, 'veli', '456');"
                                   "set generator gen_firma_tanim_id to 2;";

// The window's commands; "name=..." and "password=..." type into the
// property list. The state shows the property list, "Kullanıcı Ekle",
// "Kullanıcı Değiştir", "Kullanıcı Sil", "Kaydet", "İptal" and "Kapat".
Steps steps(TFrm_Kullanici &w, Fixture &f)
{
    // "name" types into row 0 and "password" into row 1 of the property list; the state reports
    // seven widgets, with Delete between Change and Save.
    return {&w,
            &f.dialogs,
            {{"add", w.cxButton1},
             {"change", w.cxButton2},
             {"delete", w.cxButton3},
             {"save", w.cxButton5},
             {"cancel", w.cxButton6},
             {"close", w.cxButton4}},
            {{"name", 0}, {"password", 1}},
            {w.cxDBVerticalGrid1, w.cxButton1, w.cxButton2, w.cxButton3, w.cxButton5, w.cxButton6,
             w.cxButton4}};
}

QString names(const Fixture &f)
{
    // Committed names in id order, null as '-'; with no rows list() is null and the result is "".
    return f
        .committed("select list(coalesce(kullanici_adi, '-'), ',') from "
                   "(select kullanici_adi from kullanici order by id)")
        .toString();
}

} // namespace

void TestKullanici::states_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("listed");    // names in the window's list
    QTest::addColumn<QString>("committed"); // names in the catalogue

    // Seven digits in steps' order: Delete is 1 while browsing like Add and Change; editing sets
    // the list, Save and Cancel to 1 and Kapat to 0.
    const QString browsing = "L:0111001", editing = "E:1111110";
    const QString empty = "Bilgi|Kullanıcı Adı ve Şifre  Boş Bırakılamaz !";
    // The missing-account warning takes the application title as caption instead of "Bilgi".
    const QString title = QString::fromUtf8(ApplicationTitle);

    QTest::newRow("opening") << OneUser << QStringList{} << browsing << QStringList{} << "ali"
                             << "ali";
    // The new empty row already shows in the list, hence the trailing comma, while the catalogue
    // is unchanged.
    QTest::newRow("Add") << OneUser << QStringList{"add"} << editing << QStringList{} << "ali,"
                         << "ali";
    QTest::newRow("Change") << OneUser << QStringList{"change"} << editing << QStringList{} << "ali"
                            << "ali";
    QTest::newRow("Change, no account")
        << "" << QStringList{"change"} << browsing
        << QStringList{"Bilgi|Değiştirilecek kullanici kaydı bulunamadı !"} << ""
        << "";
    QTest::newRow("Delete the last account")
        << OneUser << QStringList{"delete"} << browsing
        << QStringList{"Bilgi|Tek Kullanıcıda Silme İşlemi Yapılamaz !"} << "ali"
        << "ali";
    // "no" and "yes" script the answer to the confirmation the following delete asks; states()
    // checks that every scripted answer was used.
    QTest::newRow("Delete answered No")
        << TwoUsers << QStringList{"no", "delete"} << browsing << QStringList{} << "ali,veli"
        << "ali,veli";
    // The row leaves the list but stays committed until a Save.
    QTest::newRow("Delete answered Yes")
        << TwoUsers << QStringList{"yes", "delete"} << browsing << QStringList{} << "veli"
        << "ali,veli";
    // The guard counts the rows in the list: with one listed and two still committed, the second
    // delete is refused.
    QTest::newRow("then the other is the last")
        << TwoUsers << QStringList{"yes", "delete", "delete"} << browsing
        << QStringList{"Bilgi|Tek Kullanıcıda Silme İşlemi Yapılamaz !"} << "veli"
        << "ali,veli";
    QTest::newRow("Save, no name") << OneUser << QStringList{"add", "password=x", "save"} << editing
                                   << QStringList{empty} << "ali,"
                                   << "ali";
    QTest::newRow("Save, no password") << OneUser << QStringList{"add", "name=can", "save"}
                                       << editing << QStringList{empty} << "ali,can"
                                       << "ali";
    // Blanks only count as empty, while the list shows the two blanks as typed.
    QTest::newRow("Save, blank name")
        << OneUser << QStringList{"add", "name=  ", "password=x", "save"} << editing
        << QStringList{empty} << "ali,  "
        << "ali";
    // The name check sees the committed 'ali' and refuses an exact match.
    QTest::newRow("Save, name taken")
        << OneUser << QStringList{"add", "name=ali", "password=x", "save"} << editing
        << QStringList{"Bilgi|\"ali\" adlı bir kullanıcı zaten var. Girişte aynı adlı "
                       "kullanıcılardan yalnız ilki kullanılabilir; lütfen başka bir kullanıcı "
                       "adı giriniz."}
        << "ali,ali"
        << "ali";
    QTest::newRow("Save, password ending in a blank")
        << OneUser << QStringList{"add", "name=can", "password=x ", "save"} << editing
        << QStringList{"Bilgi|Kullanıcı adı ve şifre boşlukla bitemez: girişte sondaki "
                       "boşluklar tutulmaz."}
        << "ali,can"
        << "ali";
    QTest::newRow("Save") << OneUser << QStringList{"add", "name=Şükrü", "password=çay", "save"}
                          << browsing << QStringList{} << "ali,Şükrü"
                          << "ali,Şükrü";
    // "Ali" passes beside "ali": the match is case-sensitive.
    QTest::newRow("names differ in case")
        << OneUser << QStringList{"add", "name=Ali", "password=x", "save"} << browsing
        << QStringList{} << "ali,Ali"
        << "ali,Ali";
    // 60 characters are typed; 50 are listed and committed.
    QTest::newRow("name as long as its column")
        << OneUser << QStringList{"add", "name=" + QString(60, 'k'), "password=x", "save"}
        << browsing << QStringList{} << "ali," + QString(50, 'k') << "ali," + QString(50, 'k');
    QTest::newRow("Cancel") << OneUser << QStringList{"add", "name=can", "cancel"} << browsing
                            << QStringList{} << "ali"
                            << "ali";
    // The first pending row, left empty, blocks the Save of the second, so both stay listed and
    // neither is committed.
    QTest::newRow("Add twice, the first left empty")
        << OneUser << QStringList{"add", "add", "name=can", "password=x", "save"} << editing
        << QStringList{empty} << "ali,,can"
        << "ali";
    QTest::newRow("Kapat") << OneUser << QStringList{"close"} << "closed" << QStringList{} << "ali"
                           << "ali";
    // Without any account Kapat is refused with a warning and the window stays browsing; the
    // window-system close below behaves the same.
    QTest::newRow("Kapat without an account") << "" << QStringList{"close"} << browsing
                                              << QStringList{title + "|Kullanıcı ekleyiniz"} << ""
                                              << "";
    QTest::newRow("window system close without an account")
        << "" << QStringList{"wmclose"} << browsing << QStringList{title + "|Kullanıcı ekleyiniz"}
        << ""
        << "";
    QTest::newRow("no closing while adding")
        << OneUser << QStringList{"add", "wmclose"} << editing << QStringList{} << "ali,"
        << "ali";
}

void TestKullanici::states()
{
    QFETCH(QString, rows);
    QFETCH(QStringList, commands);
    Fixture f(rows);
    // Built without settings, unlike the company window.
    TFrm_Kullanici w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    steps(w, f).run(commands);
    QTEST(steps(w, f).state(), "state");
    QTEST(f.messages(), "messages");
    // Every scripted yes or no must have been taken by a question.
    QCOMPARE(f.dialogs.unanswered, 0);
    // "listed" is compared only while the window is open, so for the closing rows it goes
    // unchecked.
    if (w.isVisible()) {
        QStringList listed;
        ds::DataSet &d = *w.dataSet();
        for (int row = 0; row < d.recordCount(); ++row)
            listed << d.displayText(row, d.fieldIndex("KULLANICI_ADI"));
        QTEST(listed.join(','), "listed");
    }
    QTEST(names(f), "committed");
}

void TestKullanici::newAccount()
{
    Fixture f(OneUser);
    ds::DataSet &signIn = f.module.Tbl_Kullanicilar;
    // Opened before the window, so the check below shows that an already open sign-in dataset
    // finds the new account.
    signIn.open();
    TFrm_Kullanici w;
    w.show();
    steps(w, f).run({"add", "name=can", "password=gizli", "save"});

    // YONETICI is "False" and the other flags are left empty.
    QCOMPARE(f.committed("select sifre || '/' || yonetici || '/' || coalesce(ekle, '-') || "
                         "coalesce(sil, '-') || coalesce(degistir, '-') || coalesce(incele, '-') "
                         "from kullanici where kullanici_adi = 'can'")
                 .toString(),
             QString("gizli/False/----"));
    // The list stays on the saved account; the sign-in sees it at once.
    QCOMPARE(w.dataSet()->fieldText("KULLANICI_ADI"), QString("can"));
    QVERIFY(signIn.locate("KULLANICI_ADI", "can"));
    QCOMPARE(signIn.fieldText("SIFRE"), QString("gizli"));
    // The list never writes a password out.
    const ExportTable t = w.cxGrid1->exportTable();
    // The first caption is empty; the password column keeps its caption.
    QCOMPARE(t.captions, QStringList({"", "Kullanıcı Adı", "Şifre"}));
    // Row 0 is 'ali', row 1 the new account.
    QCOMPARE(t.rows[1][1].toString(), QString("can"));
    // The password cell is null in the export although the catalogue holds "gizli".
    QVERIFY(t.rows[1][2].isNull());
}

void TestKullanici::deletionEndsWithTheTransaction()
{
    // A deletion is undone by the next Cancel, and permanent after the
    // next Save.
    Fixture f(TwoUsers);
    TFrm_Kullanici w;
    w.show();
    // The delete is not committed yet; Change then Cancel brings both rows back into the list.
    steps(w, f).run({"yes", "delete", "change", "cancel"});
    QCOMPARE(w.dataSet()->recordCount(), 2);
    QCOMPARE(names(f), QString("ali,veli"));
    // The same steps ending in Save commit the delete.
    steps(w, f).run({"yes", "delete", "change", "save"});
    QCOMPARE(names(f), QString("veli"));
    QCOMPARE(w.dataSet()->recordCount(), 1);
}

void TestKullanici::nameKeepsTheCaseTyped()
{
    // The main window's capitals stop at the user name: the sign-in matches
    // it exactly as typed there.
    Fixture f(OneUser);
    keyboard::CapitalLetters capitals;
    // The filter is declared before w, so it outlasts the window and is removed from qApp when
    // destroyed.
    qApp->installEventFilter(&capitals);
    TFrm_Kullanici w;
    w.show();
    steps(w, f).run({"add", "name=can", "password=gizli", "save"});
    // "can" stays lower case with the filter active.
    QCOMPARE(names(f), QString("ali,can"));
}

QTEST_MAIN(TestKullanici)
#include "tst_kullanici.moc"
