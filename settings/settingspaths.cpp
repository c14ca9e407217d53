/*
 * Builds the paths of the settings files and databases from the program folder or a data folder.
 * It reads and writes the two settings files through IniFile, passing passwords through
 * EncodeCredential and DecodeCredential. Nothing is cached: each read or write opens its file
 * anew. On Unix, the owner of Acilis.ini is checked first, so values saved by one account are not
 * handed to another.
 */
#include "settings/settingspaths.h"

#include "settings/credential.h"
#include "settings/inifile.h"
#include "settings/settingserror.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// These are section and key names as they appear in the files; IniFile matches them without regard
// to case and keeps their inner spaces.
constexpr char DataFolderSection[] = "DB_YOL";
constexpr char DataFolderKey[] = "Veri Tabani Yol";
constexpr char OpeningSection[] = "ACILIS";
constexpr char ServerUserKey[] = "Sunucu Kullanici";
constexpr char ServerPasswordKey[] = "Sunucu Sifre";

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString latin1(const char *s)
{
    return QString::fromLatin1(s);
}

// Acilis.ini belongs to the account that saved it last: another account
// sharing the program folder neither reads it nor needs to.
bool savedByAnotherAccount(const QString &file)
{
#ifdef Q_OS_UNIX
    const QFileInfo info(file);
    // A missing file gives false; only the effective user id is compared with the file's owner.
    return info.exists() && info.ownerId() != ::geteuid();
#else
    Q_UNUSED(file);
    return false;
#endif
}

} // namespace

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString settingsFolder()
{
    return joinPath(programFolder(), latin1(SettingsFolderName));
}

QString dbSettingsFile(const QString &settingsDir)
{
    return joinPath(settingsDir, latin1(DbSettingsFileName));
}

QString openingSettingsFile(const QString &settingsDir)
{
    return joinPath(settingsDir, latin1(OpeningSettingsFileName));
}

QString vehicleListFile(const QString &settingsDir)
{
    return joinPath(settingsDir, latin1(VehicleListFileName));
}

QString joinPath(const QString &folder, const QString &name)
{
    QString f = folder;
    // Trailing separators are chopped one by one, but one right after ':' and a lone "/" stay.
    // "C:\data\\" becomes "C:\data" and gives "C:\data/X", "C:\" gives "C:\X", and "/" gives "/X".
    while (f.size() > 1 && isSeparator(f.back()) && f.at(f.size() - 2) != QLatin1Char(':'))
        f.chop(1);
    if (!f.isEmpty() && isSeparator(f.back()))
        return f + name;
    return f + QLatin1Char('/') + name;
}

bool isServerAddress(const QString &dataFolder)
{
    const qsizetype colon = dataFolder.indexOf(QLatin1Char(':'));
    // A colon at index 0 or 1 is not taken as a host: "C:/data" (colon at 1) is local and
    // "localhost:/srv" (colon at 9) is a server. A folder starting with '/' is local even if it
    // holds ':'.
    return colon > 1 && !dataFolder.startsWith(QLatin1Char('/'));
}

QString firmDatabasePath(const QString &dataFolder)
{
    return joinPath(dataFolder, QStringLiteral("FIRMA") + latin1(DatabaseExtension));
}

QString companyDatabasePath(const QString &dataFolder, const QString &dataYol)
{
    // Example: "ABC" gives dataFolder + "/ABC.FDB", while "../ABC" fails on '/' and "C:ABC" on
    // ':'. With no separator or colon allowed, the result names a file directly inside the data
    // folder.
    bool bad = dataYol.isEmpty() || dataYol == QLatin1String(".") || dataYol == QLatin1String("..");
    for (QChar c : dataYol)
        bad =
            bad || isSeparator(c) || c == QLatin1Char(':') || c.category() == QChar::Other_Control;
    if (bad)
        throw SettingsError(QStringLiteral("Geçersiz veri tabanı adı: \"%1\"").arg(dataYol));
    return joinPath(dataFolder, dataYol + latin1(DatabaseExtension));
}

QString emptyTemplatePath(const QString &dataFolder)
{
    return joinPath(dataFolder, QStringLiteral("Bos_Data/DATA") + latin1(DatabaseExtension));
}

QString readDataFolder(const QString &settingsDir)
{
    return IniFile::readString(dbSettingsFile(settingsDir), latin1(DataFolderSection),
                               latin1(DataFolderKey), QString());
}

void writeDataFolder(const QString &settingsDir, const QString &dataFolder)
{
    IniFile::writeString(dbSettingsFile(settingsDir), latin1(DataFolderSection),
                         latin1(DataFolderKey), dataFolder);
}

ServerLogin readServerLogin(const QString &settingsDir)
{
    const QString file = dbSettingsFile(settingsDir);
    const QString section = latin1(DataFolderSection);
    ServerLogin login;
    const QString user = IniFile::readString(file, section, latin1(ServerUserKey));
    // An empty or missing value decodes to an empty string, as does one starting with a
    // non-symbol; either way the default password stays.
    const QString password =
        DecodeCredential(IniFile::readString(file, section, latin1(ServerPasswordKey)));
    if (!user.isEmpty())
        login.user = user;
    if (!password.isEmpty())
        login.password = password;
    return login;
}

void writeServerLogin(const QString &settingsDir, const ServerLogin &login)
{
    const QString file = dbSettingsFile(settingsDir);
    // Checked before encoding and before the file is opened, so a refused login leaves Db_Ayar.ini
    // unchanged. The user is checked and stored trimmed; the password is kept as given.
    if (login.user.trimmed().isEmpty() || login.password.isEmpty())
        throw SettingsError(
            QStringLiteral("Sunucu kullanıcısı ve şifresi boş olamaz: %1").arg(file));
    bool encoded = false;
    const QString code = EncodeCredential(login.password, &encoded);
    if (!encoded)
        throw SettingsError(QStringLiteral("Sunucu şifresi, ayar dosyasında saklanamayan "
                                           "karakterler içeriyor: %1")
                                .arg(file));
    // Owner read and write plus group read are set on the whole Db_Ayar.ini, which also holds the
    // data folder.
    IniFile::writeStrings(
        file, latin1(DataFolderSection),
        {{latin1(ServerUserKey), login.user.trimmed()}, {latin1(ServerPasswordKey), code}},
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

RememberMe loadRememberMe(const QString &settingsDir)
{
    const QString file = openingSettingsFile(settingsDir);
    const QString section = latin1(OpeningSection);
    RememberMe r;
    // For a file another account owns, all four fields stay empty, so ANIMSA is not "True" and
    // nothing gets filled in.
    if (savedByAnotherAccount(file))
        return r;
    r.animsa = IniFile::readString(file, section, QStringLiteral("ANIMSA"), QString());
    r.firma = IniFile::readString(file, section, QStringLiteral("FIRMA"), QString());
    r.kullanici = IniFile::readString(file, section, QStringLiteral("KULLANICI"), QString());
    r.sifre =
        DecodeCredential(IniFile::readString(file, section, QStringLiteral("SIFRE"), QString()));
    return r;
}

bool saveRememberMe(const QString &settingsDir, bool remember, const QString &firma,
                    const QString &kullanici, const QString &password)
{
    // Starts true, so the branch that forgets, which encodes nothing, reports success.
    bool encoded = true;
    QList<IniFile::KeyValue> values;
    if (remember) {
        const QString code = EncodeCredential(password, &encoded);
        values = {{QStringLiteral("ANIMSA"), latin1(RememberTrue)},
                  {QStringLiteral("FIRMA"), firma},
                  {QStringLiteral("KULLANICI"), kullanici},
                  {QStringLiteral("SIFRE"), encoded ? code : QString()}};
    } else {
        values = {{QStringLiteral("ANIMSA"), latin1(RememberFalse)},
                  {QStringLiteral("FIRMA"), QString()},
                  {QStringLiteral("KULLANICI"), QString()},
                  {QStringLiteral("SIFRE"), QString()}};
    }
    // Another account's file is replaced, not read: it holds nothing but
    // these four values.
    const QString file = openingSettingsFile(settingsDir);
    // After the removal, IniFile finds no file, so the new file holds only these four keys and is
    // created by the current account. A missing file is not removed.
    if (savedByAnotherAccount(file) && !QFile::remove(file))
        throw SettingsError(QStringLiteral("Dosyaya yazılamadı: %1").arg(file));
    IniFile::writeStrings(file, latin1(OpeningSection), values,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return encoded;
}
