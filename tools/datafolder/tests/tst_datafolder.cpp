// The data-folder library against real embedded databases: making a data
// folder, refusing to touch an existing one, the settings file, and the
// demonstration data the lists and benchmarks rely on.

#include "datafolder.h"

#include "data/schema.h"
#include "data/testing/emptydatabases.h"
#include "fb/connection.h"
#include "fb/statement.h"
#include "settings/settingspaths.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace datafolder;

namespace {

// A read-only look into a database.
class Db
{
public:
    // Opens a connection to the database file at path with default options; any failure to open is
    // left to fb::Connection to report.
    explicit Db(const QString &path)
    {
        fb::ConnectOptions o;
        o.database = path;
        c.open(o);
    }
    // Runs sql in the Db's one transaction, binds each map entry to the named parameter with the
    // same key (so {"P1", date} fills :P1), and returns every fetched row as its column values in
    // select order; a query with no rows gives an empty list.
    QList<QVariantList> rows(const QString &sql, const QVariantMap &params = {})
    {
        fb::Statement s(c, t, sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            s.setParameter(it.key(), it.value());
        s.open();
        QList<QVariantList> out;
        while (s.fetch()) {
            QVariantList row;
            for (int i = 0; i < s.columnCount(); ++i)
                row << s.value(i);
            out << row;
        }
        return out;
    }
    // Takes the first column of the first row; QList::value gives a default QVariant when the list
    // is empty, so an empty result reads as 0 through toInt or toLongLong.
    QVariant value(const QString &sql, const QVariantMap &params = {})
    {
        return rows(sql, params).value(0).value(0);
    }
    // The table text is pasted into the SQL, so callers may append a condition, as in
    // count("PERSONEL WHERE RESIM IS NOT NULL").
    qint64 count(const QString &table)
    {
        return value("SELECT COUNT(*) FROM " + table).toLongLong();
    }

private:
    // Declared before t, because t is built from c's address and members are constructed in
    // declaration order.
    fb::Connection c;
    // Every statement run through this Db uses this single transaction.
    fb::Transaction t{&c};
};

// The tables that dumpCompany compares and that the refusal tests expect to stay empty;
// dumpCompany orders each by ID, so each needs an ID column for its query to run.
const QStringList CompanyTables = {"PERSONEL", "DEMIRBAS_ZIMMET", "KKD_ZIMMET", "ISG",
                                   "ARAC",     "ARAC_HAREKET",    "IS_TIPI"};

// Every file and folder under dir with a digest of its content.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // Keys are full paths; folders map to the marker "<dir>" and files to a SHA-1 of their bytes,
    // so two snapshots are equal only if no entry was added, removed or changed, hidden ones
    // included.
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray digest = "<dir>";
        if (it.fileInfo().isFile()) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
        }
        out.insert(path, digest);
    }
    return out;
}

// Gives an empty array when the file cannot be opened.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Concatenates every value of every row, table by table in CompanyTables order and then by ID,
// each followed by '|'; byte-array values such as photos are replaced by their hex SHA-1, so two
// databases with the same rows give equal strings.
QString dumpCompany(const QString &path)
{
    Db db(path);
    QString dump;
    for (const QString &table : CompanyTables)
        for (const QVariantList &row : db.rows("SELECT * FROM " + table + " ORDER BY ID"))
            for (const QVariant &v : row)
                dump += (v.typeId() == QMetaType::QByteArray
                             ? QString::fromLatin1(QCryptographicHash::hash(
                                                       v.toByteArray(), QCryptographicHash::Sha1)
                                                       .toHex())
                             : v.toString()) +
                        QLatin1Char('|');
    return dump;
}

} // namespace

// QtTest runs each private slot as a test; the demo* tests share the folder that initTestCase
// fills once, while the tests that change a database work on their own copies.
class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    // Called by QtTest once before any test function; builds one data folder and fills company
    // "01" so that several demo tests can inspect the same data without refilling it.
    void initTestCase();

    // QtTest runs each test once for every row added by its matching _data function, with QFETCH
    // reading that row's values.
    void createMakesCatalogueTemplateAndCompany_data();
    void createMakesCatalogueTemplateAndCompany();
    void createRefusesExistingDatabases_data();
    void createRefusesExistingDatabases();
    void createRefusesUnusableValues_data();
    void createRefusesUnusableValues();

    void settingsPointAtTheDataFolder_data();
    void settingsPointAtTheDataFolder();

    void demoFillsRequestedCounts();
    void demoFillsEveryReminderWindow_data();
    void demoFillsEveryReminderWindow();
    void demoJobCardsFollowEachVehicle();
    void demoLeavesSomeVehiclesPastMaintenance();
    void demoValuesHaveRealFormats();
    void demoIsRepeatableBySeed();
    void demoRefusesFilledCompanyUnlessAppending();
    void demoRefusesBadSizes_data();
    void demoRefusesBadSizes();
    void demoKeepsNothingWhenTheEngineFails();
    void demoFindsCompanyByCode();

private:
    // Holds the shared demo folder and every extra company copy made during the run; it is removed
    // when the test object is destroyed, so file names inside it must differ across tests.
    QTemporaryDir m_dir;
    QString m_folder; // a data folder filled once with the demo data below
    // m_made holds the paths createDataFolder reported for m_folder, and m_demo holds the counts
    // fillDemo reported.
    CreatedFolder m_made;
    DemoResult m_demo;
    // Read by the tests as 60 people, 12 vehicles, 800 job cards, 6 photos, seed 7 and no
    // appending.
    const DemoSize m_size{60, 12, 800, 6, 7, false};

    // Copies an empty company database to name.FDB inside m_dir, so a test can fill or break it
    // without touching the shared demo folder.
    QString newCompanyDatabase(const QString &name)
    {
        const QString path = m_dir.filePath(name + ".FDB");
        data::testing::copyCompanyDatabase(path);
        return path;
    }
};

void TestDataFolder::initTestCase()
{
    // QVERIFY returns on failure, so nothing below runs without a usable temporary directory.
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath("demo");
    CreateOptions o;
    // Only the folder and password are set, so the company code, user and data path take
    // createDataFolder's defaults.
    o.dataFolder = m_folder;
    o.sifre = "deneme";
    m_made = createDataFolder(o);
    // This overload takes a company code rather than a database path; demoFindsCompanyByCode
    // checks that "01" resolves to m_made.companyDatabase.
    m_demo = fillDemo(m_folder, "01", m_size);
}

// --- createDataFolder ---------------------------------------------------------

void TestDataFolder::createMakesCatalogueTemplateAndCompany_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("dataYol");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expectedDataYol");

    // With an empty data path and code "01", the company database is expected to be named FIRMA01;
    // an empty password asks createDataFolder to generate one.
    QTest::newRow("defaults, generated password") << "01"
                                                  << "Örnek Firma"
                                                  << ""
                                                  << "ADMIN"
                                                  << ""
                                                  << "FIRMA01";
    // A given data path is kept as it is, and Turkish letters must survive in the code, title,
    // user and password.
    QTest::newRow("Turkish values, given password") << "İST-7"
                                                    << "Çağrı Öztürk Lojistik Ltd. Şti."
                                                    << "ISTANBUL_2024"
                                                    << "Şükrü"
                                                    << "Gizli.Şifre 1"
                                                    << "ISTANBUL_2024";
}

void TestDataFolder::createMakesCatalogueTemplateAndCompany()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, dataYol);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expectedDataYol);

    // A fresh temporary directory per row keeps rows from seeing each other's files.
    QTemporaryDir dir;
    CreateOptions o;
    o.dataFolder = dir.filePath("yeni/veri"); // parents are made too
    o.firmaKodu = code;
    o.unvan = title;
    o.dataYol = dataYol;
    o.kullanici = user;
    o.sifre = password;
    const CreatedFolder made = createDataFolder(o);

    QCOMPARE(made.dataFolder, dir.filePath("yeni/veri"));
    QCOMPARE(made.catalogue, firmDatabasePath(made.dataFolder));
    QCOMPARE(made.emptyTemplate, emptyTemplatePath(made.dataFolder));
    QCOMPARE(made.companyDatabase, companyDatabasePath(made.dataFolder, expectedDataYol));
    // generatedPassword must be set exactly when no password was given.
    QCOMPARE(made.generatedPassword, password.isEmpty());
    if (password.isEmpty()) {
        // The lookaheads require at least one digit and one letter within exactly 8 ASCII letters
        // and digits; the password is printed if the match fails.
        QVERIFY2(QRegularExpression("^(?=.*[0-9])(?=.*[A-Za-z])[A-Za-z0-9]{8}$")
                     .match(made.sifre)
                     .hasMatch(),
                 qPrintable(made.sifre));
    } else {
        QCOMPARE(made.sifre, password);
    }
    // All three databases must exist as regular files, not folders.
    for (const QString &path : {made.catalogue, made.emptyTemplate, made.companyDatabase})
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    // The company database is a plain copy of the closed template.
    QCOMPARE(fileBytes(made.companyDatabase), fileBytes(made.emptyTemplate));

    {
        // Opened inside its own block, so this connection closes at the block's end, before the
        // template and company databases are opened.
        Db cat(made.catalogue);
        const auto firms = cat.rows("SELECT ID, FIRMA_KODU, UNVANI, DATA_YOL FROM FIRMA_TANIM");
        // A new catalogue must hold exactly one company row and one user row.
        QCOMPARE(firms.size(), 1);
        QCOMPARE(firms[0][1].toString(), code);
        QCOMPARE(firms[0][2].toString(), title);
        QCOMPARE(firms[0][3].toString(), expectedDataYol);
        const auto users = cat.rows("SELECT ID, KULLANICI_ADI, SIFRE, EKLE, SIL, DEGISTIR, INCELE, "
                                    "YONETICI FROM KULLANICI");
        QCOMPARE(users.size(), 1);
        QCOMPARE(users[0][1].toString(), user);
        QCOMPARE(users[0][2].toString(), made.sifre);
        // Columns 3 to 7 are EKLE, SIL, DEGISTIR, INCELE and YONETICI, and each must read back as
        // the text "True".
        for (int i = 3; i <= 7; ++i)
            QCOMPARE(users[0][i].toString(), QString("True"));
        // Both ids come from the one generator of the catalogue.
        const qint64 last =
            cat.value("SELECT GEN_ID(GEN_FIRMA_TANIM_ID, 0) FROM RDB$DATABASE").toLongLong();
        // GEN_ID with step 0 reads the generator without advancing it, so the two inserted rows
        // hold the last two values in either order; for example, last = 2 means ids {1, 2}, which
        // is why sets are compared.
        QCOMPARE(QSet<qint64>({firms[0][0].toLongLong(), users[0][0].toLongLong()}),
                 QSet<qint64>({last - 1, last}));
    }
    // Both the template and its copy must have every company table empty and the trigger that
    // demoJobCardsFollowEachVehicle relies on for TOPLAM_KM.
    for (const QString &path : {made.emptyTemplate, made.companyDatabase}) {
        Db db(path);
        for (const QString &table : CompanyTables)
            QCOMPARE(db.count(table), 0);
        QCOMPARE(db.value("SELECT COUNT(*) FROM RDB$TRIGGERS "
                          "WHERE RDB$TRIGGER_NAME = 'ARAC_HAREKET_TOPLAM_KM'")
                     .toInt(),
                 1);
    }
}

void TestDataFolder::createRefusesExistingDatabases_data()
{
    // Each row places one of the three database files at its expected place in the folder before
    // createDataFolder runs.
    QTest::addColumn<QString>("existing");
    QTest::newRow("catalogue") << "FIRMA.FDB";
    QTest::newRow("empty template") << "Bos_Data/DATA.FDB";
    // Matches where the company database lands when no data path is given.
    QTest::newRow("company database") << "FIRMA01.FDB";
}

void TestDataFolder::createRefusesExistingDatabases()
{
    QFETCH(QString, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath(existing);
    // Creates the Bos_Data subfolder for the template row; the other rows need only the temporary
    // folder itself.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only the file's existence matters; its content is arbitrary.
        f.write("bir önceki kurulumun verisi");
    }
    // Taken after the file is written, so the final comparison shows that createDataFolder
    // created, deleted and changed nothing, including no partly built catalogue.
    const auto before = snapshot(dir.path());

    CreateOptions o;
    o.dataFolder = dir.path();
    // If createDataFolder returns instead of throwing, QFAIL ends the test; if it throws, the
    // Error must name the path of the existing file.
    try {
        createDataFolder(o);
        QFAIL("an existing database was not refused");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QCOMPARE(snapshot(dir.path()), before);
}

void TestDataFolder::createRefusesUnusableValues_data()
{
    QTest::addColumn<QString>("folder"); // relative to a temporary folder unless absolute
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("dataYol");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");

    // Each row breaks a single rule and gives a fragment of the message expected for it; "../dis"
    // points outside the data folder.
    QTest::newRow("data-yol leaves the folder") << "v"
                                                << "01"
                                                << "../dis"
                                                << "ADMIN"
                                                << "x1"
                                                << "Geçersiz veri tabanı adı";
    // A data path of Firma is refused with a message naming FIRMA.FDB, the catalogue's file, even
    // though it is written in different letter case.
    QTest::newRow("data-yol is the catalogue") << "v"
                                               << "01"
                                               << "Firma"
                                               << "ADMIN"
                                               << "x1"
                                               << "FIRMA.FDB";
    QTest::newRow("empty company code") << "v"
                                        << ""
                                        << "F"
                                        << "ADMIN"
                                        << "x1"
                                        << "Firma kodu";
    // A leading blank in the user name is refused.
    QTest::newRow("user with blanks") << "v"
                                      << "01"
                                      << ""
                                      << " ADMIN"
                                      << "x1"
                                      << "Kullanıcı adı";
    // 51 characters is one more than the limit named in the message.
    QTest::newRow("password too long") << "v"
                                       << "01"
                                       << ""
                                       << "ADMIN" << QString(51, 'a') << "50 karakter";
    // A folder written with a server prefix must continue with a whole path; here "srv/orv" lacks
    // its leading separator.
    QTest::newRow("server folder not a whole path") << "sunucu:srv/orv"
                                                    << "01"
                                                    << ""
                                                    << "ADMIN"
                                                    << "x1"
                                                    << "tam yolla";
}

void TestDataFolder::createRefusesUnusableValues()
{
    QFETCH(QString, folder);
    QFETCH(QString, code);
    QFETCH(QString, dataYol);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, message);

    QTemporaryDir dir;
    CreateOptions o;
    // Folders containing ':' are treated as server addresses and passed unchanged; others are
    // placed under the row's temporary folder.
    o.dataFolder = folder.contains(':') ? folder : dir.filePath(folder);
    o.firmaKodu = code;
    o.dataYol = dataYol;
    o.kullanici = user;
    o.sifre = password;
    try {
        createDataFolder(o);
        QFAIL("unusable values were accepted");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // The temporary folder must still be empty, so validation must finish before any folder or
    // file is made.
    QVERIFY(snapshot(dir.path()).isEmpty());
}

// --- writeSettings ------------------------------------------------------------

void TestDataFolder::settingsPointAtTheDataFolder_data()
{
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("expected"); // empty: the current folder's "veri"

    // The expected value is worked out at run time from the current folder, in
    // settingsPointAtTheDataFolder.
    QTest::newRow("relative folder made absolute") << "veri"
                                                   << "";
    QTest::newRow("trailing separator dropped") << "/srv/orv/"
                                                << "/srv/orv";
    QTest::newRow("Turkish letters and blanks") << "/srv/Şirket Verisi/ÇĞİ"
                                                << "/srv/Şirket Verisi/ÇĞİ";
    // The server prefix is kept in front of the path, not turned into a local path.
    QTest::newRow("server address kept") << "sunucu:/srv/orv"
                                         << "sunucu:/srv/orv";
}

void TestDataFolder::settingsPointAtTheDataFolder()
{
    QFETCH(QString, dataFolder);
    QFETCH(QString, expected);
    if (expected.isEmpty())
        expected = QDir::current().absoluteFilePath("veri");

    // Stands in as the program folder; writeSettings puts its files into the Ayarlar subfolder
    // beneath it.
    QTemporaryDir program;
    const QString settingsDir = program.filePath("Ayarlar");
    // Writing an old value first checks that writeSettings returns the stored path and gives the
    // second call an existing file to overwrite.
    QCOMPARE(writeSettings(program.path(), "/eski/veri"), QString("/eski/veri"));
    QCOMPARE(writeSettings(program.path(), dataFolder), expected);
    // Reading back through readDataFolder must give the same value that writeSettings returned.
    QCOMPARE(readDataFolder(settingsDir), expected);
    QVERIFY(QFileInfo(dbSettingsFile(settingsDir)).isFile());

    // A trailing blank makes writeSettings throw, and the next check shows that the refused call
    // left the previous value in place.
    QVERIFY_THROWS_EXCEPTION(Error, writeSettings(program.path(), dataFolder + " "));
    QCOMPARE(readDataFolder(settingsDir), expected);
}

// --- fillDemo -----------------------------------------------------------------

void TestDataFolder::demoFillsRequestedCounts()
{
    // Counts the size fixes are compared with m_size; tables the size does not set are compared
    // with the counts fillDemo reported.
    Db db(m_made.companyDatabase);
    QCOMPARE(m_demo.people, m_size.people);
    QCOMPARE(m_demo.vehicles, m_size.vehicles);
    QCOMPARE(m_demo.jobCards, m_size.jobCards);
    QCOMPARE(m_demo.photos, m_size.photos);
    QCOMPARE(db.count("PERSONEL"), m_size.people);
    QCOMPARE(db.count("ARAC"), m_size.vehicles);
    QCOMPARE(db.count("ARAC_HAREKET"), m_size.jobCards);
    QCOMPARE(db.count("PERSONEL WHERE RESIM IS NOT NULL"), m_size.photos);
    QCOMPARE(db.count("DEMIRBAS_ZIMMET"), m_demo.fixedAssets);
    QCOMPARE(db.count("KKD_ZIMMET"), m_demo.protective);
    QCOMPARE(db.count("ISG"), m_demo.trainings);
    QCOMPARE(db.count("IS_TIPI"), m_demo.jobTypes);
    // Hand-outs and trainings go to many people, not to a few.
    QVERIFY(db.value("SELECT COUNT(DISTINCT PERSONEL_ID) FROM KKD_ZIMMET").toInt() >
            m_size.people / 2);
    // Thresholds scale with the size: with 60 people, more than 30 distinct people must have KKD
    // and ISG rows, and more than 15 must have fixed-asset rows.
    QVERIFY(db.value("SELECT COUNT(DISTINCT PERSONEL_ID) FROM DEMIRBAS_ZIMMET").toInt() >
            m_size.people / 4);
    QVERIFY(db.value("SELECT COUNT(DISTINCT PERSONEL_ID) FROM ISG").toInt() > m_size.people / 2);
    // The job-type list must contain exactly one row with this name.
    QVERIFY(db.value("SELECT COUNT(*) FROM IS_TIPI WHERE IS_TIPI_TANIM = 'Şehir içi dağıtım'")
                .toInt() == 1);
}

void TestDataFolder::demoFillsEveryReminderWindow_data()
{
    // One row per date column that the reminder lists read, named "TABLE.COLUMN".
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    for (const char *c : {"EHLIYET", "DIJITAL_EHLIYET", "PSIKOTEKNIK", "SRC"})
        QTest::addRow("PERSONEL.%s", c) << "PERSONEL" << c;
    QTest::newRow("ISG.BITIS_TARIHI") << "ISG"
                                      << "BITIS_TARIHI";
    for (const char *c : {"SIGORTA", "KASKO", "MUAYENE", "PBAKIM", "TAKOGRAF", "KOLTUK_SIGORTA"})
        QTest::addRow("ARAC.%s", c) << "ARAC" << c;
}

void TestDataFolder::demoFillsEveryReminderWindow()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    Db db(m_made.companyDatabase);
    const QDate today = QDate::currentDate();
    // Table and column are pasted into the SQL; %2 appears twice and arg fills both, while the
    // dates are bound as :P1 and :P2.
    auto between = [&](const QDate &from, const QDate &to) {
        return db
            .value(
                QString("SELECT COUNT(*) FROM %1 WHERE %2 >= :P1 AND %2 <= :P2").arg(table, column),
                {{"P1", from}, {"P2", to}})
            .toInt();
    };
    // The four windows meet without overlapping, counted from today: expired, 0 to 15 days, 16 to
    // 30 days, and 31 days up to 50 years. A date of today+15 counts only in the second window,
    // and each window must hold at least one row.
    QVERIFY2(between(today.addYears(-50), today.addDays(-1)) > 0, "nothing expired");
    QVERIFY2(between(today, today.addDays(15)) > 0, "nothing due within 15 days");
    QVERIFY2(between(today.addDays(16), today.addDays(30)) > 0, "nothing due in 16 to 30 days");
    QVERIFY2(between(today.addDays(31), today.addYears(50)) > 0, "nothing due later");
}

void TestDataFolder::demoJobCardsFollowEachVehicle()
{
    Db db(m_made.companyDatabase);
    // An immediately called lambda lets the plate set be const once it is built.
    const QSet<QString> plates = [&] {
        QSet<QString> s;
        for (const auto &r : db.rows("SELECT PLAKA FROM ARAC"))
            s << r[0].toString();
        return s;
    }();
    QSet<QString> names;
    for (const auto &r : db.rows("SELECT ADI_SOYADI FROM PERSONEL"))
        names << r[0].toString();
    QSet<QString> jobTypes;
    for (const auto &r : db.rows("SELECT IS_TIPI_TANIM FROM IS_TIPI"))
        jobTypes << r[0].toString();

    // Cards may start no earlier than 731 days ago; now has 60 seconds added so that cards written
    // moments before the check still pass.
    const QDateTime earliest = QDate::currentDate().addDays(-731).startOfDay();
    const QDateTime now = QDateTime::currentDateTime().addSecs(60);
    // Per-plate state, reset whenever the plate changes; the query's order puts each vehicle's
    // cards together and in departure order.
    QString plate;
    QDateTime lastBack;
    // Starts at -1, so a vehicle's first card passes the odometer check with any value.
    qint64 lastKm = -1;
    int withNote = 0;
    const auto cards = db.rows("SELECT PLAKA, ISLEM_TARIHI, CIKIS_TARIHI, CIKIS_SAAT, CIKIS_KM, "
                               "GIRIS_TARIHI, GIRIS_SAAT, GIRIS_KM, TOPLAM_KM, SURUCU_ADI, "
                               "IS_TIPI, ACIKLAMA FROM ARAC_HAREKET "
                               "ORDER BY PLAKA, CIKIS_TARIHI, CIKIS_SAAT");
    for (const QVariantList &c : cards) {
        const QString p = c[0].toString();
        QVERIFY2(plates.contains(p), qPrintable(p));
        if (p != plate) {
            plate = p;
            lastBack = {};
            lastKm = -1;
        }
        const QDateTime out(c[2].toDate(), c[3].toTime());
        // ISLEM_TARIHI must equal the departure date.
        QCOMPARE(c[1].toDate(), c[2].toDate());
        QVERIFY(out >= earliest && out <= now);
        // A card may not leave before the previous card of the same vehicle returned; an open card
        // sets lastBack to now, so any later card for that plate fails, which keeps an open card
        // last.
        QVERIFY2(!lastBack.isValid() || out >= lastBack, "vehicle out twice at once");
        // A departure reading must not be below the previous return reading, or below the previous
        // departure reading when that card is still open.
        QVERIFY2(c[4].toLongLong() >= lastKm, "odometer went back");
        QVERIFY(names.contains(c[9].toString()));
        QVERIFY(jobTypes.contains(c[10].toString()));
        withNote += c[11].isNull() ? 0 : 1;
        if (c[7].isNull()) { // still out: no return, no distance, no later card
            QVERIFY(c[5].isNull() && c[6].isNull() && c[8].isNull());
            lastBack = now;
            lastKm = c[4].toLongLong();
            continue;
        }
        const QDateTime back(c[5].toDate(), c[6].toTime());
        QVERIFY(back >= out && back <= now);
        // A returned card must have covered a positive distance.
        QVERIFY(c[7].toLongLong() > c[4].toLongLong());
        // TOPLAM_KM is filled by the database trigger: for example, out 12000 and back 12350 must
        // give 350.
        QCOMPARE(c[8].toLongLong(), c[7].toLongLong() - c[4].toLongLong()); // the trigger
        lastBack = back;
        lastKm = c[7].toLongLong();
    }
    // Notes must be present on some cards but not on all of them.
    QVERIFY(withNote > 0 && withNote < cards.size());
}

void TestDataFolder::demoLeavesSomeVehiclesPastMaintenance()
{
    Db db(m_made.companyDatabase);
    // Each vehicle is joined to the odometer reading that SP_ARAC_KM gives for its plate, and the
    // row count shows that exactly one reading is matched per vehicle.
    const auto rows = db.rows("SELECT A.OBAKIM_KM, A.BAKIM_PERYODU, K.OP_KM FROM ARAC A "
                              "JOIN SP_ARAC_KM K ON K.OP_PLAKA = A.PLAKA");
    QCOMPARE(rows.size(), m_size.vehicles);
    int overdue = 0;
    for (const auto &r : rows) {
        QVERIFY2(r[0].toLongLong() <= r[2].toLongLong(), "last service above the odometer");
        QVERIFY(r[1].toLongLong() > 0);
        // A vehicle is overdue when its last service plus its period is below the odometer; for
        // example, 40000 + 15000 < 56000.
        overdue += r[0].toLongLong() + r[1].toLongLong() < r[2].toLongLong() ? 1 : 0;
    }
    // Both overdue and up-to-date vehicles must exist.
    QVERIFY(overdue > 0);
    QVERIFY(overdue < rows.size());
}

void TestDataFolder::demoValuesHaveRealFormats()
{
    Db db(m_made.companyDatabase);
    // Mobile numbers are spaced as "05dd ddd dd dd", and IBANs are TR followed by 24 digits.
    const QRegularExpression phone("^05\\d\\d \\d{3} \\d\\d \\d\\d$");
    const QRegularExpression iban("^TR\\d{24}$");
    const QStringList bloodGroups = {"A RH +",  "A RH -",  "B RH +", "B RH -",
                                     "AB RH +", "AB RH -", "0 RH +", "0 RH -"};
    const QRegularExpression turkishLetter("[çğıöşüÇĞİÖŞÜ]");
    int turkishNames = 0;
    QSet<QString> tcs;
    QList<QByteArray> photos;
    for (const auto &r : db.rows("SELECT ADI_SOYADI, TCNO, TELEFON, IBAN, KAN_GRUBU, ADRES, "
                                 "RESIM FROM PERSONEL")) {
        const QString tc = r[1].toString();
        // Eleven digits with a nonzero first digit.
        QVERIFY2(QRegularExpression("^[1-9]\\d{10}$").match(tc).hasMatch(), qPrintable(tc));
        // The last digit must equal the sum of the first ten digits modulo 10; for example, a
        // digit sum of 41 requires a last digit of 1.
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += tc[i].digitValue();
        QCOMPARE(tc[10].digitValue(), sum % 10);
        tcs << tc;
        QVERIFY2(phone.match(r[2].toString()).hasMatch(), qPrintable(r[2].toString()));
        const QString account = r[3].toString();
        QVERIFY2(iban.match(account).hasMatch(), qPrintable(account));
        // IBAN check: move the first four characters to the end, letters as
        // numbers (T=29, R=27); the remainder by 97 must be 1.
        int mod = 0;
        // Reduces digit by digit, because the 26-digit number would overflow an int; mod stays
        // below 97, so mod * 10 + 9 is at most 969.
        for (QChar ch : account.mid(4) + "2927" + account.mid(2, 2))
            mod = (mod * 10 + ch.digitValue()) % 97;
        QCOMPARE(mod, 1);
        QVERIFY(bloodGroups.contains(r[4].toString()));
        QVERIFY(r[5].toString().contains(" / "));
        // Counts names containing a Turkish letter, which must be more than a quarter of the
        // people, that is more than 15 of 60.
        turkishNames += turkishLetter.match(r[0].toString()).hasMatch() ? 1 : 0;
        if (!r[6].isNull())
            photos << r[6].toByteArray();
    }
    // Equal to the number of people only if no two people share a TCNO.
    QCOMPARE(tcs.size(), m_size.people);
    QVERIFY(turkishNames > m_size.people / 4);

    QCOMPARE(photos.size(), m_size.photos);
    // No two photos may have identical bytes.
    QCOMPARE(QSet<QByteArray>(photos.cbegin(), photos.cend()).size(), photos.size());
    for (const QByteArray &jpeg : photos) {
        // Each photo must be between 35000 and 80000 bytes and decode as a JPEG.
        QVERIFY2(jpeg.size() > 35000 && jpeg.size() < 80000, QByteArray::number(jpeg.size()));
        QImage image;
        QVERIFY(image.loadFromData(jpeg, "JPG"));
    }

    // Two leading digits, one to three capital letters and two to four digits; for "34 ABC 123",
    // captured(1) is 34, which must lie between 1 and 81.
    const QRegularExpression plate("^(\\d\\d) [A-Z]{1,3} \\d{2,4}$");
    QSet<QString> plates;
    for (const auto &r :
         db.rows("SELECT PLAKA, MARKA, MODEL, YIL, KBELGESI, KURUM, BIRIM FROM ARAC")) {
        const auto m = plate.match(r[0].toString());
        QVERIFY2(m.hasMatch(), qPrintable(r[0].toString()));
        QVERIFY(m.captured(1).toInt() >= 1 && m.captured(1).toInt() <= 81);
        plates << r[0].toString();
        QVERIFY(!r[1].toString().isEmpty() && !r[2].toString().isEmpty());
        // Model years run from 2000 to the current year.
        QVERIFY(r[3].toInt() >= 2000 && r[3].toInt() <= QDate::currentDate().year());
        // KBELGESI must read back as the text True or False.
        QVERIFY(QStringList({"True", "False"}).contains(r[4].toString()));
        QVERIFY(!r[5].toString().isEmpty() && !r[6].toString().isEmpty());
    }
    QCOMPARE(plates.size(), m_size.vehicles);
}

void TestDataFolder::demoIsRepeatableBySeed()
{
    // Three separate copies: a and b get the same size with seed 99 and must dump identically,
    // while c differs only by seed 100 and must not.
    const DemoSize size{15, 4, 120, 2, 99, false};
    const QString a = newCompanyDatabase("TEKRAR_A");
    const QString b = newCompanyDatabase("TEKRAR_B");
    const QString c = newCompanyDatabase("TEKRAR_C");
    // This overload fills a database named by its path rather than by a company code.
    fillDemo(a, size);
    fillDemo(b, size);
    DemoSize other = size;
    other.seed = 100;
    fillDemo(c, other);
    const QString dumpA = dumpCompany(a);
    QCOMPARE(dumpCompany(b), dumpA);
    QVERIFY(dumpCompany(c) != dumpA);
}

void TestDataFolder::demoRefusesFilledCompanyUnlessAppending()
{
    const QString path = newCompanyDatabase("IKI_KEZ");
    const DemoSize size{10, 3, 50, 1, 5, false};
    // The first fill succeeds on an empty copy, and its dump is kept to show that the refused
    // second fill changes nothing.
    fillDemo(path, size);
    const QString before = dumpCompany(path);
    try {
        // Without append, a company that already has rows is refused with CompanyNotEmpty, whose
        // message names the --ekle option.
        fillDemo(path, size);
        QFAIL("a second fill was not refused");
    } catch (const CompanyNotEmpty &e) {
        QVERIFY2(e.message().contains("--ekle"), qPrintable(e.message()));
    }
    QCOMPARE(dumpCompany(path), before);

    DemoSize more = size;
    more.append = true;
    const DemoResult added = fillDemo(path, more); // same seed: same plates drawn first
    // An appending fill adds no job types, and the reported count shows this.
    QCOMPARE(added.jobTypes, 0);
    Db db(path);
    // Every sized table doubles, and the distinct plates and TCNOs double too, so appended rows
    // never repeat existing values even though the seed is the same.
    QCOMPARE(db.count("PERSONEL"), 2 * size.people);
    QCOMPARE(db.count("ARAC"), 2 * size.vehicles);
    QCOMPARE(db.count("ARAC_HAREKET"), 2 * size.jobCards);
    QCOMPARE(db.value("SELECT COUNT(DISTINCT PLAKA) FROM ARAC").toInt(), 2 * size.vehicles);
    QCOMPARE(db.value("SELECT COUNT(DISTINCT TCNO) FROM PERSONEL").toInt(), 2 * size.people);
}

void TestDataFolder::demoRefusesBadSizes_data()
{
    QTest::addColumn<int>("people");
    QTest::addColumn<int>("vehicles");
    QTest::addColumn<int>("cards");
    QTest::addColumn<int>("photos");
    QTest::addColumn<QString>("message");
    // Each row breaks one size rule; the limit rows are one over 100,000 people, 100,000 vehicles
    // and 2,000,000 job cards.
    QTest::newRow("negative") << -1 << 2 << 0 << 0 << "negatif";
    QTest::newRow("more photos than people") << 3 << 0 << 0 << 4 << "Resimli";
    QTest::newRow("job cards without vehicles") << 5 << 0 << 10 << 0 << "araç";
    QTest::newRow("too many people") << 100001 << 0 << 0 << 0 << "en çok 100.000 personel";
    QTest::newRow("too many vehicles") << 0 << 100001 << 0 << 0 << "en çok 100.000 araç";
    QTest::newRow("too many job cards") << 0 << 1 << 2000001 << 0 << "en çok 2.000.000 iş kartı";
}

void TestDataFolder::demoRefusesBadSizes()
{
    QFETCH(int, people);
    QFETCH(int, vehicles);
    QFETCH(int, cards);
    QFETCH(int, photos);
    QFETCH(QString, message);
    // The data tag goes into the file name, so each row gets its own copy inside the shared m_dir.
    const QString path = m_dir.filePath(QString("BOYUT_%1.FDB").arg(QTest::currentDataTag()));
    data::testing::copyCompanyDatabase(path);
    try {
        // Seed 1 with no appending; only the four sizes differ between rows.
        fillDemo(path, DemoSize{people, vehicles, cards, photos, 1, false});
        QFAIL("bad sizes were accepted");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // A refused size must leave every company table empty.
    Db db(path);
    for (const QString &table : CompanyTables)
        QCOMPARE(db.count(table), 0);
}

void TestDataFolder::demoKeepsNothingWhenTheEngineFails()
{
    // Vehicles are written last: a failure there must take back the people,
    // hand-outs, job types and job cards written before it.
    const QString path = newCompanyDatabase("YARIM");
    {
        // Adds an exception and a BEFORE INSERT trigger on ARAC that always raises it, so every
        // vehicle insert fails; the connection is closed before fillDemo opens its own.
        fb::Connection c;
        fb::ConnectOptions o;
        o.database = path;
        c.open(o);
        c.executeImmediate("CREATE EXCEPTION E_DENEME 'araç yazılamadı (deneme)'");
        c.executeImmediate("CREATE TRIGGER T_DENEME FOR ARAC BEFORE INSERT AS "
                           "BEGIN EXCEPTION E_DENEME; END");
        c.close();
    }
    try {
        fillDemo(path, DemoSize{8, 2, 30, 1, 3, false});
        QFAIL("the engine's failure was not reported");
    } catch (const Error &e) {
        // The engine's exception text must reach the Error message, along with the database path.
        QVERIFY2(e.message().contains("araç yazılamadı (deneme)"), qPrintable(e.message()));
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    // Every company table must read zero rows, including those filled before vehicles.
    Db db(path);
    for (const QString &table : CompanyTables)
        QCOMPARE(db.count(table), 0);
}

void TestDataFolder::demoFindsCompanyByCode()
{
    // companyDatabaseFor looks up the code in m_folder's catalogue and returns that company's
    // database path.
    QCOMPARE(companyDatabaseFor(m_folder, "01"), m_made.companyDatabase);
    try {
        companyDatabaseFor(m_folder, "99");
        QFAIL("an unknown company code was accepted");
    } catch (const Error &e) {
        // For an unknown code, the message must name both the requested code and the known code
        // "01".
        QVERIFY2(e.message().contains("99") && e.message().contains("01"), qPrintable(e.message()));
    }
    QTemporaryDir empty;
    // A folder without a catalogue also makes the lookup throw.
    QVERIFY_THROWS_EXCEPTION(Error, companyDatabaseFor(empty.path(), "01"));
}

// Generates a main that runs every private slot with a non-GUI application object.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
