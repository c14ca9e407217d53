// The data-aware editors against a real embedded database: showing the
// current record, typing into it, refreshes that must not write, bad input,
// Delete, the list choices, the check box, the picture and the property list.

#include "dataset/dataset.h"
#include "dataset/formats.h"
#include "fb/statement.h"
#include "fb/testing/tempdatabase.h"
#include "widgets/dbedits.h"
#include "widgets/dbimage.h"
#include "widgets/dbpropertylist.h"
#include "widgets/testing/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using ds::DataSet;

namespace {

// The eight entries given to the combo through setItems. The combo test relies on their order: "AB
// RH -" is at index 5 and "0 RH +" at index 6.
const QStringList BloodGroups = {"A RH +",  "A RH -",  "B RH +", "B RH -",
                                 "AB RH +", "AB RH -", "0 RH +", "0 RH -"};

// Builds a solid-colour ARGB image of the given size. With Qt::transparent it gives a fully
// transparent canvas instead of a solid picture.
QImage picture(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

bool isJpeg(const QByteArray &data)
{
    // JPEG streams open with the start-of-image marker. Checking the first two bytes shows that
    // stored or pasted data was encoded as JPEG without decoding it.
    return data.startsWith("\xFF\xD8");
}

// Three people and three cars. The first person has every value and a
// photograph; the second only a few; the third none besides the name.
struct Fixture
{
    ScriptedDialogs dialogs; // every box answered here: none may block a test
    // Declared before the connection, the data sets and the transaction, so it is built first and
    // destroyed last, after everything that uses it is gone.
    fb::testing::TempDatabase db;
    fb::Connection connection;
    std::unique_ptr<fb::Transaction> transaction;
    std::unique_ptr<DataSet> people;
    std::unique_ptr<DataSet> cars;
    // Encoded once, and the first person's row stores exactly these bytes. Image tests can then
    // compare stored or pasted blobs with it byte for byte.
    QByteArray photo = DbImage::toJpeg(picture(40, 20, Qt::red));

    Fixture()
    {
        connection.open(db.options());
        // The generator starts at 3 so the first id drawn for a new person follows the three
        // inserted rows. The second car's plate holds Turkish letters for the lookup's letter-case
        // test.
        connection.executeScript(R"(
            create generator gen_t_id;
            create table t (id integer not null primary key, ad varchar(20), adres varchar(200),
                            kan varchar(10), tarih date, saat time, km integer, flag varchar(5),
                            plaka varchar(12), resim blob sub_type binary);
            create table arac (id integer not null primary key, plaka varchar(12));
            insert into arac values (1, '34 ABC 12');
            insert into arac values (2, '06 ŞİŞ 06');
            insert into arac values (3, '35 XY 100');
            set generator gen_t_id to 3;
        )");
        transaction = std::make_unique<fb::Transaction>(&connection);
        // The address with its line break and the JPEG bytes are bound as parameters rather than
        // written into the SQL text.
        fb::Statement add(connection, *transaction,
                          "insert into t values (1, 'ŞÜKRÜ', :adres, 'A RH +', '2020-01-15', "
                          "'08:30', 120, 'True', '34 ABC 12', :resim)");
        add.setParameter("adres", QStringLiteral("Bir\nİki"));
        add.setParameter("resim", photo);
        add.execute();
        fb::Statement(connection, *transaction,
                      "insert into t (id, ad, kan, flag) values (2, 'Ayşe', 'AB RH -', 'False')")
            .execute();
        fb::Statement(connection, *transaction, "insert into t (id, ad) values (3, 'Işık')")
            .execute();
        // Commits the rows but keeps the transaction open, because both data sets below are given
        // this same transaction.
        transaction->commitRetaining();

        people = std::make_unique<DataSet>(&connection, transaction.get());
        people->setSelectSql("select * from t order by id");
        people->setInsertSql("insert into t values (:id, :ad, :adres, :kan, :tarih, :saat, :km, "
                             ":flag, :plaka, :resim)");
        people->setUpdateSql("update t set ad = :ad, adres = :adres, kan = :kan, tarih = :tarih, "
                             "saat = :saat, km = :km, flag = :flag, plaka = :plaka, "
                             "resim = :resim where id = :old_id");
        people->setRefreshSql("select * from t where id = :old_id");
        // New records take their ID from gen_t_id, and typingIntoAnEmptySetBeginsARecord expects 4
        // from it.
        people->setGenerator("GEN_T_ID");
        people->open();

        cars = std::make_unique<DataSet>(&connection, transaction.get());
        cars->setSelectSql("select * from arac order by id");
        // The cars have no refresh SQL or generator, and the lookup test gives its new car an ID
        // by hand.
        cars->setInsertSql("insert into arac values (:id, :plaka)");
        cars->setUpdateSql("update arac set plaka = :plaka where id = :old_id");
        cars->open();
    }

    // Reads from the people's current record, so the result depends on where the data set stands
    // and includes edits not yet posted.
    QVariant value(const char *field) const { return people->fieldValue(field); }
};

// Every editor of the kit on one panel, bound to the people.
struct Panel
{
    QWidget window;
    // The editors sit on a child panel rather than on the window. A test can then disable all of
    // them at once while the outside line edit stays usable.
    QWidget *panel = new QWidget(&window);
    DbLineEdit *ad = new DbLineEdit(panel);
    DbMemo *adres = new DbMemo(panel);
    DbComboBox *kan = new DbComboBox(panel);
    DbDateEdit *tarih = new DbDateEdit(panel);
    DbTimeEdit *saat = new DbTimeEdit(panel);
    DbSpinEdit *km = new DbSpinEdit(panel);
    DbLineEdit *kmText = new DbLineEdit(panel);
    DbCheckBox *flag = new DbCheckBox(QStringLiteral("K Belgesi Var"), panel);
    DbLookupCombo *plaka = new DbLookupCombo(panel);
    DbImage *resim = new DbImage(panel);
    QLineEdit *outside = new QLineEdit(&window); // somewhere else to put the focus

    explicit Panel(Fixture &f)
    {
        auto *layout = new QVBoxLayout(panel);
        // Each editor's object name is its field in lower case, which is how Panel::editor and the
        // data-driven rows find it. Both km and kmText bind KM.
        const std::pair<DbEditor *, const char *> editors[] = {
            {ad, "AD"}, {adres, "ADRES"}, {kan, "KAN"},   {tarih, "TARIH"}, {saat, "SAAT"},
            {km, "KM"}, {kmText, "KM"},   {flag, "FLAG"}, {plaka, "PLAKA"}, {resim, "RESIM"},
        };
        for (const auto &[editor, field] : editors) {
            editor->widget()->setObjectName(QString::fromLatin1(field).toLower());
            editor->setDataField(f.people.get(), QString::fromLatin1(field));
            layout->addWidget(editor->widget());
        }
        // Renamed after the loop because km and kmText would otherwise both be called "km", and
        // findChild could return either one.
        kmText->setObjectName("kmText");
        kan->setItems(BloodGroups);
        // The lookup's choices come from the cars' PLAKA column, while its value goes to the
        // people's PLAKA.
        plaka->setListSource(f.cars.get(), "PLAKA");
        // Delete empties the whole value only in these five editors. deleteClearsWholeValue
        // changes the option per row.
        for (DbEditor *e : std::initializer_list<DbEditor *>{adres, kan, tarih, saat, resim})
            e->setDeleteClears(true);
        auto *outer = new QVBoxLayout(&window);
        outer->addWidget(panel);
        outer->addWidget(outside);
        window.show();
        // Showing and activating the window lets setFocus take effect and focus-out events reach
        // the editors; several tests finish an edit that way.
        QApplication::setActiveWindow(&window);
    }

    // The same ten editors in panel order, used to attach a spy to every binding.
    QList<DbEditor *> editors() const
    {
        return {ad, adres, kan, tarih, saat, km, kmText, flag, plaka, resim};
    }
    // Searches all of the panel's children by object name, so the names must be unique there.
    QWidget *editor(const QString &name) const { return panel->findChild<QWidget *>(name); }
    // What the text editors show, in panel order.
    QStringList shown() const
    {
        QStringList out;
        // Only editors that are DbTextEditor add a string, because dynamic_cast gives null for the
        // rest. That makes nine strings in the checks of showsCurrentRecordAndFollowsMoves.
        for (DbEditor *e : editors())
            if (auto *t = dynamic_cast<DbTextEditor *>(e))
                out << t->valueText();
        return out;
    }
};

// QTest::keyClicks cannot type Turkish letters: one key event per character.
void type(QWidget *w, const QString &text)
{
    // Each character goes out as a press and a release with Qt::Key_unknown and the character as
    // the event text, so widgets that read the text receive it whatever the key code.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Selects everything in the editor and types over it.
void retype(QWidget *w, const QString &text)
{
    w->setFocus();
    // Ctrl+A selects the whole content, so the typed text replaces the value instead of being
    // inserted. With empty text it only leaves everything selected, which
    // spinEditTakesEmptyAndSteps uses.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    type(w, text);
}

} // namespace

// In Qt Test each private slot runs as a test, and a slot ending in _data supplies the rows for
// the slot of the same name.
class TestDbEdits : public QObject
{
    Q_OBJECT

private slots:
    void showsCurrentRecordAndFollowsMoves();
    void refreshingNeverWrites();
    void typingEditsAndWrites_data();
    void typingEditsAndWrites();
    void typingIntoAnEmptySetBeginsARecord();
    void textEditorsTakeTheirColumnsLength_data();
    void textEditorsTakeTheirColumnsLength();
    void badInputShowsMessageAndWritesNothing_data();
    void badInputShowsMessageAndWritesNothing();
    void deleteClearsWholeValue_data();
    void deleteClearsWholeValue();
    void acceptedOnlyForFinishedUserChanges();
    void comboStoresTextAsTypedOrPicked();
    void lookupFollowsListAndStoresListedValues();
    void checkBox_data();
    void checkBox();
    void spinEditTakesEmptyAndSteps();
    void imageLoadsPictureFilesAsJpeg_data();
    void imageLoadsPictureFilesAsJpeg();
    void imageClipboardAndSave();
    void imageCommandsNeedAnEditableEditor();
    void imageReadsBlobOnlyWhenShown();
    void propertyList();
};

void TestDbEdits::showsCurrentRecordAndFollowsMoves()
{
    Fixture f;
    Panel p(f);
    // The panel is disabled first, so the checks show that disabled editors still follow the data
    // set.
    p.panel->setEnabled(false); // a browsing panel still shows every record
    // Dates show as dd.MM.yyyy and times as HH:mm. The value 120 appears twice, once from the spin
    // and once from kmText.
    const QStringList first = {"ŞÜKRÜ", "Bir\nİki", "A RH +", "15.01.2020", "08:30",
                               "120",   "120",      "True",   "34 ABC 12"};
    QCOMPARE(p.shown(), first);
    QVERIFY(p.resim->hasPicture());
    QCOMPARE(p.resim->image().size(), QSize(40, 20));
    QCOMPARE(p.flag->checkState(), Qt::Checked);

    f.people->next();
    // The second person has only name, blood group and flag. Every other text editor shows an
    // empty string for the null values.
    QCOMPARE(p.shown(), QStringList({"Ayşe", "", "AB RH -", "", "", "", "", "False", ""}));
    QVERIFY(!p.resim->hasPicture());
    QCOMPARE(p.flag->checkState(), Qt::Unchecked);

    f.people->last();
    QCOMPARE(p.shown(), QStringList({"Işık", "", "", "", "", "", "", "", ""}));
    // A null FLAG shows as the partially checked state, which differs from "False".
    QCOMPARE(p.flag->checkState(), Qt::PartiallyChecked);

    f.people->first();
    QCOMPARE(p.shown(), first);
    f.people->close();
    // After close, all nine text editors show nothing and the picture is gone.
    QCOMPARE(p.shown(), QStringList(9, QString()));
    QVERIFY(!p.resim->hasPicture());
}

void TestDbEdits::refreshingNeverWrites()
{
    Fixture f;
    Panel p(f);
    // Any state change during the moves, refreshes and filtering below would show up here, because
    // the data set must stay in Browse throughout.
    QSignalSpy states(f.people.get(), &DataSet::stateChanged);
    QList<std::shared_ptr<QSignalSpy>> edits;
    // One spy per editor binding. An edited signal from any of them would mean that editor pushed
    // its shown value back into the record.
    for (DbEditor *e : p.editors())
        edits << std::make_shared<QSignalSpy>(e->binding(), &DbBinding::edited);

    f.people->next();
    f.people->last();
    f.people->first();
    f.people->fullRefresh();
    f.people->refreshRecord();
    // Filtering AD by "ş" and then clearing the filter reload every editor, and this must not
    // write anything either.
    f.people->setTextFilter({{f.people->fieldIndex("AD"), "ş"}});
    f.people->clearFilter();
    QCOMPARE(f.people->state(), DataSet::State::Browse);
    QVERIFY(states.isEmpty());

    // A value written from outside (a window's default) shows, and is the
    // only change: no editor writes back what it was shown.
    f.people->setFieldText("TARIH", "01.03.2021");
    f.people->setFieldText("ADRES", "Üç\nDört");
    QCOMPARE(p.tarih->valueText(), "01.03.2021");
    QCOMPARE(p.adres->valueText(), "Üç\nDört");
    // Cancel restores the values as they were read, and the editors follow with the data set back
    // in Browse.
    f.people->cancel();
    QCOMPARE(p.tarih->valueText(), "15.01.2020");
    QCOMPARE(p.adres->valueText(), "Bir\nİki");
    QCOMPARE(f.people->state(), DataSet::State::Browse);
    // No binding may emit edited and no dialog may appear during the outside writes and the
    // cancel.
    for (const auto &spy : edits)
        QCOMPARE(spy->count(), 0);
    QVERIFY(f.dialogs.calls.isEmpty());
}

void TestDbEdits::typingEditsAndWrites_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // Each row gives the editor's object name, the keys to type, the field it writes and the value
    // the record must hold afterwards.
    QTest::newRow("line edit, Turkish letters") << "ad"
                                                << "ÇİĞDEM ışık"
                                                << "AD" << QVariant("ÇİĞDEM ışık");
    QTest::newRow("memo") << "adres"
                          << "Ödemiş"
                          << "ADRES" << QVariant("Ödemiş");
    QTest::newRow("combo") << "kan"
                           << "0 RH -"
                           << "KAN" << QVariant("0 RH -");
    // "01022021" fills the date mask as day, month and year, giving 01.02.2021, which is 1
    // February 2021.
    QTest::newRow("date") << "tarih"
                          << "01022021"
                          << "TARIH" << QVariant(QDate(2021, 2, 1));
    // "0930" fills hours and then minutes, giving 09:30.
    QTest::newRow("time") << "saat"
                          << "0930"
                          << "SAAT" << QVariant(QTime(9, 30));
    QTest::newRow("spin") << "km"
                          << "42"
                          << "KM" << QVariant(42);
    // Digits typed into a line edit bound to an integer column are converted, so the record holds
    // the number 1234.
    QTest::newRow("number in a line edit") << "kmText"
                                           << "1234"
                                           << "KM" << QVariant(1234);
}

void TestDbEdits::typingEditsAndWrites()
{
    QFETCH(QString, editor);
    QFETCH(QString, keys);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    Fixture f;
    Panel p(f);
    QWidget *w = p.editor(editor);
    QVERIFY(w);

    // Only the first character is typed before the state check, to show that a single keystroke
    // already puts the data set in Edit.
    retype(w, keys.left(1));
    QCOMPARE(f.people->state(), DataSet::State::Edit); // the first keystroke
    type(w, keys.mid(1));
    // Written while typing, before leaving the editor.
    QCOMPARE(f.value(field.toLatin1()).toString(), expected.toString());
    // Posting, committing and a full refresh read the row back from the database. This proves the
    // value was saved and not only held in the record buffer.
    f.people->post();
    f.transaction->commitRetaining();
    f.people->fullRefresh();
    QCOMPARE(f.value(field.toLatin1()).toString(), expected.toString());
    // Other columns stay as they were: AD keeps ŞÜKRÜ unless the ad editor was the one typed into.
    QCOMPARE(f.value("AD").toString(), editor == "ad" ? expected.toString() : "ŞÜKRÜ");
}

void TestDbEdits::textEditorsTakeTheirColumnsLength_data()
{
    // The editor, its column's length, and how the text arrives.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("pasted");
    // The limits match the column sizes in the script: ad varchar(20), adres varchar(200) and kan
    // varchar(10).
    QTest::newRow("line edit, typed") << "ad" << 20 << false;
    QTest::newRow("memo, typed") << "adres" << 200 << false;
    QTest::newRow("memo, pasted") << "adres" << 200 << true;
    QTest::newRow("combo, typed") << "kan" << 10 << false;
}

void TestDbEdits::textEditorsTakeTheirColumnsLength()
{
    QFETCH(QString, editor);
    QFETCH(int, limit);
    QFETCH(bool, pasted);
    Fixture f;
    Panel p(f);
    QWidget *w = p.editor(editor);
    // For ad this is 60 characters against a limit of 20, and for the memo 600 against 200.
    const QString text = QString("ÇAĞ").repeated(limit); // three times too long
    if (pasted) {
        // For the pasted row, retype leaves "A" with the cursor after it. Ctrl+V then adds the 600
        // clipboard characters, so 601 must be cut down to 200.
        QApplication::clipboard()->setText(text);
        retype(w, "A");
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    } else {
        retype(w, text);
    }
    // Both the record and the editor must hold exactly the column's length, so the later post does
    // not fail.
    QCOMPARE(f.value(editor.toUpper().toLatin1()).toString().size(), limit);
    // Cast first to DbEditor and then across to DbTextEditor, because the lookup by name returns
    // only a QWidget.
    QCOMPARE(dynamic_cast<DbTextEditor *>(dynamic_cast<DbEditor *>(w))->valueText().size(), limit);
    f.people->post(); // fits: no "string right truncation" at the save
    f.transaction->commitRetaining();
    // An empty dialog log means no error box appeared while typing, posting or committing.
    QVERIFY(f.dialogs.calls.isEmpty());
}

void TestDbEdits::typingIntoAnEmptySetBeginsARecord()
{
    Fixture f;
    f.people->close();
    // No row meets this condition, so the set opens empty.
    f.people->setSelectSql("select * from t where id < 0");
    f.people->open();
    Panel p(f);

    // Typing into an empty set must start an insert, and the first keystroke, which starts it,
    // must not be lost.
    retype(p.ad, "Ömer");
    QCOMPARE(f.people->state(), DataSet::State::Insert);
    QCOMPARE(f.people->recordCount(), 1);
    QCOMPARE(f.value("AD").toString(), "Ömer"); // the first letter too
    f.people->post();
    // The generator was set to 3 in the script, so the first id drawn for the new record is
    // expected to be 4.
    QCOMPARE(f.value("ID").toInt(), 4);
}

void TestDbEdits::badInputShowsMessageAndWritesNothing_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("shown"); // named in the message

    // Each row types characters the editor accepts that still do not form a valid value: 31
    // February, a date without its year, hour 25, a letter before digits, and a plate absent from
    // the cars.
    QTest::newRow("no such day") << "tarih"
                                 << "31022020"
                                 << "TARIH"
                                 << "31.02.2020";
    // The underscores are the mask's unfilled year positions, which stay in the shown text.
    QTest::newRow("half a date") << "tarih"
                                 << "1202"
                                 << "TARIH"
                                 << "12.02.____";
    QTest::newRow("no such time") << "saat"
                                  << "2599"
                                  << "SAAT"
                                  << "25:99";
    QTest::newRow("letters in a number") << "kmText"
                                         << "a12"
                                         << "KM"
                                         << "a12";
    QTest::newRow("plate not in the list") << "plaka"
                                           << "99 ZZ 99"
                                           << "PLAKA"
                                           << "99 ZZ 99";
}

void TestDbEdits::badInputShowsMessageAndWritesNothing()
{
    QFETCH(QString, editor);
    QFETCH(QString, keys);
    QFETCH(QString, field);
    QFETCH(QString, shown);
    Fixture f;
    Panel p(f);
    ScriptedDialogs &dialogs = f.dialogs;
    QWidget *w = p.editor(editor);
    auto *e = dynamic_cast<DbTextEditor *>(w);
    // Kept to prove that neither the typing, nor Enter, nor the failed post changes the stored
    // value.
    const QVariant before = f.value(field.toLatin1());

    retype(w, keys);
    QCOMPARE(e->valueText(), shown);
    QVERIFY(e->hasPendingText());
    QCOMPARE(f.value(field.toLatin1()), before);
    QVERIFY(dialogs.calls.isEmpty()); // nothing said while typing

    QTest::keyClick(w, Qt::Key_Return); // leaving the editor
    // Exactly one error box must appear, and its text must quote what was typed.
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].icon, Dialogs::Icon::Error);
    QVERIFY2(dialogs.calls[0].text.contains(shown), qPrintable(dialogs.calls[0].text));
    QCOMPARE(f.value(field.toLatin1()), before);
    QCOMPARE(e->valueText(), shown); // kept for correcting
    // A second Enter with the same text must not repeat the message.
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(dialogs.calls.size(), 1); // said once

    // Typing elsewhere in the record leaves the text waiting.
    retype(p.ad, "x");
    QCOMPARE(e->valueText(), shown);
    QCOMPARE(dialogs.calls.size(), 1);

    // The post hands the text over first, and it stops there.
    QVERIFY_THROWS_EXCEPTION(ds::InputError, f.people->post());
    // The failed post leaves the record in Edit so the text can still be corrected.
    QCOMPARE(f.people->state(), DataSet::State::Edit);
    QCOMPARE(f.value(field.toLatin1()), before);

    // Moving on drops the text with the record's edits.
    f.people->cancel();
    // Cancel drops the pending text along with the record's other edits. Moving away and back then
    // finds the record in Browse.
    QVERIFY(!e->hasPendingText());
    f.people->next();
    f.people->first();
    QCOMPARE(f.people->state(), DataSet::State::Browse);
}

void TestDbEdits::deleteClearsWholeValue_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("clears");
    QTest::addColumn<bool>("enabled");

    // The extra columns say whether Delete clears the whole value and whether the panel is
    // enabled. The first five rows match the option Panel already set.
    QTest::newRow("memo") << "adres"
                          << "ADRES" << true << true;
    QTest::newRow("combo") << "kan"
                           << "KAN" << true << true;
    QTest::newRow("date") << "tarih"
                          << "TARIH" << true << true;
    QTest::newRow("time") << "saat"
                          << "SAAT" << true << true;
    QTest::newRow("image") << "resim"
                           << "RESIM" << true << true;
    // With the option off, Delete acts as the plain key and removes one character.
    QTest::newRow("memo without the option") << "adres"
                                             << "ADRES" << false << true;
    QTest::newRow("disabled memo") << "adres"
                                   << "ADRES" << true << false;
    QTest::newRow("disabled image") << "resim"
                                    << "RESIM" << true << false;
}

void TestDbEdits::deleteClearsWholeValue()
{
    QFETCH(QString, editor);
    QFETCH(QString, field);
    QFETCH(bool, clears);
    QFETCH(bool, enabled);
    Fixture f;
    Panel p(f);
    QWidget *w = p.editor(editor);
    // Overrides the option Panel set, so the "memo without the option" row can turn it off.
    dynamic_cast<DbEditor *>(w)->setDeleteClears(clears);
    p.panel->setEnabled(enabled);
    // The cursor goes to the start so a plain Delete removes the first character, turning
    // "Bir\nİki" into "ir\nİki".
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->moveCursor(QTextCursor::Start);

    w->setFocus();
    QTest::keyClick(w, Qt::Key_Delete);

    const QVariant v = f.value(field.toLatin1());
    // On a disabled panel the key must do nothing: no edit begins and the first person's value
    // stays.
    if (!enabled) {
        QCOMPARE(f.people->state(), DataSet::State::Browse);
        QVERIFY(!v.isNull());
    } else if (!clears) {
        QCOMPARE(v.toString(), "ir\nİki"); // one character
    } else {
        // Clearing begins an edit and nulls the field. The editor must show nothing, and the null
        // must survive the post.
        QCOMPARE(f.people->state(), DataSet::State::Edit);
        QVERIFY(v.isNull());
        if (auto *t = dynamic_cast<DbTextEditor *>(w))
            QCOMPARE(t->valueText(), QString());
        else
            QVERIFY(!p.resim->hasPicture());
        f.people->post();
        QVERIFY(f.value(field.toLatin1()).isNull());
    }
}

void TestDbEdits::acceptedOnlyForFinishedUserChanges()
{
    Fixture f;
    Panel p(f);
    // accepted must fire only when a changed value is finished by the user, either by Enter or by
    // leaving the editor.
    QSignalSpy accepted(p.kmText->binding(), &DbBinding::accepted);

    retype(p.kmText, "5");
    // "5" and then "6" make 56 without any acceptance, because the editor has not been finished
    // yet.
    type(p.kmText, "6");
    QCOMPARE(accepted.count(), 0); // still typing
    QTest::keyClick(p.kmText, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    // A second Enter and a focus move with nothing new typed must not emit again. Neither must a
    // value set through the data set, nor a move to another record.
    QTest::keyClick(p.kmText, Qt::Key_Return);
    p.outside->setFocus();
    QCOMPARE(accepted.count(), 1); // nothing changed since
    f.people->setFieldText("KM", "7");
    f.people->next();
    QCOMPARE(accepted.count(), 1);

    // Leaving by the focus counts as Enter does.
    retype(p.kmText, "8");
    p.outside->setFocus();
    QCOMPARE(accepted.count(), 2);
    QCOMPARE(f.value("KM").toInt(), 8);

    // A day picked from the calendar is a whole change.
    QSignalSpy picked(p.tarih->binding(), &DbBinding::accepted);
    // The calendar popup must exist after showCalendar. Emitting its activated signal directly
    // stands for a day picked by the user.
    p.tarih->showCalendar();
    QVERIFY(p.tarih->calendar());
    emit p.tarih->calendar()->activated(QDate(2022, 12, 31));
    QCOMPARE(picked.count(), 1);
    QCOMPARE(f.value("TARIH").toDate(), QDate(2022, 12, 31));
    QCOMPARE(p.tarih->valueText(), "31.12.2022");
}

void TestDbEdits::comboStoresTextAsTypedOrPicked()
{
    Fixture f;
    Panel p(f);
    QCOMPARE(p.kan->items(), BloodGroups);

    // Enter does not turn it into the listed "A RH +".
    retype(p.kan, "a rh +");
    // Enter and leaving the combo keep the lower-case text as typed, without matching it to the
    // listed "A RH +".
    QTest::keyClick(p.kan, Qt::Key_Return);
    p.outside->setFocus();
    QCOMPARE(f.value("KAN").toString(), "a rh +");
    QCOMPARE(p.kan->valueText(), "a rh +");

    // Down picks the next entry of the list and stores it at once.
    p.kan->setFocus();
    f.people->next(); // "AB RH -" is entry 5
    // Down moves from index 5 to index 6, so "0 RH +" is stored at once and an edit begins.
    QTest::keyClick(p.kan, Qt::Key_Down);
    QCOMPARE(f.value("KAN").toString(), "0 RH +");
    QCOMPARE(f.people->state(), DataSet::State::Edit);
    // After the post, returning to the first person shows that the "a rh +" typed before the move
    // was kept.
    f.people->post();
    f.people->first();
    QCOMPARE(f.value("KAN").toString(), "a rh +");
    QCOMPARE(p.kan->valueText(), "a rh +");
}

void TestDbEdits::lookupFollowsListAndStoresListedValues()
{
    Fixture f;
    Panel p(f);
    // The items are the cars' plates in the cars' select order.
    QCOMPARE(p.plaka->items(), QStringList({"34 ABC 12", "06 ŞİŞ 06", "35 XY 100"}));

    // The list follows the cars: their filter, a new car and a changed plate.
    f.cars->setTextFilter({{f.cars->fieldIndex("PLAKA"), "3"}});
    // Filtering on "3" keeps the plates containing that digit, 34 ABC 12 and 35 XY 100, and drops
    // 06 ŞİŞ 06.
    QCOMPARE(p.plaka->items(), QStringList({"34 ABC 12", "35 XY 100"}));
    f.cars->clearFilter();
    f.cars->insert();
    f.cars->setFieldValue("ID", 4);
    f.cars->setFieldText("PLAKA", "16 BB 16");
    f.cars->post();
    f.cars->first();
    f.cars->setFieldText("PLAKA", "34 ABC 13");
    // The list already shows the renamed first car before its post, and the newly posted car
    // appears last.
    QCOMPARE(p.plaka->items(), QStringList({"34 ABC 13", "06 ŞİŞ 06", "35 XY 100", "16 BB 16"}));
    f.cars->post();
    // The person's plate is stored as text, so renaming the car leaves it unchanged.
    QCOMPARE(p.plaka->valueText(), "34 ABC 12"); // the person keeps the text

    // A listed plate, typed in other letters, is stored as listed; it waits
    // for the post when the editor is not left.
    retype(p.plaka, "06 şiş 06");
    QCOMPARE(f.people->state(), DataSet::State::Edit);
    // The field still holds the old plate, because the editor was not left.
    QCOMPARE(f.value("PLAKA").toString(), "34 ABC 12");
    f.people->post();
    // The post hands the text over, and it is stored in the list's spelling, "06 ŞİŞ 06".
    QCOMPARE(f.value("PLAKA").toString(), "06 ŞİŞ 06");
    QCOMPARE(p.plaka->valueText(), "06 ŞİŞ 06");

    // Emptied, it stores no plate.
    retype(p.plaka, "x");
    // Backspace removes the single "x" and leaves the editor empty. Leaving it then stores null,
    // not an empty string.
    QTest::keyClick(p.plaka, Qt::Key_Backspace);
    p.outside->setFocus();
    QVERIFY(f.value("PLAKA").isNull());
}

void TestDbEdits::checkBox_data()
{
    // The columns give the people row to move to, the expected check state as an int, and FLAG
    // after one click.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("afterClick");

    QTest::newRow("True") << 0 << int(Qt::Checked) << "False";
    QTest::newRow("False") << 1 << int(Qt::Unchecked) << "True";
    // From no value, a click goes to "True" rather than passing through the partial state.
    QTest::newRow("no value") << 2 << int(Qt::PartiallyChecked) << "True";
}

void TestDbEdits::checkBox()
{
    QFETCH(int, row);
    QFETCH(int, shown);
    QFETCH(QString, afterClick);
    Fixture f;
    Panel p(f);
    f.people->setCurrentIndex(row);
    QCOMPARE(int(p.flag->checkState()), shown);
    QCOMPARE(f.people->state(), DataSet::State::Browse);

    // Aims near the left edge at half height, where the box's indicator is, so the click toggles
    // it.
    const QPoint box(6, p.flag->height() / 2);
    QTest::mouseClick(p.flag, Qt::LeftButton, {}, box);
    QCOMPARE(f.value("FLAG").toString(), afterClick);
    QCOMPARE(p.flag->valueText(), afterClick);
    // A second click flips the value back, so clicks alternate between True and False.
    QTest::mouseClick(p.flag, Qt::LeftButton, {}, box);
    QCOMPARE(f.value("FLAG").toString(), afterClick == "True" ? "False" : "True");

    // Disabled, a click changes nothing.
    f.people->cancel();
    p.panel->setEnabled(false);
    QTest::mouseClick(p.flag, Qt::LeftButton, {}, box);
    QCOMPARE(int(p.flag->checkState()), shown);
    QCOMPARE(f.people->state(), DataSet::State::Browse);
}

void TestDbEdits::spinEditTakesEmptyAndSteps()
{
    Fixture f;
    Panel p(f);
    // Selects the whole number and types nothing. The Backspace then deletes the selection,
    // leaving an empty editor and a null KM.
    retype(p.km, "");
    QTest::keyClick(p.km, Qt::Key_Backspace);
    QCOMPARE(p.km->valueText(), QString());
    QVERIFY(f.value("KM").isNull());

    QTest::keyClick(p.km, Qt::Key_Up); // from nothing to 0, then on
    QCOMPARE(f.value("KM").toInt(), 0);
    // Two more steps give 2.
    QTest::keyClick(p.km, Qt::Key_Up);
    QTest::keyClick(p.km, Qt::Key_Up);
    QCOMPARE(f.value("KM").toInt(), 2);
    QCOMPARE(p.km->valueText(), "2");

    // With a maximum of 100, the fourth digit of "1000" would go over it, so the editor keeps
    // "100" and the record 100.
    p.km->setRange(0, 100);
    retype(p.km, "1000"); // the last digit is refused
    QCOMPARE(p.km->valueText(), "100");
    QCOMPARE(f.value("KM").toInt(), 100);
}

void TestDbEdits::imageLoadsPictureFilesAsJpeg_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("taken");

    // Four files are tried: a transparent PNG, an existing JPEG, a text file named .png, and a
    // name that is never written.
    QTest::newRow("PNG with transparency") << "a.png" << true;
    QTest::newRow("JPEG kept as it is") << "b.jpg" << true;
    QTest::newRow("not a picture") << "c.png" << false;
    QTest::newRow("missing file") << "d.jpg" << false;
}

void TestDbEdits::imageLoadsPictureFilesAsJpeg()
{
    QFETCH(QString, file);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    // 30 by 20 and fully transparent except one blue pixel at the top left, so the bottom-right
    // corner stays transparent for the white check below.
    QImage png = picture(30, 20, Qt::transparent);
    png.setPixelColor(0, 0, Qt::blue);
    QVERIFY(png.save(dir.filePath("a.png")));
    const QByteArray jpeg = DbImage::toJpeg(picture(16, 16, Qt::green));
    QFile b(dir.filePath("b.jpg"));
    // The JPEG bytes are written unchanged, so the test can later demand they are stored exactly
    // as they are.
    QVERIFY(b.open(QIODevice::WriteOnly) && b.write(jpeg) == jpeg.size());
    b.close();
    QFile c(dir.filePath("c.png"));
    QVERIFY(c.open(QIODevice::WriteOnly) && c.write("not a picture at all") > 0);
    c.close();

    Fixture f;
    Panel p(f);
    // The second person has no photo, so any stored blob can only come from the load.
    f.people->next(); // no photo yet
    ScriptedDialogs &dialogs = f.dialogs;
    const QString path = dir.filePath(file);
    // The scripted dialogs answer the next file dialog with this path.
    dialogs.fileNames << path;
    // Index 4 is the load action, as the list of the six action texts in
    // imageCommandsNeedAnEditableEditor shows.
    QAction *load = p.resim->menuActions().at(4);
    load->trigger();

    // The first dialog must be the open-file one, and its filter must offer PNG files.
    QCOMPARE(dialogs.calls[0].kind, ScriptedDialogs::Kind::OpenFile);
    QVERIFY(dialogs.calls[0].filter.contains("*.png"));
    const QByteArray stored = f.value("RESIM").toByteArray();
    if (!taken) {
        // A missing file or a file that is not a picture gives one more dialog naming the path
        // with native separators. The record stays untouched in Browse.
        QCOMPARE(dialogs.calls.size(), 2);
        QCOMPARE(dialogs.calls[1].text,
                 "Resim dosyası okunamadı: " + QDir::toNativeSeparators(path));
        QVERIFY(stored.isEmpty());
        QCOMPARE(f.people->state(), DataSet::State::Browse);
        QVERIFY(!p.resim->hasPicture());
        return;
    }
    QCOMPARE(dialogs.calls.size(), 1);
    QVERIFY(isJpeg(stored));
    // An existing JPEG file is stored byte for byte, not re-encoded.
    if (file == "b.jpg")
        QCOMPARE(stored, jpeg);
    const QImage back = QImage::fromData(stored);
    // The stored picture keeps the source size: 30 by 20 for the PNG, 16 by 16 for the JPEG.
    QCOMPARE(back.size(), QImage(path).size());
    if (file == "a.png") // transparent parts on white
        QVERIFY(qGray(back.pixel(29, 19)) > 240);
    f.people->post();
    f.transaction->commitRetaining();
    f.people->fullRefresh();
    // After the commit and a full refresh, the blob read back from the database must equal what
    // the load stored.
    QCOMPARE(f.people->fieldBlob("RESIM"), stored);
}

void TestDbEdits::imageClipboardAndSave()
{
    Fixture f;
    Panel p(f);
    QClipboard *clipboard = QApplication::clipboard();
    // Cleared first, so the size check proves that copy put the photo there.
    clipboard->clear();
    p.resim->copy();
    QCOMPARE(clipboard->image().size(), QSize(40, 20));
    // Copying must not begin an edit.
    QCOMPARE(f.people->state(), DataSet::State::Browse);

    f.people->next();
    p.resim->paste(); // the photograph's own JPEG data
    // The stored bytes must equal the first person's photo exactly, so the paste does not
    // re-encode the data that copy placed on the clipboard.
    QCOMPARE(f.value("RESIM").toByteArray(), f.photo);

    p.resim->cut();
    QVERIFY(f.value("RESIM").isNull());
    QVERIFY(!p.resim->hasPicture());
    // cut must null the field and still leave the picture on the clipboard, as copy does.
    QCOMPARE(clipboard->image().size(), QSize(40, 20));

    clipboard->setImage(picture(7, 9, Qt::yellow)); // a picture from another program
    p.resim->paste();
    const QByteArray pasted = f.value("RESIM").toByteArray();
    // An image placed from elsewhere must be encoded as JPEG and keep its 7 by 9 size.
    QVERIFY(isJpeg(pasted));
    QCOMPARE(QImage::fromData(pasted).size(), QSize(7, 9));

    QTemporaryDir dir;
    f.dialogs.fileNames << dir.filePath("out.jpg");
    // The save dialog is answered with out.jpg, and the written file must hold the stored bytes
    // unchanged.
    p.resim->saveAs();
    QFile out(dir.filePath("out.jpg"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), pasted);
}

void TestDbEdits::imageCommandsNeedAnEditableEditor()
{
    Fixture f;
    Panel p(f);
    QStringList texts;
    for (QAction *a : p.resim->menuActions())
        texts << a->text();
    QCOMPARE(texts,
             QStringList({"Kes", "Kopyala", "Ya&pıştır", "Sil", "Yük&le...", "Farklı K&aydet..."}));

    // A picture on the clipboard gives paste something it could store if it were allowed.
    QApplication::clipboard()->setImage(picture(5, 5, Qt::black));
    // In the first pass the panel is disabled but the editor writable; in the second the panel is
    // enabled but the editor read-only. In both, the four commands must leave the blob and the
    // state as they were.
    for (const bool disabled : {true, false}) {
        p.panel->setEnabled(!disabled);
        p.resim->setReadOnly(!disabled);
        p.resim->cut();
        p.resim->clear();
        p.resim->paste();
        p.resim->load();
        QCOMPARE(f.people->fieldBlob("RESIM"), f.photo);
        QCOMPARE(f.people->state(), DataSet::State::Browse);
    }
    // load must not open a file dialog in either pass.
    QVERIFY(f.dialogs.calls.isEmpty());
}

void TestDbEdits::imageReadsBlobOnlyWhenShown()
{
    Fixture f;
    // A standalone editor with no window, hidden until show is called, so blobReads counts only
    // reads made while it is visible.
    DbImage image;
    image.setDataField(f.people.get(), "RESIM");
    f.people->next();
    f.people->first();
    QCOMPARE(image.blobReads(), 0); // hidden

    image.show();
    // Showing it triggers exactly one read for the current record.
    QCOMPARE(image.blobReads(), 1);
    QVERIFY(image.hasPicture());
    f.people->setFieldText("AD", "Başka"); // other fields and re-reads
    f.people->post();
    f.people->refreshRecord();
    // Writing another field, posting and refreshing the record must not read the blob again.
    QCOMPARE(image.blobReads(), 1);

    image.hide();
    f.people->next();
    // Moving while hidden must not read either.
    QCOMPARE(image.blobReads(), 1);
    image.show();
    // Shown on the second person, who has no photo, it must show no picture.
    QVERIFY(!image.hasPicture());
    f.people->first();
    // Returning to the first person reads the blob a second time and shows the 40 by 20 photo
    // again.
    QCOMPARE(image.blobReads(), 2);
    QCOMPARE(image.image().size(), QSize(40, 20));
}

void TestDbEdits::propertyList()
{
    Fixture f;
    QWidget window;
    auto *list = new DbPropertyList(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(list);
    // addRow returns the row index used by the later calls. Rows given no editor kind use the
    // default one.
    const int name = list->addRow("Adı", "AD");
    const int secret = list->addRow("Kan", "KAN", DbPropertyList::Editor::Password);
    const int plate = list->addRow("Plaka", "PLAKA");
    list->setDataSet(f.people.get()); // rows added before and after are bound
    const int flag = list->addRow("Belge", "FLAG", DbPropertyList::Editor::Check);
    const int date = list->addRow("Tarih", "TARIH", DbPropertyList::Editor::Date);
    const int hidden = list->addRow("Gizli", "ADRES", DbPropertyList::Editor::Memo);
    // The plate row is made read-only and the address row hidden. The Enter checks below must pass
    // over the plate row.
    list->setRowReadOnly(plate, true);
    list->setRowVisible(hidden, false);
    // Disabled, the list must still show the current record's values, as checked below.
    list->setEnabled(false);
    window.show();
    QApplication::setActiveWindow(&window);

    // The field is matched regardless of case, so "kan" finds the KAN row.
    QCOMPARE(list->rowOfField("kan"), secret);
    QCOMPARE(list->captionLabel(date)->text(), "Tarih");
    QCOMPARE(list->editor(name)->valueText(), "ŞÜKRÜ");
    // The Password kind makes the row's line edit hide its text.
    QCOMPARE(qobject_cast<QLineEdit *>(list->editorWidget(secret))->echoMode(),
             QLineEdit::Password);
    QCOMPARE(list->editor(flag)->valueText(), "True");
    QCOMPARE(list->editor(date)->valueText(), "15.01.2020");
    QVERIFY(!list->editorWidget(hidden)->isVisible());
    f.people->next();
    QCOMPARE(list->editor(name)->valueText(), "Ayşe");

    list->setEnabled(true);
    list->focusRow(name);
    // The test expects AD to be exactly "Nur", so typing after focusRow must replace Ayşe rather
    // than add to it.
    type(list->editorWidget(name), "Nur");
    QCOMPARE(f.people->state(), DataSet::State::Edit);
    QCOMPARE(f.value("AD").toString(), "Nur");
    // Enter moves to the next row; the read-only one is passed over.
    QTest::keyClick(list->editorWidget(name), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), list->editorWidget(secret));
    QTest::keyClick(list->editorWidget(secret), Qt::Key_Return);
    // From the secret row, Enter must skip the read-only plate row and land on the flag row.
    QCOMPARE(QApplication::focusWidget(), list->editorWidget(flag));
    QVERIFY(list->editor(plate)->isReadOnly());
}

// Creates the QApplication the widgets need and runs every private slot of TestDbEdits.
QTEST_MAIN(TestDbEdits)
#include "tst_dbedits.moc"
