// The Firebird client layer against real embedded databases.

#include "fb/connection.h"
#include "fb/statement.h"
#include "fb/testing/tempdatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace fb;

// Qt Test runs each private slot as one test case; a slot ending in _data fills a table of rows,
// and the slot with the same name minus that suffix then runs once per row, reading the row with
// QFETCH.
class TestFb : public QObject
{
    Q_OBJECT

private slots:
    void namedParameters_data();
    void namedParameters();
    void roundTripsEveryKind();
    void scriptKeepsProcedureBodies();
    void retainingCommitAndRollback();
    void lockConflictFailsAtOnce();
    void closingCommitsOpenTransactions();
    void generatorValuesAreNeverRolledBack();
    void errorsCarryTheEngineText_data();
    void errorsCarryTheEngineText();
    void lockFolderIsTheDataFolders_data();
    void lockFolderIsTheDataFolders();
    void tooLongTextIsRefused();
};

void TestFb::namedParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");
    // Each row gives the input text, the text expected after rewriting, and the name of each "?"
    // position in order.
    QTest::newRow("plain") << "select * from t where id=:id"
                           << "select * from t where id=?" << QStringList{"ID"};
    // :A and :a name the same parameter because case is ignored, yet each use gets its own
    // position, so three "?" come out with A listed twice.
    QTest::newRow("twice") << "update t set a=:A where id=:old_id or b=:a"
                           << "update t set a=? where id=? or b=?"
                           << QStringList{"A", "OLD_ID", "A"};
    // A colon inside a string literal, a quoted identifier, a line comment or a block comment is
    // not a parameter; only :c is rewritten.
    QTest::newRow("quoted text and names")
        << "select ':x', \"a:b\" from t where c=:c -- :d\n/* :e */"
        << "select ':x', \"a:b\" from t where c=? -- :d\n/* :e */" << QStringList{"C"};
    // The doubled quote '' does not end the literal, so :no stays inside the string and only :yes
    // becomes a parameter.
    QTest::newRow("doubled quote") << "select 'it''s :no' from t where a = :yes"
                                   << "select 'it''s :no' from t where a = ?" << QStringList{"YES"};
    // A plain "?" is kept with an empty name, so the names stay lined up with the positions: ""
    // for the first, "P1" for the second.
    QTest::newRow("positional kept") << "select ? from t where a=:p1"
                                     << "select ? from t where a=?" << QStringList{"", "P1"};
}

void TestFb::namedParameters()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QStringList, names);
    // The rewrite works on the text alone, so these rows need no database.
    const NamedSql n = parseNamedParameters(sql);
    QCOMPARE(n.sql, expected);
    QCOMPARE(n.positions, names);
}

void TestFb::roundTripsEveryKind()
{
    testing::TempDatabase db;
    Connection c;
    c.open(db.options());
    c.executeImmediate("create table t (id integer not null primary key, i bigint, s smallint, "
                       "d numeric(15,2), f double precision, v varchar(20), ch char(6), "
                       "dt date, tm time, ts timestamp, tb blob sub_type text, bb blob, "
                       "bo boolean)");
    Transaction t(&c);
    Statement ins(c, t,
                  "insert into t values (:id, :i, :s, :d, :f, :v, :ch, :dt, :tm, :ts, :tb, "
                  ":bb, :bo)");
    // The bytes follow k*7 (wrapping in char), so a blob read back truncated, shifted or reordered
    // would not compare equal.
    QByteArray binary(100000, '\0');
    for (int k = 0; k < binary.size(); ++k)
        binary[k] = char(k * 7);
    // Five thousand copies of one non-ASCII letter plus more such letters, so the text blob holds
    // a long multi-byte string.
    const QString longText = QString(5000, QChar(0x15F)) + "IĞÜŞÖÇ";
    ins.setParameter("id", 1);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so an equal read-back
    // shows the bigint travelled as an integer rather than through a double.
    ins.setParameter("i", qlonglong(9007199254740993LL));
    ins.setParameter("s", -5);
    // The column is numeric(15,2), so the value is stored as a scaled integer and comes back as a
    // double; column() reports its kind as Decimal.
    ins.setParameter("d", 1234567.89);
    ins.setParameter("f", -0.125);
    ins.setParameter("v", QString("İstanbul ışık"));
    // The column is char(6), so the engine pads "ab" to six characters; the read-back check shows
    // the padding is removed.
    ins.setParameter("ch", "ab");
    ins.setParameter("dt", QDate(1899, 12, 31));
    ins.setParameter("tm", QTime(23, 59, 58));
    ins.setParameter("ts", QDateTime(QDate(2010, 12, 31), QTime(17, 45, 30)));
    ins.setParameter("tb", longText);
    ins.setParameter("bb", binary);
    ins.setParameter("bo", true);
    ins.execute();
    // The same prepared statement is run again after clearing, so every parameter except id goes
    // in as NULL.
    ins.clearParameters();
    ins.setParameter("id", 2); // every other column NULL
    ins.execute();

    // select * returns the columns in table order under their upper-case unquoted names, which
    // value("I") and the others then look up.
    Statement sel(c, t, "select * from t order by id");
    sel.open();
    QVERIFY(sel.fetch());
    QCOMPARE(sel.value("I").toLongLong(), 9007199254740993LL);
    QCOMPARE(sel.value("S").toInt(), -5);
    QCOMPARE(sel.value("D").toDouble(), 1234567.89);
    QCOMPARE(sel.column(sel.columnIndex("D")).kind, Kind::Decimal);
    QCOMPARE(sel.value("F").toDouble(), -0.125);
    QCOMPARE(sel.value("V").toString(), QString("İstanbul ışık"));
    QCOMPARE(sel.value("CH").toString(), QString("ab")); // padding of CHAR removed
    QCOMPARE(sel.value("DT").toDate(), QDate(1899, 12, 31));
    QCOMPARE(sel.value("TM").toTime(), QTime(23, 59, 58));
    QCOMPARE(sel.value("TS").toDateTime(), QDateTime(QDate(2010, 12, 31), QTime(17, 45, 30)));
    QCOMPARE(sel.value("TB").toString(), longText);
    QCOMPARE(sel.value("BB").toByteArray(), binary);
    QCOMPARE(sel.value("BO").toBool(), true);
    QVERIFY(sel.fetch());
    // Column 0 is the non-null id, so the check starts at 1; a NULL must show both in isNull() and
    // as an invalid QVariant.
    for (int k = 1; k < sel.columnCount(); ++k)
        QVERIFY2(sel.isNull(k) && !sel.value(k).isValid(), qPrintable(sel.column(k).name));
    QVERIFY(!sel.fetch());
}

void TestFb::scriptKeepsProcedureBodies()
{
    testing::TempDatabase db;
    Connection c;
    c.open(db.options());
    c.executeScript("create table t (a integer, b integer); -- comment; with semicolon\n"
                    "SET TERM ^ ;\n"
                    "create trigger t_bi for t before insert as\n"
                    "begin\n  new.b = new.a * 2; /* ; */\nend^\n"
                    "SET TERM ; ^\n"
                    "insert into t (a) values (21);\n");
    Transaction t(&c);
    Statement s(c, t, "select b from t");
    s.open();
    QVERIFY(s.fetch());
    QCOMPARE(s.value(0).toInt(), 42);
}

void TestFb::retainingCommitAndRollback()
{
    testing::TempDatabase db;
    Connection writer, reader;
    writer.open(db.options());
    reader.open(db.options());
    writer.executeImmediate("create table t (a integer)");
    // Two attachments, so the reader counts only rows the writer has committed.
    Transaction tw(&writer), tr(&reader);
    // Each count prepares a new statement in the same reader transaction tr, so these checks
    // depend on tr seeing commits made after it began.
    auto count = [&] {
        Statement s(reader, tr, "select count(*) from t");
        s.open();
        s.fetch();
        return s.value(0).toInt();
    };
    Statement ins(writer, tw, "insert into t values (:a)");
    ins.setParameter("a", 1);
    ins.execute();
    QCOMPARE(count(), 0); // not yet committed
    // commitRetaining publishes the row yet keeps tw active, so ins stays prepared and usable.
    tw.commitRetaining();
    QVERIFY(tw.isActive());
    QCOMPARE(count(), 1);
    ins.execute();
    // The second insert is undone; with the third insert committed, the count is 2: the first and
    // third rows.
    tw.rollbackRetaining();
    QVERIFY(tw.isActive());
    ins.execute(); // the statement still works in the retained transaction
    tw.commitRetaining();
    QCOMPARE(count(), 2);
}

void TestFb::lockConflictFailsAtOnce()
{
    testing::TempDatabase db;
    Connection a, b;
    a.open(db.options());
    b.open(db.options());
    a.executeImmediate("create table t (id integer, v integer)");
    a.executeImmediate("insert into t values (1, 0)");
    Transaction ta(&a), tb(&b);
    Statement ua(a, ta, "update t set v = 1 where id = 1");
    // ua changes the row and leaves the change uncommitted in ta.
    ua.execute();
    Statement ub(b, tb, "update t set v = 2 where id = 1");
    // The timer bounds the refusal below 2000 ms, showing the second writer gets an error instead
    // of waiting for ta to end.
    QElapsedTimer timer;
    timer.start();
    try {
        ub.execute();
        QFAIL("the second writer must be refused");
    } catch (const Error &e) {
        QVERIFY2(e.isLockConflict(), qPrintable(e.message()));
        QVERIFY(e.message().contains("update conflicts"));
    }
    QVERIFY(timer.elapsed() < 2000);
    ta.commitRetaining();
    tb.rollbackRetaining(); // still usable after the conflict
}

void TestFb::closingCommitsOpenTransactions()
{
    testing::TempDatabase db;
    {
        Connection c;
        c.open(db.options());
        c.executeImmediate("create table t (a integer)");
        Transaction t(&c);
        Statement s(c, t, "insert into t values (7)");
        s.execute();
        // Closing the connection commits t and ends it; the fresh attachment below then counts the
        // inserted row.
        c.close();
        QVERIFY(!t.isActive());
    }
    Connection c;
    c.open(db.options());
    Transaction t(&c);
    Statement s(c, t, "select count(*) from t");
    s.open();
    s.fetch();
    QCOMPARE(s.value(0).toInt(), 1);
}

void TestFb::generatorValuesAreNeverRolledBack()
{
    testing::TempDatabase db;
    Connection c;
    c.open(db.options());
    c.executeImmediate("create generator gen_t_id");
    Transaction t(&c);
    // Each call advances the generator and returns the new value; the rollback does not undo the
    // step, so the next call gives 2.
    QCOMPARE(c.generatorValue(t, "GEN_T_ID"), 1);
    t.rollbackRetaining();
    QCOMPARE(c.generatorValue(t, "GEN_T_ID"), 2);
    // A name carrying extra SQL must raise Error.
    QVERIFY_THROWS_EXCEPTION(Error, c.generatorValue(t, "X; drop table t"));
}

void TestFb::errorsCarryTheEngineText_data()
{
    // The file to open: "missing", "junk" (not a database), "damaged" (a
    // database whose first page is overwritten) or "held" (open in another
    // program); the Turkish sentence above, and the engine's text below it.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << "missing"
                             << "Veritabanı dosyası bulunamadı."
                             << "No such file or directory";
    QTest::newRow("not a database") << "junk"
                                    << "Dosya bir veritabanı değil ya da bozulmuş."
                                    << "JUNK.FDB";
    QTest::newRow("damaged") << "damaged"
                             << "Dosya bir veritabanı değil ya da bozulmuş."
                             << "DAMAGED.FDB";
    QTest::newRow("held by another program")
        << "held"
        << "Veritabanı dosyası şu anda başka bir program tarafından açık tutuluyor"
        << "Database already opened with engine instance";
}

void TestFb::errorsCarryTheEngineText()
{
    QFETCH(QString, file);
    QFETCH(QString, sentence);
    QFETCH(QString, text);
    // The file name is upper-cased, so the engine's message for the junk and damaged cases
    // contains JUNK.FDB or DAMAGED.FDB.
    testing::TempDatabase db(file.toUpper() + ".FDB");
    const QString path = db.path();
    QProcess other;
    if (file == "missing") {
        QVERIFY(QFile::remove(path));
    } else if (file == "junk" || file == "damaged") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (file == "junk")
            QVERIFY(f.resize(0));
        // Junk is emptied and filled with 5000 'x' bytes; damaged keeps its size and has its first
        // 1024 bytes overwritten.
        f.write(QByteArray(file == "junk" ? 5000 : 1024, 'x'));
    } else {
        // isql holds the file open through its own embedded engine; the file
        // it touches says that it is attached.
        const QString attached = db.folder() + "/attached";
        other.start("isql-fb", {"-user", "SYSDBA", path});
        QVERIFY(other.waitForStarted());
        // isql runs the shell command only after it has attached, so the marker file proves the
        // database is held; QTRY polls for it for up to ten seconds.
        other.write(QString("shell touch %1;\n").arg(attached).toUtf8());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(attached), 10000);
    }
    Connection c;
    try {
        c.open(db.options());
        QFAIL("opening must fail");
    } catch (const Error &e) {
        // text() carries the sentence for the user and detail() the engine's own words; what()
        // must match the full message().
        QVERIFY2(e.text().startsWith(sentence), qPrintable(e.message()));
        QVERIFY2(e.detail().contains(text, Qt::CaseInsensitive), qPrintable(e.message()));
        QCOMPARE(QString::fromUtf8(e.what()), e.message());
    }
    // A failed open leaves the connection closed.
    QVERIFY(!c.isOpen());
    if (other.state() != QProcess::NotRunning) {
        // Closing isql's input ends its session so it exits before the test finishes.
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished());
    }
}

// The engine's lock files go into the data folder, never into the shared
// default folder: a data folder that is missing or that cannot take the
// lock folder is refused with a sentence about the data folder.
void TestFb::lockFolderIsTheDataFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("usable") << "usable" << QString();
    QTest::newRow("missing") << "missing"
                             << "Veri klasörü bulunamadı";
    QTest::newRow("read-only") << "read-only"
                               << "Veri klasörüne yazılamıyor";
}

void TestFb::lockFolderIsTheDataFolders()
{
    QFETCH(QString, folder);
    QFETCH(QString, sentence);
    QTemporaryDir dir;
    QString dataFolder = dir.filePath("veri");
    if (folder != "missing")
        QVERIFY(QDir().mkdir(dataFolder));
    if (folder == "read-only") {
        // Permission bits do not stop root: a folder of a read-only file system does.
        if (::geteuid() == 0)
            dataFolder = "/proc/self";
        else
            QVERIFY(QFile::setPermissions(dataFolder, QFile::ReadOwner | QFile::ExeOwner));
    }
    // The variable is saved and unset, so what is read back afterwards was set only by
    // configureLockDirectory; it is restored before any check so a failing check cannot leave it
    // changed for other tests.
    const QByteArray before = qgetenv("FIREBIRD_LOCK");
    qunsetenv("FIREBIRD_LOCK");
    QString refused;
    try {
        Connection::configureLockDirectory(dataFolder);
    } catch (const Error &e) {
        refused = e.message();
    }
    const QByteArray chosen = qgetenv("FIREBIRD_LOCK");
    qputenv("FIREBIRD_LOCK", before);
    if (sentence.isEmpty()) {
        QCOMPARE(refused, QString());
        // The chosen lock folder is .firebird-lock inside the data folder, and it has already been
        // created.
        QCOMPARE(QString::fromLocal8Bit(chosen), QDir(dataFolder).filePath(".firebird-lock"));
        QVERIFY(QFileInfo(QString::fromLocal8Bit(chosen)).isDir());
    } else {
        QVERIFY2(refused.startsWith(sentence), qPrintable(refused));
        // The refusal names the data folder that was given.
        QVERIFY(refused.contains(dataFolder));
        QVERIFY(chosen.isEmpty()); // nothing chosen: no connection is tried with a default
        QVERIFY(!QFileInfo::exists(dir.filePath("veri/.firebird-lock")) || folder == "usable");
    }
    if (folder == "missing")
        QVERIFY(!QFileInfo::exists(dataFolder)); // a mistyped folder is not created
}

void TestFb::tooLongTextIsRefused()
{
    testing::TempDatabase db;
    Connection c;
    c.open(db.options());
    c.executeImmediate("create table t (v varchar(3))");
    Transaction t(&c);
    Statement s(c, t, "insert into t values (:v)");
    s.setParameter("v", "ışı"); // three letters fit, though six bytes
    s.execute();
    // Four characters exceed varchar(3), so this execute must raise Error.
    s.setParameter("v", "abcd");
    QVERIFY_THROWS_EXCEPTION(Error, s.execute());
}

// Runs the tests with a non-GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestFb)
#include "tst_fb.moc"
