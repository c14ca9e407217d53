// The company definitions window: its states, what a Save makes (a new
// database per new company, never over another file, nothing left behind
// when it fails) and the checks of the company code.

#include "adminfixture.h"
#include "data/companyfile.h"
#include "fb/statement.h"
#include "protocol/keyboard.h"
#include "ui/admin/firma.h"
#include "widgets/dbpropertylist.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace admin_testing;

// Each private slot runs as a QTest case; a slot ending in _data supplies the rows that its
// namesake reads with QFETCH and compares with QTEST.
class TestFirma : public QObject
{
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void newCompanyGetsItsDatabase();
    void codeKeepsTheCaseTyped();
    void saveThatFailsLeavesNothing_data();
    void saveThatFailsLeavesNothing();
};

namespace {

// Most cases start from this one catalogue row, code '01' with database name FIRMA01; the
// generator is set to the highest id present, and states() tells companies saved during a test
// apart from it by id > 1.
const QString OneCompany = "insert into firma_tanim (id, firma_kodu, unvani, data_yol) "
                           "values (1, '01', 'Bir', 'FIRMA01');"
                           "set generator gen_firma_tanim_id to 1;";
// A fixed clock handed to the window through w.now, so database names are predictable:
// newCompanyGetsItsDatabase expects "2010_14_05_09" from it.
const QDateTime Moment(QDate(2010, 12, 31), QTime(14, 5, 9));

// The window's commands; "code=..." types a company code. The state shows
// the property list, "Firma Ekle", "Firma Değiştir", "Kaydet", "İptal" and
// "Kapat".
Steps steps(TFrm_Firma_Tanimlari &w, Fixture &f)
{
    // Steps only holds pointers to the window and the scripted dialogs, so the tests build it
    // again at each use; "code" types into row 0 of the property list, and the last list gives the
    // six widgets, in this order, whose digits make up the state string.
    return {&w,
            &f.dialogs,
            {{"add", w.cxButton1},
             {"change", w.cxButton2},
             {"save", w.cxButton5},
             {"cancel", w.cxButton6},
             {"close", w.cxButton4}},
            {{"code", 0}},
            {w.cxDBVerticalGrid1, w.cxButton1, w.cxButton2, w.cxButton5, w.cxButton6, w.cxButton4}};
}

QString committedCodes(const Fixture &f)
{
    // Reads only what is committed, so rows still pending in the window are absent; a null code
    // shows as '-', the inner order by id fixes the order (e.g. "01,02"), and with no rows list()
    // yields null, which reads as "".
    return f
        .committed("select list(coalesce(firma_kodu, '-'), ',') from "
                   "(select firma_kodu from firma_tanim order by id)")
        .toString();
}

} // namespace

void TestFirma::states_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("codes"); // committed, in order
    QTest::addColumn<int>("databases"); // made in the data folder

    // One digit per widget in steps' order: browsing has the list, Save and Cancel at 0 and Add,
    // Change and Kapat at 1; editing sets the list, Save and Cancel to 1 and Kapat to 0.
    const QString browsing = "L:011001", editing = "E:111110";
    // f.messages() joins caption and text with '|'; the same refusal covers a missing and an
    // all-blank code.
    const QString empty = "Bilgi|Firma kodu boş bırakılamaz. Lütfen firma kodu giriniz.";
    QTest::newRow("opening") << OneCompany << QStringList{} << browsing << QStringList{} << "01"
                             << 0;
    QTest::newRow("Add") << OneCompany << QStringList{"add"} << editing << QStringList{} << "01"
                         << 0;
    QTest::newRow("Change") << OneCompany << QStringList{"change"} << editing << QStringList{}
                            << "01" << 0;
    QTest::newRow("Change, empty list")
        << "" << QStringList{"change"} << browsing
        << QStringList{"Bilgi|Değiştirilecek firma kaydı bulunamadı !"} << "" << 0;
    QTest::newRow("Save, no code")
        << OneCompany << QStringList{"add", "save"} << editing << QStringList{empty} << "01" << 0;
    QTest::newRow("Save, blank code") << OneCompany << QStringList{"add", "code=   ", "save"}
                                      << editing << QStringList{empty} << "01" << 0;
    QTest::newRow("Save, code of another company")
        << OneCompany << QStringList{"add", "code=01", "save"} << editing
        << QStringList{"Bilgi|\"01\" kodlu başka bir firma var. Girişte aynı kodlu firmalardan "
                       "yalnız ilki açılabilir; lütfen başka bir firma kodu giriniz."}
        << "01" << 0;
    // The first Save is refused for the empty code, but the row stays pending, so typing a code
    // and saving again commits 01,02 and makes one database while the earlier message stays in the
    // list.
    QTest::newRow("Save, then it passes")
        << OneCompany << QStringList{"add", "save", "code=02", "save"} << browsing
        << QStringList{empty} << "01,02" << 1;
    QTest::newRow("Save a new company") << OneCompany << QStringList{"add", "code=02", "save"}
                                        << browsing << QStringList{} << "01,02" << 1;
    QTest::newRow("Save a changed code") << OneCompany << QStringList{"change", "code=09", "save"}
                                         << browsing << QStringList{} << "09" << 0;
    QTest::newRow("Cancel a new company") << OneCompany << QStringList{"add", "code=02", "cancel"}
                                          << browsing << QStringList{} << "01" << 0;
    QTest::newRow("Cancel a failed Save") << OneCompany << QStringList{"add", "save", "cancel"}
                                          << browsing << QStringList{empty} << "01" << 0;
    // Every company added before a Save gets its database, also when Change
    // was pressed in between.
    QTest::newRow("Add twice") << OneCompany
                               << QStringList{"add", "code=02", "add", "code=03", "save"}
                               << browsing << QStringList{} << "01,02,03" << 2;
    // Pressing Change while a new row is pending does not drop it: the following Save still
    // commits it together with its database.
    QTest::newRow("Change while adding")
        << OneCompany << QStringList{"add", "code=02", "change", "save"} << browsing
        << QStringList{} << "01,02" << 1;
    // One pending row without a code refuses the whole Save, so company 03 is not committed either
    // and no database is made.
    QTest::newRow("Add twice, the first without code")
        << OneCompany << QStringList{"add", "add", "code=03", "save"} << editing
        << QStringList{empty} << "01" << 0;
    // The duplicate check also compares pending rows with each other, not only with the catalogue.
    QTest::newRow("Add twice, same code")
        << OneCompany << QStringList{"add", "code=02", "add", "code=02", "save"} << editing
        << QStringList{"Bilgi|\"02\" kodlu başka bir firma var. Girişte aynı kodlu firmalardan "
                       "yalnız ilki açılabilir; lütfen başka bir firma kodu giriniz."}
        << "01" << 0;
    QTest::newRow("Kapat") << OneCompany << QStringList{"close"} << "closed" << QStringList{}
                           << "01" << 0;
    QTest::newRow("closed by the window system")
        << OneCompany << QStringList{"wmclose"} << "closed" << QStringList{} << "01" << 0;
    // A close request from the window system is refused while a row is being added; the state
    // stays editing and no message appears.
    QTest::newRow("no closing while adding")
        << OneCompany << QStringList{"add", "wmclose"} << editing << QStringList{} << "01" << 0;
    // Escape leaves the window open and still browsing.
    QTest::newRow("Escape does not close")
        << OneCompany << QStringList{"escape"} << browsing << QStringList{} << "01" << 0;
}

void TestFirma::states()
{
    QFETCH(QString, rows);
    QFETCH(QStringList, commands);
    // rows is the fixture's starting script; with "" the company table has no rows, as the
    // empty-list case expects.
    Fixture f(rows);
    TFrm_Firma_Tanimlari w(nullptr, f.settings);
    w.now = [] { return Moment; };
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Checking the folder first makes sure the database counts below refer to f.data, the folder
    // given in f.settings.
    QCOMPARE(w.dataFolder(), f.data);

    steps(w, f).run(commands);
    QTEST(steps(w, f).state(), "state");
    QTEST(f.messages(), "messages");
    QTEST(committedCodes(f), "codes");
    // The expected count is 0 wherever nothing was saved, so OneCompany's FIRMA01 does not count
    // among f.databases().
    QTEST(int(f.databases().size()), "databases");
    // Every company saved here names a database that opens.
    const QStringList names =
        f.committed("select list(data_yol, ',') from firma_tanim where id > 1")
            .toString()
            .split(',', Qt::SkipEmptyParts);
    // Each saved row must match one new file: after "01,02" names is ["2010_14_05_09"];
    // SkipEmptyParts turns the "" of no saved rows into an empty list rather than one empty name.
    QCOMPARE(names.size(), f.databases().size());
    for (const QString &name : names)
        data::checkCompanyDatabase(companyDatabasePath(f.data, name));
}

void TestFirma::newCompanyGetsItsDatabase()
{
    Fixture f(OneCompany);
    TFrm_Firma_Tanimlari w(nullptr, f.settings);
    w.now = [] { return Moment; };
    w.show();
    // Both companies are saved within the same fixed second, which forces the second name to take
    // the _2 suffix.
    steps(w, f).run({"add", "code=02", "save", "add", "code=03", "save"});

    // Named after the moment; a second one in the same second gets a free name.
    QCOMPARE(f.committed("select list(data_yol, ',') from (select data_yol from firma_tanim "
                         "order by id)")
                 .toString(),
             QString("FIRMA01,2010_14_05_09,2010_14_05_09_2"));
    // The file names are the stored names with .FDB added.
    QCOMPARE(f.databases(), QStringList({"2010_14_05_09.FDB", "2010_14_05_09_2.FDB"}));
    QCOMPARE(f.messages(), QStringList());
    // The list starts again at its first row and shows the name.
    ds::DataSet &d = *w.dataSet();
    QCOMPARE(d.currentIndex(), 0);
    // Row 1 holds the first company added here; row 0 is FIRMA01.
    QCOMPARE(d.displayText(1, d.fieldIndex("DATA_YOL")), QString("2010_14_05_09"));

    // Changing code and title leaves the database and its name alone.
    const QString file = companyDatabasePath(f.data, "2010_14_05_09");
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    // Selects that same row so Change edits the company whose database was just read.
    d.setCurrentIndex(1);
    steps(w, f).run({"change", "code=22", "save"});
    QCOMPARE(f.committed("select data_yol from firma_tanim where firma_kodu = '22'").toString(),
             QString("2010_14_05_09"));
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    // Saving a change makes no further file.
    QCOMPARE(f.databases().size(), 2);
}

void TestFirma::codeKeepsTheCaseTyped()
{
    // The main window's capitals stop at the company code: the sign-in
    // matches it exactly as typed there.
    Fixture f(OneCompany);
    // Declared before w, the filter outlasts the window; being a QObject, it is removed from qApp
    // when destroyed at the end of the test.
    keyboard::CapitalLetters capitals;
    qApp->installEventFilter(&capitals);
    TFrm_Firma_Tanimlari w(nullptr, f.settings);
    w.show();
    steps(w, f).run({"add", "code=merkez", "save"});
    // "merkez" comes back in lower case although the filter acts on the whole application.
    QCOMPARE(committedCodes(f), QString("01,merkez"));
}

void TestFirma::saveThatFailsLeavesNothing_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("sentence"); // the error box's first line

    // The usual new-company Save; each trouble below makes it fail at a different step.
    const QStringList add = {"add", "code=02", "save"};
    const QString noDatabase = "Yeni firmanın veri tabanı oluşturulamadı; firma kaydedilmedi.";
    QTest::newRow("template missing") << "template" << add << noDatabase;
    QTest::newRow("data folder missing") << "folder" << add << noDatabase;
    // A host-prefixed path is refused like a missing folder, with the same sentence.
    QTest::newRow("data folder on a server") << "server" << add << noDatabase;
    // An empty setting has a sentence of its own.
    QTest::newRow("data folder not set")
        << "unset" << add << "Veri klasörü ayarlanmamış; firma kaydedilmedi.";
    QTest::newRow("disk full") << "disk" << add << noDatabase;
    // The record is refused after its database was made: the file goes again.
    QTest::newRow("catalogue refuses the record")
        << "trigger" << add << "Şirket bilgileri kaydedilemedi.";
    // Here the Save changes an existing row held by another connection, so no database is made at
    // all.
    QTest::newRow("company held by another program")
        << "lock" << QStringList{"change", "code=09", "save"} << "Şirket bilgileri kaydedilemedi.";
}

void TestFirma::saveThatFailsLeavesNothing()
{
    QFETCH(QString, trouble);
    QFETCH(QStringList, commands);
    QFETCH(QString, sentence);
    Fixture f(OneCompany);
    if (trouble == "template")
        QVERIFY(QFile::remove(emptyTemplatePath(f.data)));
    else if (trouble == "folder")
        writeDataFolder(f.settings, f.dir.filePath("yok"));
    else if (trouble == "server")
        writeDataFolder(f.settings, "localhost:/srv/orv");
    else if (trouble == "unset")
        writeDataFolder(f.settings, "");
    else if (trouble == "trigger")
        f.module.IBDatabase.executeScript(
            "create exception E_RED 'reddedildi';\n"
            "set term ^ ;\n"
            "create trigger TR_RED for firma_tanim before update as begin "
            "if (new.data_yol is not null) then exception E_RED; end^\n"
            "set term ; ^\n");
    // Declared in this order so that at the end of the test the transaction is destroyed before
    // the connection it was opened on.
    std::unique_ptr<fb::Connection> other;
    std::unique_ptr<fb::Transaction> holding;
    // A second connection updates company 1 and keeps its transaction open, so the window's later
    // change of that row meets a row already held.
    if (trouble == "lock") {
        other = std::make_unique<fb::Connection>();
        fb::ConnectOptions o;
        o.database = f.catalogue;
        other->open(o);
        holding = std::make_unique<fb::Transaction>(other.get());
        fb::Statement(*other, *holding, "update firma_tanim set unvani = 'Başka' where id = 1")
            .execute();
    }

    // Made after the trouble is in place, so the window starts with the broken settings, missing
    // template or held row.
    TFrm_Firma_Tanimlari w(nullptr, f.settings);
    w.now = [] { return Moment; };
    w.show();
    // Zero-filled, and filled only for "disk"; only that case restores from it.
    rlimit old{};
    if (trouble == "disk") {
        // Ignoring SIGXFSZ makes a write beyond the size limit fail with an error instead of
        // ending the test process.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // 64 KiB caps each file the process writes during the Save; set after show() so the window
        // opens unaffected, and undone right after the commands so the checks and the fixture can
        // write again.
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    steps(w, f).run(commands);
    if (trouble == "disk")
        setrlimit(RLIMIT_FSIZE, &old);

    // Exactly one box, an error, whose first line is the case's sentence and whose following lines
    // carry the system's or engine's message.
    const auto errors = f.dialogs.callsOf(ScriptedDialogs::Kind::Message);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].icon, Dialogs::Icon::Error);
    QCOMPARE(errors[0].text.section('\n', 0, 0), sentence);
    QVERIFY2(errors[0].text.contains('\n'), "the system's or the engine's text below");
    // The window stays editing, with nothing committed and no file left in the data folder.
    QCOMPARE(steps(w, f).state(), QString("E:111110"));
    QCOMPARE(f.databases(), QStringList());
    QCOMPARE(committedCodes(f), QString("01"));

    // Cancel leaves the catalogue as it was.
    holding.reset();
    steps(w, f).run({"cancel"});
    // Cancel returns to browsing and still commits nothing and leaves no file.
    QCOMPARE(steps(w, f).state(), QString("L:011001"));
    QCOMPARE(committedCodes(f), QString("01"));
    QCOMPARE(f.databases(), QStringList());
}

QTEST_MAIN(TestFirma)
#include "tst_firma.moc"
