// Data sets against real embedded databases: reading, the edit buffer, moves,
// posting and re-reading, master and detail, filter and order.

#include "dataset/dataset.h"
#include "dataset/datasetmodel.h"
#include "dataset/formats.h"
#include "fb/statement.h"
#include "fb/testing/tempdatabase.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace ds;

namespace {

// A small fixture: people with a computed column, and their items.
struct Fixture
{
    // Members are destroyed in reverse order, so the data sets go before the transaction, the
    // transaction before the connection and the connection before the temporary database.
    fb::testing::TempDatabase db;
    fb::Connection connection;
    std::unique_ptr<fb::Transaction> transaction;
    std::unique_ptr<DataSet> people;
    std::unique_ptr<DataSet> items;

    Fixture()
    {
        connection.open(db.options());
        // The trigger fills TWICE as KM times two, so the three people read back with 20, 40 and
        // 60. Generators start at 3, so the next key drawn is 4. Names carry Turkish letters for
        // the filter and sort tests, and CODE is CHAR(6) so its padding can be checked.
        connection.executeScript(R"(
            create generator gen_p_id;
            create generator gen_i_id;
            create table p (id integer not null primary key, name varchar(30), code char(6),
                            born date, amount numeric(15,2), km integer, twice integer,
                            photo blob sub_type binary);
            create table i (id integer not null primary key, p_id integer, what varchar(30));
            set term ^ ;
            create trigger p_twice for p before insert or update as
            begin new.twice = new.km * 2; end^
            set term ; ^
            insert into p (id, name, code, km) values (1, 'ŞÜKRÜ ÇELİK', 'ab', 10);
            insert into p (id, name, code, km) values (2, 'ayşe güneş', 'cd', 20);
            insert into p (id, name, code, km) values (3, 'IŞIK ÖZTÜRK', null, 30);
            insert into i values (1, 1, 'laptop');
            insert into i values (2, 1, 'telefon');
            insert into i values (3, 2, 'baret');
            set generator gen_p_id to 3;
            set generator gen_i_id to 3;
        )");
        transaction = std::make_unique<fb::Transaction>(&connection);
        people = std::make_unique<DataSet>(&connection, transaction.get());
        people->setSelectSql("select * from p order by id");
        // TWICE is left out of the insert and update statements; only the trigger sets it, and the
        // refresh statement brings its value back after each post.
        people->setInsertSql("insert into p (id, name, code, born, amount, km, photo) "
                             "values (:id, :name, :code, :born, :amount, :km, :photo)");
        people->setUpdateSql("update p set name = :name, code = :code, born = :born, "
                             "amount = :amount, km = :km, photo = :photo where id = :old_id");
        people->setDeleteSql("delete from p where id = :old_id");
        people->setRefreshSql("select * from p where p.id = :old_id");
        people->setGenerator("GEN_P_ID");
        items = std::make_unique<DataSet>(&connection, transaction.get());
        // The detail select takes :id from its master, so each move of people re-reads the items
        // of the current person.
        items->setSelectSql("select * from i where p_id = :id order by id");
        items->setInsertSql("insert into i values (:id, :p_id, :what)");
        items->setUpdateSql("update i set what = :what where id = :old_id");
        items->setDeleteSql("delete from i where id = :old_id");
        // The refresh statement also filters on the master key, so a new item is only found again
        // if its P_ID matches the current person.
        items->setRefreshSql("select * from i where (p_id = :id) and (i.id = :old_id)");
        items->setGenerator("GEN_I_ID");
        items->setMaster(people.get());
    }

    // What another connection sees as committed.
    QVariant committed(const QString &sql) { return fb::testing::committedValue(db.path(), sql); }
};

} // namespace

class TestDataSet : public QObject
{
    Q_OBJECT

private slots:
    void readsRowsAndTrimsText();
    void postRereadsAndCommitsNothing();
    void emptyTextIsWrittenAsNull();
    void keyIsDrawnWhenRecordBegins();
    void movesPostOrDropPendingRecord();
    void editOnEmptyBeginsNewRecord();
    void refusedInputChangesNothing();
    void textIntoTimestampAndYesNo_data();
    void textIntoTimestampAndYesNo();
    void failedPostKeepsEditing();
    void deleteAndCancel();
    void cancelledNewRecordReturnsToTheOneBefore_data();
    void cancelledNewRecordReturnsToTheOneBefore();
    void savedRecordStaysInViewUntilTheFilterChanges();
    void fullRefreshReturnsToSameKey();
    void rollbackRereadsBrowsingSets();
    void detailFollowsMaster();
    void blobsAreReadWhenAsked();
    void textFilterIgnoresTurkishCase_data();
    void textFilterIgnoresTurkishCase();
    void sortsByDisplayedText();
    void sumAndStoredBytesFollowFilterAndEdits();
    void modelFollowsDataSet();
};

void TestDataSet::readsRowsAndTrimsText()
{
    Fixture f;
    f.people->open();
    // Opening makes the first record current; TWICE is 20 because the trigger doubled KM 10.
    QCOMPARE(f.people->recordCount(), 3);
    QCOMPARE(f.people->currentIndex(), 0);
    QCOMPARE(f.people->fieldValue("NAME").toString(), QString("ŞÜKRÜ ÇELİK"));
    QCOMPARE(f.people->fieldValue("code").toString(), QString("ab")); // CHAR padding gone
    QVERIFY(f.people->fieldValue("BORN").isNull());
    QCOMPARE(f.people->fieldValue("TWICE").toInt(), 20);
    QVERIFY(f.people->locate("ID", 3));
    QCOMPARE(f.people->currentIndex(), 2);
    // A failed locate leaves the current record where it was, still index 2.
    QVERIFY(!f.people->locate("ID", 99));
    QCOMPARE(f.people->currentIndex(), 2);
}

void TestDataSet::postRereadsAndCommitsNothing()
{
    Fixture f;
    f.people->open();
    f.people->setFieldText("KM", "21");            // browsing: writing begins editing
    f.people->setFieldText("NAME", "Ali Veli   "); // trailing blanks go on read back
    // "1.234,5" is read as 1234.5 and shown back as "1234,5" because field texts are not grouped.
    f.people->setFieldText("AMOUNT", "1.234,5");
    f.people->setFieldText("BORN", "31.12.2010");
    QCOMPARE(f.people->state(), DataSet::State::Edit);
    f.people->post();
    QCOMPARE(f.people->state(), DataSet::State::Browse);
    QCOMPARE(f.people->fieldValue("TWICE").toInt(), 42); // the trigger's value came back
    QCOMPARE(f.people->fieldValue("NAME").toString(), QString("Ali Veli"));
    QCOMPARE(f.people->fieldText("AMOUNT"), QString("1234,5"));
    QCOMPARE(f.people->fieldText("BORN"), QString("31.12.2010"));
    // committed reads through another connection, so the post stays invisible there until the
    // transaction commits.
    QCOMPARE(f.committed("select km from p where id = 1").toInt(), 10); // not committed
    f.transaction->commitRetaining();
    QCOMPARE(f.committed("select km from p where id = 1").toInt(), 21);
}

void TestDataSet::emptyTextIsWrittenAsNull()
{
    Fixture f;
    f.people->open();
    // Empty strings are stored as NULL for both the VARCHAR and the CHAR column.
    f.people->setFieldValue("NAME", QString(""));
    f.people->setFieldValue("CODE", QString(""));
    f.people->post();
    f.transaction->commitRetaining();
    QCOMPARE(f.committed("select count(*) from p where id = 1 and name is null and code is null")
                 .toInt(),
             1);
}

void TestDataSet::keyIsDrawnWhenRecordBegins()
{
    Fixture f;
    f.people->open();
    f.people->insert();
    // The generator stood at 3, so the new record's key is 4 and it is appended as the fourth row.
    QCOMPARE(f.people->keyValue().toInt(), 4);
    QCOMPARE(f.people->recordCount(), 4);
    QCOMPARE(f.people->currentIndex(), 3);
    f.people->cancel();
    QCOMPARE(f.people->recordCount(), 3);
    f.people->insert(); // the cancelled key is not used again
    QCOMPARE(f.people->keyValue().toInt(), 5);
    f.people->post(); // nothing typed: a row with its key only
    f.transaction->commitRetaining();
    QCOMPARE(f.committed("select count(*) from p where id = 5 and name is null").toInt(), 1);
}

// Traced: an untouched insert is dropped by first(); a named insert is posted as the fourth row;
// editing KM on record 1 and then inserting posts that edit; a second insert posts "İkinci" and
// adds a blank row, making six; cancelling the blank leaves five rows to commit.
void TestDataSet::movesPostOrDropPendingRecord()
{
    Fixture f;
    f.people->open();
    // A new record with nothing typed is dropped by a move.
    f.people->insert();
    f.people->first();
    QCOMPARE(f.people->recordCount(), 3);
    QCOMPARE(f.people->state(), DataSet::State::Browse);
    QCOMPARE(f.people->currentIndex(), 0);
    // One with something typed is posted.
    f.people->insert();
    f.people->setFieldText("NAME", "Yeni");
    f.people->first();
    QCOMPARE(f.people->recordCount(), 4);
    QCOMPARE(f.people->value(3, f.people->fieldIndex("NAME")).toString(), QString("Yeni"));
    // A pending edit is posted by a move, and Insert while inserting posts first.
    f.people->setFieldText("KM", "5");
    f.people->insert();
    f.people->setFieldText("NAME", "İkinci");
    f.people->insert();
    QCOMPARE(f.people->recordCount(), 6);
    f.people->cancel();
    f.transaction->commitRetaining();
    QCOMPARE(f.committed("select count(*) from p").toInt(), 5);
    QCOMPARE(f.committed("select km from p where id = 1").toInt(), 5);
}

void TestDataSet::editOnEmptyBeginsNewRecord()
{
    Fixture f;
    // Both tables are emptied so the data set opens with no rows and no current record.
    f.connection.executeImmediate("delete from i");
    f.connection.executeImmediate("delete from p");
    f.people->open();
    QCOMPARE(f.people->recordCount(), 0);
    QCOMPARE(f.people->currentIndex(), -1);
    // With nothing to edit, edit starts a new record instead.
    f.people->edit();
    QCOMPARE(f.people->state(), DataSet::State::Insert);
    QCOMPARE(f.people->recordCount(), 1);
}

void TestDataSet::refusedInputChangesNothing()
{
    Fixture f;
    f.people->open();
    // The parse fails before the state changes, so browsing continues.
    QVERIFY_THROWS_EXCEPTION(InputError, f.people->setFieldText("BORN", "32.01.2020"));
    QCOMPARE(f.people->state(), DataSet::State::Browse);
    f.people->edit();
    // During an edit, a refused value neither marks the record modified nor touches the stored KM
    // of 10.
    QVERIFY_THROWS_EXCEPTION(InputError, f.people->setFieldText("KM", "on iki"));
    QVERIFY(!f.people->isModified());
    QCOMPARE(f.people->fieldValue("KM").toInt(), 10);
}

void TestDataSet::textIntoTimestampAndYesNo_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Rows with an invalid expected value must make setFieldText throw InputError.
    QTest::addColumn<QVariant>("stored"); // invalid: refused
    // A timestamp given a date alone is stored at midnight.
    QTest::newRow("date only") << "TS"
                               << "31.12.2010"
                               << QVariant(QDateTime(QDate(2010, 12, 31), QTime(0, 0)));
    QTest::newRow("date and time")
        << "TS"
        << "31.12.2010 17:45" << QVariant(QDateTime(QDate(2010, 12, 31), QTime(17, 45)));
    QTest::newRow("bad time") << "TS"
                              << "31.12.2010 25:00" << QVariant();
    // Yes/no text is read without regard to case: "True" and "false" both convert.
    QTest::newRow("True") << "YES_NO"
                          << "True" << QVariant(true);
    QTest::newRow("False") << "YES_NO"
                           << "false" << QVariant(false);
    QTest::newRow("not yes or no") << "YES_NO"
                                   << "belki" << QVariant();
}

void TestDataSet::textIntoTimestampAndYesNo()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QVariant, stored);
    Fixture f;
    // The table exists only in this test's database; only an update statement is set, which is all
    // a post of an existing row needs here.
    f.connection.executeScript("create table x (id integer not null primary key, ts timestamp, "
                               "yes_no boolean); insert into x (id) values (1);");
    DataSet x(&f.connection, f.transaction.get());
    x.setSelectSql("select * from x");
    x.setUpdateSql("update x set ts = :ts, yes_no = :yes_no where id = :old_id");
    x.open();
    if (!stored.isValid()) {
        QVERIFY_THROWS_EXCEPTION(InputError, x.setFieldText(field, text));
        return;
    }
    x.setFieldText(field, text);
    x.post();
    QCOMPARE(x.fieldValue(field), stored);
}

void TestDataSet::failedPostKeepsEditing()
{
    Fixture f;
    f.people->open();
    // Forty characters exceed VARCHAR(30), so the server refuses the post.
    f.people->setFieldText("NAME", QString(40, 'x')); // longer than the column
    QVERIFY_THROWS_EXCEPTION(fb::Error, f.people->post());
    // The failed post leaves the record in edit with the typed text kept, so it can be corrected
    // and posted again.
    QCOMPARE(f.people->state(), DataSet::State::Edit);
    QCOMPARE(f.people->fieldValue("NAME").toString(), QString(40, 'x'));
    f.people->setFieldText("NAME", "kısa");
    f.people->post();
    QCOMPARE(f.people->fieldValue("NAME").toString(), QString("kısa"));
}

void TestDataSet::deleteAndCancel()
{
    Fixture f;
    f.people->open();
    f.people->last();
    // Removing the last of three leaves two rows with the new last one, person 2, current.
    f.people->remove();
    QCOMPARE(f.people->recordCount(), 2);
    QCOMPARE(f.people->currentIndex(), 1);
    f.people->edit();
    f.people->setFieldText("NAME", "değişti");
    // Cancel restores the stored name of person 2.
    f.people->cancel();
    QCOMPARE(f.people->fieldValue("NAME").toString(), QString("ayşe güneş"));
    // Rolling back undoes the delete in the database, and the data set re-reads to show all three
    // again.
    f.transaction->rollbackRetaining();
    QCOMPARE(f.people->recordCount(), 3); // the delete is undone and shown again
}

void TestDataSet::cancelledNewRecordReturnsToTheOneBefore_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("sorted");
    QTest::newRow("first") << 1 << QString() << false;
    QTest::newRow("middle") << 2 << QString() << false;
    // The filter "e" keeps persons 1 and 2; person 3's name has no "e" once folded.
    QTest::newRow("under a filter") << 1 << "e" << false;
    // Sorted by name, person 2 ("ayşe") comes first, then 3, then 1.
    QTest::newRow("sorted by name") << 2 << QString() << true;
}

void TestDataSet::cancelledNewRecordReturnsToTheOneBefore()
{
    QFETCH(int, key);
    QFETCH(QString, filter);
    QFETCH(bool, sorted);
    Fixture f;
    f.people->open();
    if (!filter.isEmpty())
        f.people->setTextFilter({{f.people->fieldIndex("NAME"), filter}});
    if (sorted)
        f.people->sortByDisplayText(f.people->fieldIndex("NAME"));
    QVERIFY(f.people->locate("ID", key));
    const int row = f.people->currentIndex();
    const int count = f.people->recordCount();
    f.people->insert();
    f.people->setFieldText("NAME", "vazgeçilecek");
    // Cancel must leave the count, the key and the row exactly as before the insert, whatever the
    // filter or sort.
    f.people->cancel();
    QCOMPARE(f.people->recordCount(), count);
    QCOMPARE(f.people->keyValue().toInt(), key);
    QCOMPARE(f.people->currentIndex(), row);
}

// Saving a record that the filter hides keeps it in view and current, so
// that the user sees what was saved; the next filter decides afresh.
void TestDataSet::savedRecordStaysInViewUntilTheFilterChanges()
{
    Fixture f;
    f.people->open();
    const int name = f.people->fieldIndex("NAME");
    // Folded names containing "e" are those of persons 1 and 2.
    f.people->setTextFilter({{name, "e"}});
    QCOMPARE(f.people->recordCount(), 2);
    f.people->insert();
    f.people->setFieldText("NAME", "Tuba");
    f.people->post();
    f.transaction->commitRetaining();
    f.people->fullRefresh();
    // "Tuba" has no "e" yet stays after the refresh, making three rows, and remains current with
    // key 4.
    QCOMPARE(f.people->recordCount(), 3);
    QCOMPARE(f.people->keyValue().toInt(), 4);
    QCOMPARE(f.people->fieldText("NAME"), QString("Tuba"));
    // An edit saved under the filter stays too.
    QVERIFY(f.people->locate("ID", 1));
    f.people->setFieldText("NAME", "Ali");
    f.people->post();
    f.people->fullRefresh();
    // Renamed to "Ali", person 1 no longer matches but is still shown.
    QCOMPARE(f.people->recordCount(), 3);
    QCOMPARE(f.people->keyValue().toInt(), 1);
    f.people->setTextFilter({{name, "e"}});
    // Setting the filter again decides afresh, leaving only person 2.
    QCOMPARE(f.people->recordCount(), 1);
    f.people->clearFilter();
    // Without a filter all four people show: the three first ones and Tuba.
    QCOMPARE(f.people->recordCount(), 4);
}

void TestDataSet::fullRefreshReturnsToSameKey()
{
    Fixture f;
    f.people->open();
    f.people->locate("ID", 2);
    // Key 0 sorts before all others under "order by id", so person 2 moves from index 1 to 2 after
    // the refresh.
    f.connection.executeImmediate("insert into p (id, name) values (0, 'önce')");
    f.people->fullRefresh();
    QCOMPARE(f.people->recordCount(), 4);
    QCOMPARE(f.people->keyValue().toInt(), 2);
    QCOMPARE(f.people->currentIndex(), 2);
}

void TestDataSet::rollbackRereadsBrowsingSets()
{
    Fixture f;
    f.people->open();
    DataSet other(&f.connection, f.transaction.get());
    other.setSelectSql("select * from p");
    other.open();
    f.people->insert();
    f.people->setFieldText("NAME", "geçici");
    f.people->post();
    other.fullRefresh();
    QCOMPARE(other.recordCount(), 4);
    // Both data sets share the transaction, and both drop the posted row after the rollback.
    f.transaction->rollbackRetaining(); // undoes the post for every set on the transaction
    QCOMPARE(other.recordCount(), 3);
    QCOMPARE(f.people->recordCount(), 3);
}

void TestDataSet::detailFollowsMaster()
{
    Fixture f;
    f.people->open();
    f.items->open();
    // Person 1 owns items 1 and 2, person 2 owns "baret" and person 3 owns none.
    QCOMPARE(f.items->recordCount(), 2);
    f.people->next();
    QCOMPARE(f.items->recordCount(), 1);
    QCOMPARE(f.items->fieldValue("WHAT").toString(), QString("baret"));
    // A new detail row takes the master's key; its re-read finds it again.
    f.items->insert();
    f.items->setFieldValue("P_ID", f.people->keyValue());
    f.items->setFieldText("WHAT", "yelek");
    // The posted row is re-read through the refresh statement, which needs P_ID to equal the
    // master key set just before.
    f.items->post();
    QCOMPARE(f.items->fieldValue("WHAT").toString(), QString("yelek"));
    QCOMPARE(f.items->recordCount(), 2);
    f.people->next();
    QCOMPARE(f.items->recordCount(), 0);
    // Going back to person 2 shows two items, so the posted item is still there in the
    // transaction.
    f.people->prior();
    QCOMPARE(f.items->recordCount(), 2);
}

void TestDataSet::blobsAreReadWhenAsked()
{
    Fixture f;
    f.people->open();
    // Sixty thousand bytes, well beyond a single short value, are written and read back whole.
    const QByteArray jpeg(60000, '\xd8');
    f.people->setFieldValue("PHOTO", jpeg);
    f.people->post();
    QCOMPARE(f.people->fieldBlob("PHOTO"), jpeg);
    // Editing another field keeps the stored picture untouched.
    f.people->setFieldText("KM", "1");
    f.people->post();
    f.people->fullRefresh();
    QCOMPARE(f.people->fieldBlob("PHOTO"), jpeg);
    // An empty byte array is written as NULL.
    f.people->setFieldValue("PHOTO", QByteArray());
    f.people->post();
    QVERIFY(f.people->fieldValue("PHOTO").isNull());
}

void TestDataSet::textFilterIgnoresTurkishCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("small dotted i finds İ") << "çeli" << QList<int>{1};
    QTest::newRow("dotless ı finds I") << "ışık" << QList<int>{3};
    QTest::newRow("capitals find small") << "AYŞE" << QList<int>{2};
    // Each of the three names holds a ü once folded: ŞÜKRÜ, güneş and ÖZTÜRK.
    QTest::newRow("common letters") << "ü" << QList<int>{1, 2, 3};
    QTest::newRow("nothing") << "xyz" << QList<int>{};
    QTest::newRow("empty shows all") << "" << QList<int>{1, 2, 3};
}

void TestDataSet::textFilterIgnoresTurkishCase()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, ids);
    Fixture f;
    f.people->open();
    f.people->setTextFilter({{f.people->fieldIndex("NAME"), typed}});
    QList<int> seen;
    for (int r = 0; r < f.people->recordCount(); ++r)
        seen << f.people->value(r, 0).toInt();
    QCOMPARE(seen, ids);
    // A filter that leaves rows makes the first one current; one that leaves none leaves no
    // current record.
    QCOMPARE(f.people->currentIndex(), ids.isEmpty() ? -1 : 0);
}

void TestDataSet::sortsByDisplayedText()
{
    Fixture f;
    // Dates are set so that their day-first texts sort in a different order than the dates
    // themselves.
    f.connection.executeImmediate("update p set born = '2001-02-01' where id = 1");
    f.connection.executeImmediate("update p set born = '1999-01-02' where id = 2");
    f.connection.executeImmediate("update p set born = '2000-03-15' where id = 3");
    f.people->open();
    f.people->locate("ID", 2);
    // Day-first texts: "01.02.2001" < "02.01.1999" < "15.03.2000".
    f.people->sortByDisplayText(f.people->fieldIndex("BORN"));
    QList<int> order;
    for (int r = 0; r < 3; ++r)
        order << f.people->value(r, 0).toInt();
    QCOMPARE(order, (QList<int>{1, 2, 3}));
    QCOMPARE(f.people->keyValue().toInt(), 2); // still on the same person
    // Turkish collation: Ç after C, Ş after S, İ/I handled as letters of their own.
    f.people->sortByDisplayText(f.people->fieldIndex("NAME"), Qt::DescendingOrder);
    order.clear();
    for (int r = 0; r < 3; ++r)
        order << f.people->value(r, 0).toInt();
    QCOMPARE(order, (QList<int>{1, 3, 2})); // Ş > I > a
}

// Footer sums and the grid's text sharing read the stored rows directly; the
// record being edited counts with its pending value and has no stored bytes.
void TestDataSet::sumAndStoredBytesFollowFilterAndEdits()
{
    Fixture f;
    DataSet &p = *f.people;
    p.open();
    const int km = p.fieldIndex("KM"), code = p.fieldIndex("CODE");
    // KM totals 10 + 20 + 30 = 60; with the filter only person 2's 20 counts.
    QCOMPARE(p.sum(km), 60.0);
    p.setTextFilter({{p.fieldIndex("NAME"), "güneş"}});
    QCOMPARE(p.sum(km), 20.0);
    p.clearFilter();
    p.first();
    p.setFieldValue("KM", 100);
    // The pending 100 replaces record 1's stored 10: 100 + 20 + 30 = 150.
    QCOMPARE(p.sum(km), 150.0);
    // sourceRow maps the view row to the stored row; the record being edited has no stored bytes
    // yet.
    QVERIFY(p.sourceValueBytes(p.sourceRow(0), code).isEmpty());
    p.post();
    // After the post, the codes "ab" and "cd" give different bytes; once record 2's code is also
    // "ab" the bytes are equal.
    QVERIFY(p.sourceValueBytes(0, code) != p.sourceValueBytes(1, code));
    p.setCurrentIndex(1);
    p.setFieldText("CODE", "ab");
    p.post();
    QCOMPARE(p.sourceValueBytes(0, code), p.sourceValueBytes(1, code));
    // A negative field index sums to zero.
    QCOMPARE(p.sum(-1), 0.0);
}

void TestDataSet::modelFollowsDataSet()
{
    Fixture f;
    DataSetModel model(f.people.get());
    // "MISSING" names no field of p, so its column shows no data.
    model.setColumns({{"NAME", "Adı"}, {"KM", "KM", Qt::AlignRight}, {"MISSING", "Yok"}});
    f.people->open();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Adı"));
    QCOMPARE(model.index(1, 0).data().toString(), QString("ayşe güneş"));
    QVERIFY(!model.index(1, 2).data().isValid());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // One insert in the data set gives exactly one rowsInserted in the model.
    f.people->insert();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 4);
    f.people->setFieldText("NAME", "Model");
    QVERIFY(changed.count() > 0);
    QCOMPARE(model.index(3, 0).data().toString(), QString("Model"));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Cancelling the new record removes its row from the model as well.
    f.people->cancel();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model.rowCount(), 3);
}

// Runs the tests with a QCoreApplication only; the moc include is needed because the Q_OBJECT test
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
