#pragma once

// The data-folder tool as a library: making a new data folder, pointing a
// program folder at it, and filling a company with demonstration data. The
// command-line program orv-veri, its tests and the benchmark programs call
// these functions directly.
//
// Every function reports failure with datafolder::Error, whose Turkish text
// is meant for the user and carries the engine's own text where the database
// failed. Local data folders get their lock directory inside them
// (fb::Connection::configureLockDirectory) before the first attachment.
//
// A data folder may also be a folder on a Firebird server, "host:/path" (or
// "host/port:/path"): its databases are then made and filled through the
// server, with the server login (user and password; the program's default
// unless given).

#include "core/error.h"
#include "settings/settingspaths.h"

#include <QString>
#include <optional>

namespace datafolder {

class Error : public orv::Error
{
public:
    using orv::Error::Error;
};

// fillDemo's refusal of a company that already holds personnel, vehicles or
// job cards (see DemoSize::append); orv-veri exits with 3 for it.
class CompanyNotEmpty : public Error
{
public:
    using Error::Error;
};

// --- A new data folder ------------------------------------------------------

struct CreateOptions
{
    // A local folder, made when missing; or a folder on a server, "host:/path",
    // which must exist there with Bos_Data in it, writable by the server.
    QString dataFolder;
    QString firmaKodu = QStringLiteral("01");
    QString unvan = QStringLiteral("Örnek Firma");
    QString dataYol; // base name of the company database; empty: "FIRMA" + firmaKodu
    QString kullanici = QStringLiteral("ADMIN");
    QString sifre; // empty: a random one is made (see generatePassword)
    ServerLogin login;
};

struct CreatedFolder
{
    QString dataFolder; // absolute
    QString catalogue;  // .../FIRMA.FDB
    QString emptyTemplate;
    QString companyDatabase;
    QString firmaKodu;
    QString unvan;
    QString dataYol;
    QString kullanici;
    QString sifre;
    bool generatedPassword = false;
};

// Makes the catalogue FIRMA.FDB, the empty template Bos_Data/DATA.FDB, the
// company database as a copy of the template (on a server, which cannot copy
// files for a client, a database made from the same schema), and the
// catalogue rows: one
// company (FIRMA_TANIM) and one user (KULLANICI) with every right, YONETICI
// included, since the first account must be able to manage the others.
//
// Nothing is created when any of the three database files already exists or
// when a value is unusable (empty code, user or password, a too long value, a
// DATA_YOL that is not a plain file name or would name the catalogue itself).
// If a step fails half-way, the files made so far are removed again, so the
// same command can simply be repeated.
CreatedFolder createDataFolder(const CreateOptions &options);

// Letters and digits without the look-alikes 0/O, 1/l/I; at least one letter
// and one digit. Drawn from the system's random source.
QString generatePassword(int length = 8);

// --- Settings of a program folder -------------------------------------------

// Writes <programFolder>/Ayarlar/Db_Ayar.ini (making Ayarlar when missing) so
// that the program finds dataFolder. A local folder is written as an absolute
// path; a server address ("host:/path") as given. With a login, the file
// carries it too (see writeServerLogin). Returns the value written.
QString writeSettings(const QString &programFolder, const QString &dataFolder,
                      const std::optional<ServerLogin> &login = std::nullopt);

// Whether a data folder is a Firebird server address rather than a local path.
using ::isServerAddress;

// --- Demonstration data -----------------------------------------------------

inline constexpr quint32 DefaultDemoSeed = 20240501;

// The most rows one demo run adds of each kind; a larger size is refused
// before anything is read or written (a run prepares its rows in memory).
inline constexpr int MaxDemoPeople = 100000;
inline constexpr int MaxDemoVehicles = 100000;
inline constexpr int MaxDemoJobCards = 2000000;

struct DemoSize
{
    int people = 0;   // PERSONEL rows, with hand-outs and trainings
    int vehicles = 0; // ARAC rows
    int jobCards = 0; // ARAC_HAREKET rows over the past two years
    int photos = 0;   // people with a JPEG photograph; at most people
    quint32 seed = DefaultDemoSeed;
    // A company that already holds personnel, vehicles or job cards is
    // refused unless append is set; then the new rows come on top.
    bool append = false;
};

struct DemoResult
{
    int people = 0;
    int photos = 0;
    int fixedAssets = 0; // DEMIRBAS_ZIMMET
    int protective = 0;  // KKD_ZIMMET
    int trainings = 0;   // ISG
    int vehicles = 0;
    int jobTypes = 0; // IS_TIPI rows added (only names not there yet)
    int jobCards = 0;
};

// Fills one company database in one transaction; on any failure nothing is
// kept. The same seed gives the same rows (dates are relative to today).
DemoResult fillDemo(const QString &companyDatabasePath, const DemoSize &size,
                    const ServerLogin &login = {});

// The same for the company with that code in the data folder's catalogue.
DemoResult fillDemo(const QString &dataFolder, const QString &firmaKodu, const DemoSize &size,
                    const ServerLogin &login = {});

// Refuses a size fillDemo would refuse, before anything is opened.
void checkDemoSize(const DemoSize &size);

// The database file of the company with that code (exact match, as at
// sign-in). Fails when the code is missing or given to several companies.
QString companyDatabaseFor(const QString &dataFolder, const QString &firmaKodu,
                           const ServerLogin &login = {});

} // namespace datafolder
