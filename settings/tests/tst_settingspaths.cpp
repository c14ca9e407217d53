// Settings and database paths, the data folder setting and the sign-in
// window's remembered values as they land in Acilis.ini.

#include "settings/settingserror.h"
#include "settings/settingspaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Tests the path helpers, the data folder and server login in Db_Ayar.ini, and the remembered
// sign-in in Acilis.ini. Each test uses its own temporary folder.
class TestSettingsPaths : public QObject
{
    Q_OBJECT

private slots:
    void settingsFiles();
    void joinPath_data();
    void joinPath();
    void databasePaths();
    void refusesCompanyNameLeavingDataFolder_data();
    void refusesCompanyNameLeavingDataFolder();

    void dataFolder();
    void serverLogin();

    void loadRememberMeKeepsRawValues();
    void saveRememberMe_data();
    void saveRememberMe();
    void saveRememberMeIntoMissingFolderFails();
    void rememberMeOfAnotherAccount();

private:
    static QFileDevice::Permissions modeOf(const QString &path);
    // Returns an empty array when the file cannot be opened, so a missing file compares like an
    // empty one.
    static QByteArray readAll(const QString &path);
    // A failed check inside this helper is recorded, but the calling test keeps running.
    static void put(const QString &path, const QByteArray &bytes);
};

// The owner, group and other bits, whoever asks.
QFileDevice::Permissions TestSettingsPaths::modeOf(const QString &path)
{
    return QFile::permissions(path) &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

QByteArray TestSettingsPaths::readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestSettingsPaths::put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The settings folder is Ayarlar beside the program. The file helpers join whatever folder they
// are given, and a trailing slash does not double, as with AracListe.
void TestSettingsPaths::settingsFiles()
{
    const QString program = QCoreApplication::applicationDirPath();
    QCOMPARE(programFolder(), program);
    QCOMPARE(settingsFolder(), program + "/Ayarlar");
    QCOMPARE(dbSettingsFile("/opt/orv/Ayarlar"), QStringLiteral("/opt/orv/Ayarlar/Db_Ayar.ini"));
    QCOMPARE(openingSettingsFile("/opt/orv/Ayarlar"),
             QStringLiteral("/opt/orv/Ayarlar/Acilis.ini"));
    QCOMPARE(vehicleListFile("/opt/orv/Ayarlar/"), QStringLiteral("/opt/orv/Ayarlar/AracListe"));
}

// Trailing slashes collapse to a single one, but a root keeps its own slash. A folder ending in a
// backslash loses it and is joined with '/', except a drive root such as C:\, which keeps the
// backslash and gets no slash.
void TestSettingsPaths::joinPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected"); // folder joined with "X.FDB"

    QTest::newRow("local folder") << "/srv/orv"
                                  << "/srv/orv/X.FDB";
    QTest::newRow("trailing slash") << "/srv/orv/"
                                    << "/srv/orv/X.FDB";
    QTest::newRow("several trailing slashes") << "/srv/orv//"
                                              << "/srv/orv/X.FDB";
    QTest::newRow("server address") << "localhost:/srv/orv"
                                    << "localhost:/srv/orv/X.FDB";
    QTest::newRow("server address, trailing slash") << "localhost:/srv/orv/"
                                                    << "localhost:/srv/orv/X.FDB";
    QTest::newRow("server root") << "localhost:/"
                                 << "localhost:/X.FDB";
    QTest::newRow("server root, doubled") << "localhost://"
                                          << "localhost:/X.FDB";
    QTest::newRow("local root") << "/"
                                << "/X.FDB";
    QTest::newRow("Windows server folder") << "sunucu:C:\\ORV\\Data\\"
                                           << "sunucu:C:\\ORV\\Data/X.FDB";
    QTest::newRow("Windows drive root") << "sunucu:C:\\"
                                        << "sunucu:C:\\X.FDB";
}

void TestSettingsPaths::joinPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    // The :: is needed because this slot's own name, joinPath, hides the free function inside the
    // class.
    QCOMPARE(::joinPath(folder, "X.FDB"), expected);
}

// Every database name gets ".FDB". A company name may hold Turkish letters and blanks, and the
// empty template lives under Bos_Data.
void TestSettingsPaths::databasePaths()
{
    QCOMPARE(firmDatabasePath("localhost:/srv/orv/"),
             QStringLiteral("localhost:/srv/orv/FIRMA.FDB"));
    QCOMPARE(companyDatabasePath("localhost:/srv/orv", "DATA3"),
             QStringLiteral("localhost:/srv/orv/DATA3.FDB"));
    QCOMPARE(companyDatabasePath("/srv/orv/", QString::fromUtf8("Şube 2")),
             QString::fromUtf8("/srv/orv/Şube 2.FDB"));
    QCOMPARE(emptyTemplatePath("/srv/orv/"), QStringLiteral("/srv/orv/Bos_Data/DATA.FDB"));
}

// Each name is refused because the path built from it would not name a file directly inside the
// data folder. The reasons are an empty or dot name, a separator of either kind, a server prefix,
// or a line break.
void TestSettingsPaths::refusesCompanyNameLeavingDataFolder_data()
{
    QTest::addColumn<QString>("dataYol");

    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("parent folder") << "../etc/DATA";
    QTest::newRow("absolute path") << "/tmp/DATA";
    QTest::newRow("backslash") << "..\\DATA";
    QTest::newRow("other server") << "baska:/srv/DATA";
    QTest::newRow("line break") << "DATA\n";
}

void TestSettingsPaths::refusesCompanyNameLeavingDataFolder()
{
    QFETCH(QString, dataYol);
    QVERIFY_THROWS_EXCEPTION(SettingsError, companyDatabasePath("/srv/orv", dataYol));
}

void TestSettingsPaths::dataFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // With no Db_Ayar.ini, the data folder comes back empty.
    QCOMPARE(readDataFolder(dir.path()), QString());

    // The value's blanks are trimmed and CRLF is accepted, but the trailing slash is kept as
    // written.
    put(dir.filePath("Db_Ayar.ini"), "[DB_YOL]\r\nVeri Tabani Yol= localhost:/srv/orv/ \r\n");
    QCOMPARE(readDataFolder(dir.path()), QStringLiteral("localhost:/srv/orv/"));

    // Writing replaces the CRLF file with a plain LF one.
    writeDataFolder(dir.path(), "/home/ofis/Veri");
    QCOMPARE(readAll(dir.filePath("Db_Ayar.ini")),
             QByteArray("[DB_YOL]\nVeri Tabani Yol=/home/ofis/Veri\n"));
    QCOMPARE(readDataFolder(dir.path()), QStringLiteral("/home/ofis/Veri"));
}

void TestSettingsPaths::serverLogin()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("Db_Ayar.ini");
    // With no file yet, fixed default credentials come back.
    ServerLogin login = readServerLogin(dir.path());
    QCOMPARE(login.user, QStringLiteral("SYSDBA"));
    QCOMPARE(login.password, QStringLiteral("tulipfarm"));

    // The file is created first so that its mode can be set before writeServerLogin runs.
    writeDataFolder(dir.path(), "sunucu:/srv/orv");
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The data folder line stays, and the user and the encoded password are appended after it.
    writeServerLogin(dir.path(), {"ORV", QString::fromUtf8("Gizli Şifre")});
    QCOMPARE(readAll(file), QByteArray("[DB_YOL]\nVeri Tabani Yol=sunucu:/srv/orv\n"
                                       "Sunucu Kullanici=ORV\nSunucu Sifre=HsbwR6aWtcbcScK\n"));
    // The mode was rw-r--r-- and becomes rw-r-----: the other bit goes, while the group read bit
    // stays.
    QCOMPARE(modeOf(file),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    login = readServerLogin(dir.path());
    QCOMPARE(login.user, QStringLiteral("ORV"));
    QCOMPARE(login.password, QString::fromUtf8("Gizli Şifre"));
    QCOMPARE(readDataFolder(dir.path()), QStringLiteral("sunucu:/srv/orv"));

    // Nothing is written that could not be read back as typed.
    QVERIFY_THROWS_EXCEPTION(SettingsError,
                             writeServerLogin(dir.path(), {"ORV", QString::fromUtf8("şifreə")}));
    // An empty password is refused as well. After both refusals, the password stored earlier must
    // still be there.
    QVERIFY_THROWS_EXCEPTION(SettingsError, writeServerLogin(dir.path(), {"ORV", ""}));
    QCOMPARE(readServerLogin(dir.path()).password, QString::fromUtf8("Gizli Şifre"));
}

void TestSettingsPaths::loadRememberMeKeepsRawValues()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    // With no Acilis.ini, all four fields come back empty.
    const RememberMe none = loadRememberMe(dir.path());
    QVERIFY(none.animsa.isEmpty() && none.firma.isEmpty() && none.kullanici.isEmpty() &&
            none.sifre.isEmpty());

    // "true" in small letters is not "True"; deciding that is the caller's
    // job, so the value comes back exactly as written.
    put(dir.filePath("Acilis.ini"), "[ACILIS]\nANIMSA=true\nFIRMA=01\nKULLANICI=ay\xc5\x9f"
                                    "e\nSIFRE=OM9Z\n");
    const RememberMe r = loadRememberMe(dir.path());
    QCOMPARE(r.animsa, QStringLiteral("true"));
    QCOMPARE(r.firma, QStringLiteral("01"));
    QCOMPARE(r.kullanici, QString::fromUtf8("ayşe"));
    // SIFRE is decoded on load: "OM9Z" gives "abc", as in the credential test.
    QCOMPARE(r.sifre, QStringLiteral("abc"));
}

void TestSettingsPaths::saveRememberMe_data()
{
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("password");
    // The value saveRememberMe is expected to return.
    QTest::addColumn<bool>("passwordStored");
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("remember") << true << QString::fromUtf8("ş") << true
                              << QByteArray(
                                     "[ACILIS]\nANIMSA=True\nFIRMA=01\nKULLANICI=ali\nSIFRE=/W\n");
    // When the sign-in is not remembered, the company, the user and the password are blanked even
    // though they were given, and the save still reports true.
    QTest::newRow("do not remember")
        << false << "abc" << true
        << QByteArray("[ACILIS]\nANIMSA=False\nFIRMA=\nKULLANICI=\nSIFRE=\n");
    // A password the code page cannot hold is saved as an empty SIFRE, the other fields are kept,
    // and the save returns false.
    QTest::newRow("password the code page cannot hold is not stored")
        << true << QString::fromUtf8("parolaə") << false
        << QByteArray("[ACILIS]\nANIMSA=True\nFIRMA=01\nKULLANICI=ali\nSIFRE=\n");
}

void TestSettingsPaths::saveRememberMe()
{
    QFETCH(bool, remember);
    QFETCH(QString, password);
    QFETCH(bool, passwordStored);
    QFETCH(QByteArray, file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Values left from an earlier sign-in are overwritten, not appended.
    put(dir.filePath("Acilis.ini"), "[ACILIS]\nANIMSA=True\nFIRMA=09\nKULLANICI=eski\nSIFRE=OG\n");

    // The :: reaches the free function, which is hidden here by the slot of the same name.
    QCOMPARE(::saveRememberMe(dir.path(), remember, "01", "ali", password), passwordStored);
    QCOMPARE(readAll(dir.filePath("Acilis.ini")), file);
    // It may hold a password: readable by its owner only, whatever it was before.
    QCOMPARE(modeOf(dir.filePath("Acilis.ini")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const RememberMe r = loadRememberMe(dir.path());
    QCOMPARE(r.animsa, QString::fromLatin1(remember ? "True" : "False"));
    QCOMPARE(r.firma, remember ? QStringLiteral("01") : QString());
    QCOMPARE(r.kullanici, remember ? QStringLiteral("ali") : QString());
    // The original password comes back only when it was both remembered and stored.
    QCOMPARE(r.sifre, remember && passwordStored ? password : QString());
}

// Accounts sharing a program folder: the remembered sign-in of one is not
// shown to the other, and the other's sign-in replaces it.
void TestSettingsPaths::rememberMeOfAnotherAccount()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("Acilis.ini");
    QVERIFY(::saveRememberMe(dir.path(), true, "01", "ayse", "gizli"));
    // This hands the file to another user id, and gid_t(-1) leaves the group unchanged. Only root
    // may do this, so the test is skipped otherwise.
    if (::chown(QFile::encodeName(file).constData(), 65534, gid_t(-1)) != 0)
        QSKIP("giving the file to another account needs root");
    // A file owned by another account shows no remembered user.
    QCOMPARE(loadRememberMe(dir.path()).kullanici, QString());
    QVERIFY(::saveRememberMe(dir.path(), true, "01", "mehmet", "parola"));
    // After the save, the file belongs to the running account with mode rw-------, so the save
    // replaces the foreign file instead of writing into it.
    QCOMPARE(QFileInfo(file).ownerId(), ::geteuid());
    QCOMPARE(modeOf(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(loadRememberMe(dir.path()).sifre, QString("parola"));
}

// Saving into a missing folder must throw, and the message must name the full Acilis.ini path.
void TestSettingsPaths::saveRememberMeIntoMissingFolderFails()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString settings = dir.filePath("Ayarlar");
    try {
        ::saveRememberMe(settings, true, "01", "ali", "abc");
        QFAIL("saving into a missing settings folder succeeded");
    } catch (const SettingsError &e) {
        QVERIFY2(e.message().contains(settings + "/Acilis.ini"), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestSettingsPaths)
#include "tst_settingspaths.moc"
