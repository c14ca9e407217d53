// The vehicle register, its column chooser, the job types and the job cards,
// driven through their controls in the main window against a real embedded
// company database (with the trigger that works out a card's distance).

#include "data/datamodul.h"
#include "data/schema.h"
#include "data/testing/emptydatabases.h"
#include "fb/statement.h"
#include "fb/testing/tempdatabase.h"
#include "ui/main/anaform.h"
#include "ui/vehicles/aractab.h"
#include "ui/vehicles/iskartitab.h"
#include "ui/vehicles/istipi.h"
#include "ui/vehicles/kolonayarla.h"
#include "widgets/datagrid.h"
#include "widgets/dbedits.h"
#include "widgets/testing/scripteddialogs.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using Answer = Dialogs::Answer;
using State = ds::DataSet::State;

namespace {

// Three vehicles with the generator left at 3, so the next vehicle saved gets id 4. Two job types.
// One job card read out at 1000 and back in at 1150, which the tests expect as a distance of 150;
// its generator stays at 1, so a new card gets id 2. Vehicle 2's plate has no "3", which the
// filter test relies on.
const char *fleet = R"(
    insert into arac (id, plaka, marka, yil, kbelgesi) values (1, '34 ABC 12', 'FORD', 2015, 'True');
    insert into arac (id, plaka, marka, yil) values (2, '06 ŞİŞ 06', 'FİAT', 2019);
    insert into arac (id, plaka, marka) values (3, '35 XY 100', 'OPEL');
    set generator gen_arac_id to 3;
    insert into is_tipi (id, is_tipi_tanim) values (1, 'SEFER');
    insert into is_tipi (id, is_tipi_tanim) values (2, 'SERVİS');
    set generator gen_is_tipi_id to 2;
    insert into arac_hareket (id, islem_tarihi, plaka, cikis_km, giris_km, is_tipi)
        values (1, '2024-05-02', '34 ABC 12', 1000, 1150, 'SEFER');
    set generator gen_arac_hareket_id to 1;
)";

// One main window on a fresh copy of the company database inside a temporary directory, with
// scripted answers for every message box and question.
struct Window
{
    QTemporaryDir dir;
    // Initialised from dir, so it works only because dir is declared first and is built before
    // this line runs.
    QString path = dir.filePath("FIRMA01.FDB");
    std::unique_ptr<TFrm_DataModule> module;
    std::unique_ptr<TFRMANAFORM> main;
    ScriptedDialogs dialogs;

    // rows is a SQL script run after connecting; an empty script runs nothing. layout is written
    // as the column file only when it is non-null, so QString() means "no file" while an empty
    // string still writes an empty file.
    explicit Window(const QString &rows = {}, const QString &layout = {})
    {
        data::testing::copyCompanyDatabase(path);
        module = std::make_unique<TFrm_DataModule>();
        module->connectCompany(path);
        if (!rows.isEmpty())
            module->Database.executeScript(rows);
        if (!layout.isNull()) {
            QFile f(dir.filePath("AracListe"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(layout.toUtf8());
        }
        // The fixture data and any layout file must exist before the window opens, because open()
        // builds the main window at that point.
        open();
    }
    // Can run again after main.reset(), which is how the layout test simulates a second start on
    // the same database and layout file.
    void open()
    {
        main = std::make_unique<TFRMANAFORM>();
        // The layout file is set before the window is shown.
        main->setLayoutFile(dir.filePath("AracListe"));
        main->showMainWindow();
        QApplication::setActiveWindow(main.get());
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
    }
    // Tears down in the reverse order of building: the main window goes before the data module it
    // reads from.
    ~Window()
    {
        main.reset();
        module.reset();
    }
    TAracTab *arac() { return main->arac; }
    TAracIsKartiTab *kart() { return main->isKarti; }
    void showTab(int i) { main->cxPageControl1->setCurrentIndex(i); }
    template <class T = QWidget> T *find(const char *name) { return main->findChild<T *>(name); }
    ds::DataSet &vehicles() { return module->Tbl_Arac; }
    ds::DataSet &cards() { return module->Tbl_Arac_Hareket; }
    QVariant committed(const QString &sql) { return fb::testing::committedValue(path, sql); }
    // Only the text of each recorded dialog, in call order; callers clear dialogs.calls to begin a
    // fresh count.
    QStringList messages() const
    {
        QStringList out;
        for (const auto &c : dialogs.calls)
            out << c.text;
        return out;
    }
};

// Each character goes out as the text of a key press with no key code, so letters such as Ş or İ
// arrive exactly as written, whatever the keyboard.
void type(QWidget *w, const QString &text)
{
    w->setFocus();
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Types into an editor and leaves it with Enter (which accepts the change).
void enter(QWidget *w, const QString &text)
{
    w->setFocus();
    // Selects all of the editor's current text first, so the typed text replaces it instead of
    // being added to it.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    type(w, text);
    QTest::keyClick(w, Qt::Key_Return);
}

// Runs f on the modal window that the next call opens.
void onModal(std::function<void(QWidget *)> f)
{
    // The zero timer fires only once an event loop runs, which is the modal window's own loop. So
    // call this before the click that opens the window; the check and f then run while that window
    // is active.
    QTimer::singleShot(0, [f] {
        QWidget *w = QApplication::activeModalWidget();
        QVERIFY(w);
        f(w);
    });
}

} // namespace

class TestVehicles : public QObject
{
    Q_OBJECT

private slots:
    void buttonStates_data();
    void buttonStates();
    void vehicleListColumns();
    void editorsInTabOrder_data();
    void editorsInTabOrder();
    void vehicleAddedAndSaved();
    void numberFieldsRefuseText_data();
    void numberFieldsRefuseText();
    void vehicleFilterNarrowsThePlateChoice();
    void deletingAVehicleKeepsItsJobCards();
    void jobCardsAreReadWhenTheirTabIsShown();
    void newJobCardGetsTodayAndNow();
    void odometerRefresh_data();
    void odometerRefresh();
    void odometerRefreshMeetsAnotherUsersLock();
    void jobTypesHaveTheirOwnTransaction_data();
    void jobTypesHaveTheirOwnTransaction();
    void jobTypeDeleteGuardAndRename();
    void columnChooserShowsAndHides();
    void layoutRoundTripAndBadFiles_data();
    void layoutRoundTripAndBadFiles();
};

// The state tables of both tabs: the enabled flags of Add, Edit, Delete,
// Save, Cancel and the panel after a few commands.
void TestVehicles::buttonStates_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("states");
    // Each row's states string has six flags, in this order: Add, Edit, Delete, Save, Cancel, then
    // whether the edit panel is enabled. For example, "100111" after Add means only Add, Save and
    // Cancel are enabled, and so is the panel.
    for (int tab : {1, 2}) {
        const QByteArray t = tab == 1 ? "vehicles: " : "job cards: ";
        QTest::newRow(t + "start, empty") << tab << false << ""
                                          << "100000";
        QTest::newRow(t + "start, with rows") << tab << true << ""
                                              << "111000";
        QTest::newRow(t + "add") << tab << true << "add"
                                 << "100111";
        QTest::newRow(t + "edit") << tab << true << "edit"
                                  << "010111";
        QTest::newRow(t + "add, save") << tab << true << "add save"
                                       << "111000";
        QTest::newRow(t + "edit, cancel") << tab << true << "edit cancel"
                                          << "111000";
        QTest::newRow(t + "empty: add, cancel") << tab << false << "add cancel"
                                                << "111000";
        // "only" trims the data down to vehicle 1 and card 1, so the delete that follows leaves
        // the table empty and the flags go back to the empty-start "100000".
        QTest::newRow(t + "delete the only row") << tab << true << "only delete"
                                                 << "100000";
    }
}

void TestVehicles::buttonStates()
{
    QFETCH(int, tab);
    QFETCH(bool, rows);
    QFETCH(QString, steps);
    QFETCH(QString, states);
    Window w(rows ? fleet : "");
    w.showTab(tab);
    // Both tabs are driven through the shared RegisterTab interface, so a single table covers
    // both.
    protocol::RegisterTab *t = tab == 1 ? static_cast<protocol::RegisterTab *>(w.arac())
                                        : static_cast<protocol::RegisterTab *>(w.kart());
    for (const QString &step : steps.split(' ', Qt::SkipEmptyParts)) {
        // Deletes the other rows directly in the database, then refreshes the tab's data set so it
        // sees just one row.
        if (step == "only") {
            w.module->Database.executeImmediate("delete from arac where id > 1");
            w.module->Database.executeImmediate("delete from arac_hareket where id > 1");
            t->dataSet()->fullRefresh();
        } else if (step == "delete") {
            // The delete button asks for confirmation, so the Yes answer has to be queued before
            // the click.
            w.dialogs.answers << Answer::Yes;
        }
        // The button role is the step's position in this list, matching the RegisterTab role
        // numbers. "only" is not in the list, gives -1 and clicks nothing.
        const int role = QStringList{"add", "edit", "delete", "save", "cancel"}.indexOf(step);
        if (role >= 0)
            t->button(role)->click();
    }
    QString s;
    for (int role = 0; role < 5; ++role)
        s += t->button(role)->isEnabled() ? '1' : '0';
    s += t->panel()->isEnabled() ? '1' : '0';
    QCOMPARE(s, states);
    // On the job-card tab, edit mode must agree with the last three flags (Save, Cancel and the
    // panel) all being enabled.
    if (tab == 2)
        QCOMPARE(w.kart()->isEditMode(), s.endsWith("111"));
}

void TestVehicles::vehicleListColumns()
{
    Window w(fleet);
    DataGrid *g = w.arac()->cxGrid2;
    // The given widths, widened only as far as the font needs for a whole caption.
    const QList<QPair<QString, int>> given = {{"Araç Plaka", 120},
                                              {"Marka", 136},
                                              {"Model", 105},
                                              {"Model Yıl", 75},
                                              {"Araç Tipi", 100},
                                              {"Araç Grubu", 120},
                                              {"Ruhsat Seri No", 85},
                                              {"Sigorta Bitiş", 75},
                                              {"Kasko Bitiş", 75},
                                              {"Periyodik Bakım", 85},
                                              {"Muayene", 75},
                                              {"Takograf", 75},
                                              {"Önceki Bakım KM", 95},
                                              {"Bakım Peryodu KM", 100},
                                              {"Koltuk Sigortası", 85},
                                              {"Kurum Adı", 150},
                                              {"Birim Adı", 150},
                                              {"K Belgesi Var", 66},
                                              {"HGS", 150},
                                              {"Notlar", 150}};
    // The header font decides how wide a caption needs to be to show in full.
    const QFontMetrics metrics(g->view()->horizontalHeader()->font());
    QList<QPair<QString, int>> shown;
    // Walks the columns in their on-screen order and skips the hidden ones, so the list can be
    // compared one by one with the expected captions.
    for (int c : g->visualOrder())
        if (g->isColumnVisible(c))
            shown.append(
                qMakePair(g->column(c).caption, g->view()->horizontalHeader()->sectionSize(c)));
    QCOMPARE(shown.size(), given.size());
    for (qsizetype i = 0; i < given.size(); ++i) {
        const int whole = metrics.horizontalAdvance(given[i].first);
        QCOMPARE(shown[i].first, given[i].first);
        // Each width must be at least the larger of the given width and the caption's full text
        // width, with at most 24 pixels of slack above the text. If "Ruhsat Seri No" needed 110
        // pixels, any width from 110 to 134 would pass, where the given width alone would have
        // allowed 85.
        QVERIFY2(shown[i].second >= qMax(given[i].second, whole) &&
                     shown[i].second <= qMax(given[i].second, whole + 24),
                 qPrintable(given[i].first + ": " + QString::number(shown[i].second)));
    }
    // Footer 1 holds the row count of the three fleet vehicles.
    QCOMPARE(g->footerText(1), QString(" 3"));
    // The model year as text, left-aligned.
    const int yil = g->columnIndex("cxGridDBBandedTableView2YIL");
    QVERIFY(g->column(yil).alignment & Qt::AlignLeft);
    w.vehicles().first();
    // The year is shown as plain digits, without a thousands separator.
    QCOMPARE(w.vehicles().displayText(0, w.vehicles().fieldIndex("YIL")), QString("2015"));
    // The K certificate shows as a check box with its stored texts.
    auto *k = w.find<DbCheckBox>("cxDBCheckBox1");
    // Vehicle 1 stores 'True', so its box is checked. Vehicle 2 has no stored value and is
    // expected to show as partially checked.
    QCOMPARE(k->checkState(), Qt::Checked);
    w.vehicles().setCurrentIndex(1);
    QCOMPARE(k->checkState(), Qt::PartiallyChecked);
}

void TestVehicles::editorsInTabOrder_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("vehicles") << 1
                              << QStringList{"cxDBTextEdit3",  "cxDBTextEdit6",  "cxDBTextEdit7",
                                             "cxDBTextEdit8",  "cxDBTextEdit9",  "cxDBTextEdit10",
                                             "cxDBTextEdit11", "cxDBDateEdit7",  "cxDBDateEdit9",
                                             "cxDBDateEdit10", "cxDBDateEdit11", "cxDBDateEdit12",
                                             "cxDBTextEdit12", "cxDBTextEdit13", "cxDBDateEdit13",
                                             "cxDBTextEdit17", "cxDBTextEdit18", "cxDBCheckBox1",
                                             "cxDBTextEdit19", "cxDBMemo2"};
    // The buttons and the display-only distance are left out.
    QTest::newRow("job cards") << 2 << QStringList{"cxDBDateEdit8",  "cxDBLookupComboBox1",
                                                   "cxDBTextEdit14", "cxDBDateEdit14",
                                                   "cxDBTimeEdit1",  "cxDBTextEdit15",
                                                   "cxDBDateEdit15", "cxDBTimeEdit2",
                                                   "cxDBTextEdit16", "cxDBLookupComboBox2",
                                                   "cxDBTextEdit21"};
}

void TestVehicles::editorsInTabOrder()
{
    QFETCH(int, tab);
    QFETCH(QStringList, order);
    Window w(fleet);
    w.showTab(tab);
    protocol::RegisterTab *t = tab == 1 ? static_cast<protocol::RegisterTab *>(w.arac())
                                        : static_cast<protocol::RegisterTab *>(w.kart());
    t->button(protocol::RegisterTab::Edit)->click();
    // Clicking Edit must put focus on the first editor; from there Tab is pressed once for each
    // remaining expected name.
    QStringList seen{QApplication::focusWidget()->objectName()};
    while (seen.size() < order.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, order);
}

void TestVehicles::vehicleAddedAndSaved()
{
    Window w(fleet);
    w.showTab(1);
    w.arac()->cxButton9->click();
    // Add puts focus on the plate editor straight away.
    QCOMPARE(QApplication::focusWidget(), w.arac()->cxDBTextEdit3);
    // Typed in lower case; the saved plate is checked as upper case below.
    type(w.arac()->cxDBTextEdit3, "16 bb 16");
    type(w.find("cxDBTextEdit8"), "2020");
    w.find<DbCheckBox>("cxDBCheckBox1")->click();
    // Tab is text in the notes.
    auto *notes = w.find<DbMemo>("cxDBMemo2");
    type(notes, "a");
    // In the memo, Tab inserts a tab character and keeps focus instead of moving to the next
    // editor.
    QTest::keyClick(notes, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), notes);
    w.arac()->cxButton12->click();
    QCOMPARE(w.messages(), QStringList{"Bilgiler Kayıt Edildi."});
    // The SQL replaces the tab character with "TAB" so it can be compared. The note typed as "a"
    // comes back as "A", just like the plate.
    QCOMPARE(w.committed("select plaka || '/' || yil || '/' || kbelgesi || '/' || "
                         "replace(notlar, ascii_char(9), 'TAB') from arac where id = 4")
                 .toString(),
             QString("16 BB 16/2020/True/ATAB"));
    // The new vehicle got id 4 from the generator that the fixture left at 3.
    QCOMPARE(w.vehicles().keyValue().toInt(), 4);
    // The Delete key clears the whole note.
    w.arac()->cxButton10->click();
    // In the memo, the Delete key sets the field to null, not to an empty text.
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_Delete);
    QVERIFY(w.vehicles().fieldValue("NOTLAR").isNull());
}

void TestVehicles::numberFieldsRefuseText_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("editor");
    QTest::newRow("Model Yıl") << 1 << "cxDBTextEdit8";
    QTest::newRow("Önceki Bakım KM") << 1 << "cxDBTextEdit12";
    QTest::newRow("Bakım Peryodu KM") << 1 << "cxDBTextEdit13";
    QTest::newRow("Çıkış KM") << 2 << "cxDBTextEdit15";
    QTest::newRow("Giriş KM") << 2 << "cxDBTextEdit16";
}

void TestVehicles::numberFieldsRefuseText()
{
    QFETCH(int, tab);
    QFETCH(QString, editor);
    Window w(fleet);
    w.showTab(tab);
    protocol::RegisterTab *t = tab == 1 ? static_cast<protocol::RegisterTab *>(w.arac())
                                        : static_cast<protocol::RegisterTab *>(w.kart());
    t->button(protocol::RegisterTab::Edit)->click();
    // "12a" is typed into a numeric field and accepted with Enter.
    enter(w.find(qPrintable(editor)), "12a");
    QCOMPARE(w.dialogs.calls.size(), 1);
    // Exactly one message appears, and it quotes the rejected text, upper-cased as "12A".
    QVERIFY2(w.messages()[0].contains("12A"), qPrintable(w.messages()[0]));
    // Still editing; Save is refused with the same message and saves nothing.
    QVERIFY(t->button(protocol::RegisterTab::Save)->isEnabled());
    QCOMPARE(t->dataSet()->state(), State::Edit);
    // Save is still enabled but must neither show the saved message nor leave editing.
    t->button(protocol::RegisterTab::Save)->click();
    QVERIFY(!w.messages().contains("Bilgiler Kayıt Edildi."));
    QCOMPARE(t->dataSet()->state(), State::Edit);
}

void TestVehicles::vehicleFilterNarrowsThePlateChoice()
{
    Window w(fleet);
    // A filter of "3" on the plate column keeps "34 ABC 12" and "35 XY 100" and hides "06 ŞİŞ 06".
    w.arac()->cxGrid2->setFilterText(
        w.arac()->cxGrid2->columnIndex("cxGridDBBandedTableView2PLAKA"), "3");
    QCOMPARE(w.vehicles().recordCount(), 2);
    w.showTab(2);
    auto *plaka = w.find<DbLookupCombo>("cxDBLookupComboBox1");
    // The plate choice on the job-card tab lists only the vehicles that pass the vehicle list's
    // filter.
    QCOMPARE(plaka->items(), QStringList({"34 ABC 12", "35 XY 100"}));
    w.kart()->cxButton16->click();
    enter(plaka, "06 ŞİŞ 06"); // hidden by the filter: refused
    QVERIFY(!w.messages().isEmpty());
    QVERIFY(w.cards().fieldValue("PLAKA").isNull());
    w.dialogs.calls.clear();
    // Lower-case input matches the listed plate, is stored in its listed form and raises no
    // message.
    enter(plaka, "35 xy 100");
    QCOMPARE(w.cards().fieldValue("PLAKA").toString(), QString("35 XY 100"));
    QVERIFY(w.dialogs.calls.isEmpty());
}

void TestVehicles::deletingAVehicleKeepsItsJobCards()
{
    Window w(fleet);
    w.vehicles().first();
    // Yes is queued for the delete confirmation that cxButton11 triggers.
    w.dialogs.answers << Answer::Yes;
    w.arac()->cxButton11->click();
    QCOMPARE(w.committed("select count(*) from arac").toInt(), 2);
    // The card keeps the deleted vehicle's plate text; nothing cascades from arac to arac_hareket.
    QCOMPARE(w.committed("select plaka from arac_hareket where id = 1").toString(),
             QString("34 ABC 12"));
}

void TestVehicles::jobCardsAreReadWhenTheirTabIsShown()
{
    Window w(fleet);
    QVERIFY(w.vehicles().isOpen());
    QVERIFY(w.module->Tbl_IsTipi.isOpen());
    // Job cards are not opened with the main window, only when the job-card tab is first shown.
    QVERIFY(!w.cards().isOpen());
    w.showTab(2);
    QVERIFY(w.cards().isOpen());
    QCOMPARE(w.kart()->cxGrid12->footerText(0), QString(" 1"));
    // Footer 9 sums the distance: the single card's 1150 − 1000 = 150. The in-reading below is
    // shown with a group separator as "1.150".
    QCOMPARE(w.kart()->cxGrid12->footerText(9), QString("150"));
    QCOMPARE(w.kart()->cxDBTextEdit16->text(), QString("1.150"));
}

void TestVehicles::newJobCardGetsTodayAndNow()
{
    Window w(fleet);
    w.showTab(2);
    const QDate today = QDate::currentDate();
    // One second earlier than now, so a time captured within the same second still passes the >=
    // check below.
    const QTime before = QTime::currentTime().addSecs(-1);
    w.kart()->cxButton16->click();
    QCOMPARE(QApplication::focusWidget(), w.kart()->cxDBDateEdit8);
    ds::DataSet &c = w.cards();
    QCOMPARE(c.state(), State::Insert);
    for (const char *f : {"ISLEM_TARIHI", "CIKIS_TARIHI", "GIRIS_TARIHI"})
        QCOMPARE(c.fieldValue(f).toDate(), today);
    const QTime out = c.fieldValue("CIKIS_SAAT").toTime();
    const QTime back = c.fieldValue("GIRIS_SAAT").toTime();
    // The out time is captured at or after the click, and the return time no earlier than the out
    // time.
    QVERIFY(out >= before && back >= out);
    QVERIFY(c.fieldValue("PLAKA").isNull() && c.fieldValue("CIKIS_KM").isNull());
    // Saved without touching a reading: written once, no distance.
    w.kart()->cxButton19->click();
    // A save without any reading writes card id 2 once, with a null distance and today's date.
    QCOMPARE(w.committed("select count(*) from arac_hareket where id = 2 and toplam_km is null "
                         "and islem_tarihi = current_date")
                 .toInt(),
             1);
    QVERIFY(!w.kart()->isEditMode());
}

// A changed reading writes the card and reads back the database's distance;
// Save keeps what the refreshes wrote, Cancel leaves no trace of it.
void TestVehicles::odometerRefresh_data()
{
    QTest::addColumn<bool>("newCard");
    QTest::addColumn<bool>("save");
    QTest::newRow("new card, saved") << true << true;
    QTest::newRow("new card, cancelled") << true << false;
    QTest::newRow("changed card, saved") << false << true;
    QTest::newRow("changed card, cancelled") << false << false;
}

void TestVehicles::odometerRefresh()
{
    QFETCH(bool, newCard);
    QFETCH(bool, save);
    Window w(fleet);
    w.showTab(2);
    TAracIsKartiTab *k = w.kart();
    (newCard ? k->cxButton16 : k->cxButton17)->click();
    auto *total = w.find<DbLineEdit>("cxDBTextEdit20");
    // The distance editor is display only.
    QVERIFY(!total->isEnabled());
    enter(k->cxDBTextEdit15, "1100");
    // Entering a reading writes the card at once and reads it back, so the data set is in Browse
    // even though the tab is still editing.
    QCOMPARE(w.cards().state(), State::Browse); // written and read back
    // The changed card gives 1150 − 1100 = 50. A new card has no in-reading yet, so the distance
    // stays empty.
    QCOMPARE(total->text(), newCard ? QString() : QString("50"));
    enter(k->cxDBTextEdit16, "2345");
    // 2345 − 1100 = 1245, shown with a group separator as "1.245".
    QCOMPARE(total->text(), QString("1.245"));
    QCOMPARE(w.cards().fieldValue("TOPLAM_KM").toInt(), 1245);
    // Written, not committed; the tab is still editing.
    const int id = w.cards().keyValue().toInt();
    // The write is not committed yet: a committed query finds no row with 1245.
    QCOMPARE(w.committed(QString("select count(*) from arac_hareket where id = %1 and "
                                 "toplam_km = 1245")
                             .arg(id))
                 .toInt(),
             0);
    QVERIFY(k->cxButton19->isEnabled() && k->isEditMode());
    // Typing again puts the card back into editing.
    type(w.find("cxDBTextEdit14"), "ali");
    QCOMPARE(w.cards().state(), State::Edit);

    (save ? k->cxButton19 : k->cxButton20)->click();
    QVERIFY(!k->isEditMode());
    const QString sql = "select coalesce(sum(toplam_km), 0) || '/' || count(*) from arac_hareket";
    if (save)
        QCOMPARE(w.committed(sql).toString(), newCard ? QString("1395/2") : QString("1245/1"));
    else
        QCOMPARE(w.committed(sql).toString(), QString("150/1"));
    QCOMPARE(w.cards().recordCount(), save && newCard ? 2 : 1);
    if (!save) {
        // After cancelling, card 1 must show its original distance again, not the refreshed value.
        w.cards().locate("ID", 1);
        QCOMPARE(total->text(), QString("150"));
    }
}

// Another user is changing the same card: the refresh is refused with the
// lock message, the card stays pending and the tab editing; once the other
// user is done, Save writes it.
void TestVehicles::odometerRefreshMeetsAnotherUsersLock()
{
    Window w(fleet);
    w.showTab(2);
    TAracIsKartiTab *k = w.kart();
    // Card 1 is put into editing before the second connection takes its row lock.
    k->cxButton17->click();
    fb::Connection other;
    fb::ConnectOptions o;
    o.database = w.path;
    other.open(o);
    auto otherWork = std::make_unique<fb::Transaction>(&other);
    // The update on the other connection stays uncommitted, so card 1 remains locked until the
    // rollback.
    fb::Statement(other, *otherWork, "update arac_hareket set surucu_adi = 'B' where id = 1")
        .execute();
    // Changing the in-reading tries to write the locked row.
    enter(k->cxDBTextEdit16, "1200");
    QCOMPARE(w.dialogs.calls.size(), 1);
    // One message is shown, and it names another user; the card stays pending in Edit.
    QVERIFY2(w.messages()[0].contains("başka bir kullanıcı"), qPrintable(w.messages()[0]));
    QCOMPARE(w.cards().state(), State::Edit);
    QVERIFY(k->isEditMode() && k->cxButton19->isEnabled());
    // Releasing the other transaction lets the pending Save write the row.
    otherWork->rollback();
    k->cxButton19->click();
    QCOMPARE(w.messages().last(), QString("Bilgiler Kayıt Edildi."));
    // 1200 − 1000 = 200, now committed.
    QCOMPARE(w.committed("select toplam_km from arac_hareket where id = 1").toInt(), 200);
}

// The job types are saved or cancelled on their own transaction: never the
// job card pending beneath them, and the card's Cancel never undoes them.
void TestVehicles::jobTypesHaveTheirOwnTransaction_data()
{
    QTest::addColumn<bool>("saveTypes");
    QTest::newRow("job types saved") << true;
    QTest::newRow("job types cancelled") << false;
}

void TestVehicles::jobTypesHaveTheirOwnTransaction()
{
    QFETCH(bool, saveTypes);
    Window w(fleet);
    w.showTab(2);
    TAracIsKartiTab *k = w.kart();
    k->cxButton16->click();
    // The new card's out-reading forces a write that is not committed, so a pending card sits
    // beneath the job-type window.
    enter(k->cxDBTextEdit15, "10"); // the card is written, uncommitted
    // Inside the job-type window: it has the expected title; cxButton3, then the new type name
    // "NAKLİYE", then either cxButton1 or cxButton2.
    onModal([saveTypes](QWidget *win) {
        auto *t = qobject_cast<TFrm_IsTipi *>(win);
        QVERIFY(t);
        QCOMPARE(t->windowTitle(), QString("İş Tipi Tanımları"));
        t->cxButton3->click();
        Frm_DataModule->Tbl_IsTipi.setFieldText("IS_TIPI_TANIM", "NAKLİYE");
        (saveTypes ? t->cxButton1 : t->cxButton2)->click();
    });
    // cxButton21 opens the job-type window modally; the click returns only after that window
    // closes.
    k->cxButton21->click();
    QVERIFY(!QApplication::activeModalWidget());
    // 3 types if they were saved, 2 if they were cancelled.
    QCOMPARE(w.committed("select count(*) from is_tipi").toInt(), saveTypes ? 3 : 2);
    // The committed card count is still the fleet's 1, so saving the types did not commit the
    // pending card.
    QCOMPARE(w.committed("select count(*) from arac_hareket").toInt(), 1); // card still pending
    auto *choice = w.find<DbLookupCombo>("cxDBLookupComboBox2");
    // The job-type choice on the card reflects the saved or cancelled type list.
    QCOMPARE(choice->items().contains("NAKLİYE"), saveTypes);
    // Cancelling the card leaves the job types as that window left them.
    k->cxButton20->click();
    QCOMPARE(w.committed("select count(*) from arac_hareket").toInt(), 1);
    // The card's Cancel leaves the job-type data set with the count that window left it.
    QCOMPARE(w.module->Tbl_IsTipi.recordCount(), saveTypes ? 3 : 2);
}

void TestVehicles::jobTypeDeleteGuardAndRename()
{
    Window w(fleet);
    w.showTab(2);
    w.kart()->cxButton17->click();
    // Renaming a job type that a card uses leaves the card's text alone.
    onModal([&w](QWidget *win) {
        auto *t = qobject_cast<TFrm_IsTipi *>(win);
        // Renames the first job type, "SEFER", which card 1 uses.
        Frm_DataModule->Tbl_IsTipi.first();
        Frm_DataModule->Tbl_IsTipi.setFieldText("IS_TIPI_TANIM", "UZUN SEFER");
        // Delete asks first; No deletes nothing.
        w.dialogs.answers << Answer::No;
        t->cxButton4->click();
        t->cxButton1->click();
    });
    w.kart()->cxButton21->click();
    // Exactly one question was asked, the delete confirmation, with this text and caption.
    const auto q = w.dialogs.callsOf(ScriptedDialogs::Kind::Question);
    QCOMPARE(q.size(), 1);
    QCOMPARE(q[0].text, QString("Seçili kaydı silmek istiyor musunuz?"));
    QCOMPARE(q[0].caption, QString("Dikkat"));
    QCOMPARE(w.committed("select is_tipi_tanim from is_tipi where id = 1").toString(),
             QString("UZUN SEFER"));
    // The card stores the job type as text, so it keeps "SEFER" after the rename.
    QCOMPARE(w.committed("select is_tipi from arac_hareket where id = 1").toString(),
             QString("SEFER"));
    // With no job types, delete says so and does nothing else.
    w.module->Database.executeImmediate("delete from is_tipi");
    w.module->Tbl_IsTipi.fullRefresh();
    w.dialogs.calls.clear();
    onModal([](QWidget *win) {
        auto *t = qobject_cast<TFrm_IsTipi *>(win);
        t->cxButton4->click();
        t->cxButton2->click();
    });
    w.kart()->cxButton21->click();
    // With no rows, delete shows only this warning and asks no question.
    QCOMPARE(w.messages(), QStringList{"Silinecek kayıt bulunamadı !"});
    QCOMPARE(w.dialogs.calls[0].caption, QString("Uyarı"));
    QCOMPARE(w.dialogs.calls[0].icon, Dialogs::Icon::Warning);
}

void TestVehicles::columnChooserShowsAndHides()
{
    Window w(fleet);
    w.showTab(1);
    DataGrid *g = w.arac()->cxGrid2;
    // The index of the Marka column in the grid, which is also its row in the chooser list used
    // below.
    const int marka = g->columnIndex("cxGridDBBandedTableView2MARKA");
    onModal([&](QWidget *win) {
        auto *c = qobject_cast<TFrm_Kolon_Ayarla *>(win);
        QVERIFY(c);
        QCOMPARE(c->windowTitle(), QString("Kolon Gizle/Göster"));
        QListWidget *list = c->cxCheckListBox1;
        // The chooser has one row per grid column, 21 in all, in grid order. Row 0 is column 0,
        // which has no caption and starts hidden.
        QCOMPARE(list->count(), 21);
        QCOMPARE(list->item(0)->text(), QString());
        QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
        QCOMPARE(list->item(5)->text(), QString("Sigorta Bitiş"));
        QCOMPARE(list->item(13)->text(), QString("Takograf"));
        QCOMPARE(list->item(19)->text(), QString("HGS"));
        // Changes in the list hide or show the grid column at once, before the window is closed.
        list->item(marka)->setCheckState(Qt::Unchecked);
        QVERIFY(!g->isColumnVisible(marka)); // at once
        list->item(0)->setCheckState(Qt::Checked);
        QVERIFY(g->isColumnVisible(0));
        c->cxButton1->click();
    });
    // cxButton26 opens the column chooser modally.
    w.arac()->cxButton26->click();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!g->isColumnVisible(marka));
    // What the export writes follows the chooser.
    const ExportTable t = g->exportTable();
    // The export follows the grid's visible columns, so the hidden Marka caption is not there.
    QVERIFY(!t.captions.contains("Marka"));
    QCOMPARE(t.captions.last(), QString());
}

// The layout comes back at the next start without the filter; a file the
// list cannot use leaves the built-in columns, with no message.
void TestVehicles::layoutRoundTripAndBadFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("shownColumns");
    QTest::newRow("stored at close") << QString() << 19;
    QTest::newRow("garbage") << QString("\x01\x02 not a layout \n[[[") << 20;
    QTest::newRow("other columns") << QString("[View]\nVersion=1\n[Column.cxEski]\nIndex=0\n"
                                              "Visible=1\n")
                                   << 20;
    QTest::newRow("every column hidden")
        << QString("[View]\nVersion=1\n[Column.cxGridDBBandedTableView2PLAKA]\nIndex=0\n"
                   "Visible=0\n")
        << 20;
    QTest::newRow("one column of an older set")
        << QString("[View]\nVersion=1\n[Column.cxGridDBBandedTableView2PLAKA]\nIndex=0\n"
                   "Visible=1\nWidth=abc\n[Column.cxYok]\nIndex=1\nVisible=1\n")
        << 1;
}

void TestVehicles::layoutRoundTripAndBadFiles()
{
    QFETCH(QString, file);
    QFETCH(int, shownColumns);
    // A null file means the round trip: no layout file is written, and the layout is the one saved
    // when the window closes.
    const bool roundTrip = file.isNull();
    Window w(fleet, roundTrip ? QString() : file);
    if (roundTrip) {
        DataGrid *g = w.arac()->cxGrid2;
        // Hides Marka and filters plates on "34" before closing. The layout should remember the
        // hidden column but not the filter.
        g->setColumnVisible(g->columnIndex("cxGridDBBandedTableView2MARKA"), false);
        g->setFilterText(g->columnIndex("cxGridDBBandedTableView2PLAKA"), "34");
        // Closing must succeed; closing is what writes the layout file for the next start.
        QVERIFY(w.main->close());
        w.main.reset();
        // Reopens on the same data module and layout path, like a second start.
        w.open();
    }
    DataGrid *g = w.arac()->cxGrid2;
    int shown = 0;
    for (int c = 0; c < g->columnCount(); ++c)
        shown += g->isColumnVisible(c);
    // The round trip shows 19 of the 20 columns. A garbage file, a file of unknown columns or one
    // that hides every column falls back to the 20 built-in columns. A file naming PLAKA as the
    // only visible column among known columns shows just that 1.
    QCOMPARE(shown, shownColumns);
    QCOMPARE(g->filterText(g->columnIndex("cxGridDBBandedTableView2PLAKA")), QString());
    // No filter was restored, so all three vehicles are listed, and no message was shown.
    QCOMPARE(w.vehicles().recordCount(), 3);
    QVERIFY(w.dialogs.calls.isEmpty());
}

QTEST_MAIN(TestVehicles)
#include "tst_vehicles.moc"
