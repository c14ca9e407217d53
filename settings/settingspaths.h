#pragma once

#include <QString>

// Where the program keeps its settings and finds its databases, and the
// settings it reads at start.
//
// Paths are joined with "/". The data folder may be a local folder or a
// Firebird server address such as "localhost:/srv/orv"; joinPath() works for
// both and never doubles a separator when the folder ends with one.

// --- Settings folder and files -------------------------------------------

inline constexpr char SettingsFolderName[] = "Ayarlar";
inline constexpr char DbSettingsFileName[] = "Db_Ayar.ini";
inline constexpr char OpeningSettingsFileName[] = "Acilis.ini";
inline constexpr char VehicleListFileName[] = "AracListe"; // no extension

// The folder the program runs from (QCoreApplication::applicationDirPath()).
QString programFolder();
// programFolder() + "/Ayarlar".
QString settingsFolder();
QString dbSettingsFile(const QString &settingsDir);      // .../Db_Ayar.ini
QString openingSettingsFile(const QString &settingsDir); // .../Acilis.ini
QString vehicleListFile(const QString &settingsDir);     // .../AracListe

// --- Data folder and databases -------------------------------------------

// The one spelling of the database file extension, for signing in and for
// creating a company alike.
inline constexpr char DatabaseExtension[] = ".FDB";

// folder + "/" + name, without a doubled separator: trailing '/' (or '\\') of
// folder are dropped, except one that follows a "host:" or is the root.
//   "/srv/orv/" + "X" -> "/srv/orv/X", "localhost:/" + "X" -> "localhost:/X"
QString joinPath(const QString &folder, const QString &name);

// Whether a data folder is a Firebird server address ("host:/path",
// "host/3050:/path") rather than a local folder; a drive letter ("C:") is not
// a host.
bool isServerAddress(const QString &dataFolder);

// dataFolder + "/FIRMA.FDB", the database of companies and users.
QString firmDatabasePath(const QString &dataFolder);

// dataFolder + "/" + dataYol + ".FDB", a company's database. dataYol is a bare
// file name taken from the companies table; one that could lead out of the
// data folder (empty, ".", "..", or holding '/', '\\', ':' or a control
// character) is refused with a SettingsError.
QString companyDatabasePath(const QString &dataFolder, const QString &dataYol);

// dataFolder + "/Bos_Data/DATA.FDB", the empty database a new company starts
// from.
QString emptyTemplatePath(const QString &dataFolder);

// --- Db_Ayar.ini ----------------------------------------------------------

// [DB_YOL] "Veri Tabani Yol", or empty; used as read (no check that it
// exists).
QString readDataFolder(const QString &settingsDir);
void writeDataFolder(const QString &settingsDir, const QString &dataFolder);

// --- Db_Ayar.ini: the login the database server is given -----------------

// The program connects to its databases as this user. The embedded engine
// (a local data folder) does not check the password; a Firebird server
// ("host:/path") does, so an office whose server has another password writes
// it into Db_Ayar.ini.
inline constexpr char DefaultServerUser[] = "SYSDBA";
inline constexpr char DefaultServerPassword[] = "tulipfarm";

struct ServerLogin
{
    QString user = QString::fromLatin1(DefaultServerUser);
    QString password = QString::fromLatin1(DefaultServerPassword);
};

// [DB_YOL] "Sunucu Kullanici" and "Sunucu Sifre" (the password in the
// credential encoding, as the remembered password is kept); a missing or
// empty value gives its default.
ServerLogin readServerLogin(const QString &settingsDir);
// Writes both keys. The file then holds a password: it is made readable by
// its owner and group only (the program's users share a group). Throws
// SettingsError for an empty user or password, a password the encoding cannot
// hold, or a file that cannot be written.
void writeServerLogin(const QString &settingsDir, const ServerLogin &login);

// --- Acilis.ini: the sign-in window's "remember me" ------------------------

inline constexpr char RememberTrue[] = "True";
inline constexpr char RememberFalse[] = "False";

struct RememberMe
{
    QString animsa;    // raw "ANIMSA" value; only exactly "True" means remember
    QString firma;     // company code
    QString kullanici; // user name
    QString sifre;     // password, decoded
};

// [ACILIS] ANIMSA, FIRMA, KULLANICI, SIFRE, each empty when missing; SIFRE is
// decoded with DecodeCredential. ANIMSA is returned exactly as stored. The
// file belongs to the account that saved it (and only that account can read
// it): for another account sharing the program folder it holds nothing, as if
// it were missing.
RememberMe loadRememberMe(const QString &settingsDir);

// Writes ANIMSA, FIRMA, KULLANICI, SIFRE in that order, in one writing of the
// file, readable and writable by its owner only (it may hold a password). A
// file another account saved is replaced.
// remember: "True", the company code, the user and the encoded
// password; otherwise "False" and the other three empty.
// A password that cannot be encoded (see EncodeCredential) is stored empty, so
// the user types it again at the next start rather than getting a wrong one
// filled in; the result is then false. Otherwise the result is true.
// Throws SettingsError if the file cannot be written.
bool saveRememberMe(const QString &settingsDir, bool remember, const QString &firma,
                    const QString &kullanici, const QString &password);
