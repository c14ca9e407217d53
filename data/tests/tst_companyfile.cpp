// A new company's database file: a byte-for-byte copy of the empty template,
// never over an existing file, named after the moment of saving, and nothing
// left behind when any step fails.

#include "core/error.h"
#include "data/companyfile.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

// Each case works in its own temporary folder on copies of the one company database made in
// initTestCase, so only that single creation pays for running the schema script.
class TestCompanyFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copyIsByteForByteAndNeverOverwrites();
    void newDatabaseNamedAfterTheMoment();
    void takenNamesAreSkipped();
    void failureLeavesNothing_data();
    void failureLeavesNothing();

private:
    static QByteArray readAll(const QString &path);
    static QStringList files(const QString &folder);

    QTemporaryDir m_dir;
    QString m_template; // a company database made once, copied into each case
};

// Gives an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray TestCompanyFile::readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Only plain files are listed, by name, so the Bos_Data subfolder never shows up when a case
// compares a folder before and after.
QStringList TestCompanyFile::files(const QString &folder)
{
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot))
        out << name;
    return out;
}

void TestCompanyFile::initTestCase()
{
    m_template = m_dir.filePath("DATA.FDB");
    // Made once for the whole test program; the cases copy this file rather than create a database
    // each.
    data::createCompanyDatabase(m_template);
}

void TestCompanyFile::copyIsByteForByteAndNeverOverwrites()
{
    QTemporaryDir dir;
    const QString to = dir.filePath("X.FDB");
    QVERIFY(data::copyToNewFile(m_template, to));
    QCOMPARE(readAll(to), readAll(m_template));

    // An existing file keeps its bytes.
    QFile other(dir.filePath("Y.FDB"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("başka firma");
    other.close();
    // copyToNewFile returns false when the destination exists, and the comparison below shows it
    // did not write over the other file's bytes.
    QVERIFY(!data::copyToNewFile(m_template, other.fileName()));
    QCOMPARE(readAll(other.fileName()), QByteArray("başka firma"));
}

void TestCompanyFile::newDatabaseNamedAfterTheMoment()
{
    QTemporaryDir folder;
    // createCompanyDatabaseFile takes its template from Bos_Data/DATA.FDB under the data folder,
    // so the case puts a copy there.
    QVERIFY(QDir(folder.path()).mkpath("Bos_Data"));
    QVERIFY(QFile::copy(m_template, folder.filePath("Bos_Data/DATA.FDB")));
    const QDateTime when(QDate(2010, 12, 31), QTime(14, 5, 9));
    // As expected here, the base name is the year, then the hour, minute and second in two digits
    // each: 14:05:09 in 2010 gives 2010_14_05_09.
    QCOMPARE(data::companyBaseName(when), QString("2010_14_05_09"));

    const auto first = data::createCompanyDatabaseFile(folder.path(), when);
    QCOMPARE(first.dataYol, QString("2010_14_05_09"));
    QCOMPARE(first.path, folder.filePath("2010_14_05_09.FDB"));
    // Throws if the new file does not open as a company database, which would fail the case.
    data::checkCompanyDatabase(first.path); // opens as a company database
    const QByteArray firstBytes = readAll(first.path);
    QVERIFY(!firstBytes.isEmpty());

    // Saved in the same second: the first file stays as it was.
    const auto second = data::createCompanyDatabaseFile(folder.path(), when);
    // A second save in the same second gets the suffix _2 instead of replacing the first file.
    QCOMPARE(second.dataYol, QString("2010_14_05_09_2"));
    QCOMPARE(readAll(first.path), firstBytes);
    QCOMPARE(files(folder.path()), QStringList({"2010_14_05_09.FDB", "2010_14_05_09_2.FDB"}));
}

void TestCompanyFile::takenNamesAreSkipped()
{
    // A company may name a file that is not there (deleted by hand): its
    // name is still not given to a new company.
    QTemporaryDir folder;
    // Same template set-up as the case above.
    QVERIFY(QDir(folder.path()).mkpath("Bos_Data"));
    QVERIFY(QFile::copy(m_template, folder.filePath("Bos_Data/DATA.FDB")));
    const QDateTime when(QDate(2011, 1, 2), QTime(3, 4, 5));
    // The predicate says which names are already given to a company; the first candidate is taken
    // by it, so the file gets the _2 name although nothing lies at the first.
    const auto made = data::createCompanyDatabaseFile(
        folder.path(), when, [](const QString &name) { return name == "2011_03_04_05"; });
    QCOMPARE(made.dataYol, QString("2011_03_04_05_2"));
    QCOMPARE(files(folder.path()), QStringList({"2011_03_04_05_2.FDB"}));
}

void TestCompanyFile::failureLeavesNothing_data()
{
    QTest::addColumn<QString>("templateKind"); // what lies at Bos_Data/DATA.FDB
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<QString>("folder"); // empty: the case's own folder
    QTest::addColumn<QString>("sentence");

    // An empty templateKind leaves Bos_Data without a DATA.FDB at all.
    QTest::newRow("no template") << "" << false << ""
                                 << "Boş firma veri tabanı bulunamadı";
    QTest::newRow("template not a database") << "text" << false << ""
                                             << "Kopyalanan veri tabanı açılamadı";
    QTest::newRow("template not a company database")
        << "catalogue" << false << ""
        << "Kopyalanan dosya bir firma veri tabanı değil";
    // Disk full keeps a valid company template, so the failure can only come from writing the
    // copy.
    QTest::newRow("disk full") << "company" << true << ""
                               << "Yeni firma veri tabanı yazılamadı";
    // Here the data folder is not the case's own folder, so the copy never reaches it and the case
    // folder must stay as it was.
    QTest::newRow("data folder missing") << "company" << false << "/nonexistent/orv"
                                         << "Veri klasörü bulunamadı";
    QTest::newRow("server address") << "company" << false << "localhost:/srv/orv"
                                    << "Veri klasörü bir sunucu adresi";
}

void TestCompanyFile::failureLeavesNothing()
{
    QFETCH(QString, templateKind);
    QFETCH(bool, diskFull);
    QFETCH(QString, folder);
    QFETCH(QString, sentence);

    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("Bos_Data"));
    const QString templatePath = dir.filePath("Bos_Data/DATA.FDB");
    if (templateKind == "company") {
        QVERIFY(QFile::copy(m_template, templatePath));
    } else if (templateKind == "catalogue") {
        data::createCatalogueDatabase(templatePath);
    } else if (templateKind == "text") {
        QFile f(templatePath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100000, 'x'));
    }
    const QString dataFolder = folder.isEmpty() ? dir.path() : folder;
    // Taken after the template is in place: whatever the failure, the case folder must end up with
    // exactly these files.
    const QStringList before = files(dir.path());

    // A file size limit stands in for a full disk (root may write anywhere).
    rlimit old{};
    if (diskFull) {
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which would end the test process; with the
        // signal ignored the write fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // 64 KiB is less than the template's size, so the copy fails part way through.
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    QString text;
    try {
        data::createCompanyDatabaseFile(dataFolder, QDateTime(QDate(2012, 5, 6), QTime(7, 8, 9)));
    } catch (const orv::Error &e) {
        text = e.message();
    }
    // Restored before any check, so a failing QVERIFY cannot leave the limit in force for later
    // cases.
    if (diskFull)
        setrlimit(RLIMIT_FSIZE, &old);

    // Only the start of the message is compared; details may follow the sentence.
    QVERIFY2(text.startsWith(sentence), qPrintable(text));
    QCOMPARE(files(dir.path()), before);
}

QTEST_GUILESS_MAIN(TestCompanyFile)
#include "tst_companyfile.moc"
