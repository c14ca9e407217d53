/*
 * Creates a data folder with its catalogue, empty template and first company database, writes a
 * program folder's settings to point at a data folder, and looks up a company's database through
 * the catalogue. createDataFolder checks every value and every target path before anything is
 * made. It then creates the databases in order and records each one, so a later failure can be
 * undone newest first: local files are deleted, and databases on a server are dropped through the
 * server. Database errors become datafolder::Error, carrying a sentence that names the failed step
 * and the engine's text as detail.
 */
#include "datafolder.h"

#include "data/companyfile.h"
#include "data/schema.h"
#include "fb/connection.h"
#include "fb/statement.h"
#include "settings/settingserror.h"
#include "settings/settingspaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace datafolder {

namespace {

// Column widths of the catalogue (data/sql/catalogue.sql).
constexpr int FirmaKoduLength = 30;
constexpr int UnvanLength = 200;
constexpr int DataYolLength = 100;
constexpr int KullaniciLength = 50;
constexpr int SifreLength = 50;

// True when any character is in the Unicode control category (Cc); tab and newline count, but
// format characters do not.
bool hasControlCharacter(const QString &s)
{
    for (QChar c : s)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// Only the first and last characters are looked at; an empty string has none.
bool hasSurroundingBlanks(const QString &s)
{
    return !s.isEmpty() && (s.front().isSpace() || s.back().isSpace());
}

// A value the sign-in window has to match exactly: not empty, no blanks
// around it (they would be lost or typed differently), no control character,
// within the column's width.
void checkName(const QString &value, const QString &what, int maxLength)
{
    // Checks run in this order, so the first problem found is the one reported; the length is
    // counted in QString's UTF-16 units.
    if (value.isEmpty())
        throw Error(QStringLiteral("%1 boş olamaz.").arg(what));
    if (hasSurroundingBlanks(value))
        throw Error(
            QStringLiteral("%1 boşlukla başlayamaz ya da bitemez: \"%2\"").arg(what, value));
    if (hasControlCharacter(value))
        throw Error(QStringLiteral("%1 kontrol karakteri içeremez.").arg(what));
    if (value.size() > maxLength)
        throw Error(QStringLiteral("%1 en çok %2 karakter olabilir: \"%3\"")
                        .arg(what)
                        .arg(maxLength)
                        .arg(value));
}

// exists() follows symbolic links, so a link that points nowhere is caught by isSymLink and still
// counts as taken.
bool pathIsTaken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString engineText(const fb::Error &e)
{
    return e.message();
}

// Removes what a failed creation made, newest first.
void removeFiles(const QStringList &files)
{
    // A file that cannot be removed is skipped without a report.
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        QFile::remove(*it);
}

fb::ConnectOptions connectOptions(const QString &database, const ServerLogin &login)
{
    fb::ConnectOptions o;
    o.database = database;
    o.user = login.user;
    o.password = login.password;
    return o;
}

// Deletes databases a failed creation made on a server, newest first.
void dropDatabases(const QStringList &databases, const ServerLogin &login)
{
    // Each database gets its own connection, so one drop that fails does not stop the rest.
    for (auto it = databases.crbegin(); it != databases.crend(); ++it) {
        try {
            fb::Connection c;
            c.open(connectOptions(*it, login));
            c.drop();
        } catch (const fb::Error &) {
            // The error that stopped the creation is the one to report.
        }
    }
}

// "host:/path" with a whole path on the server, without a trailing separator.
QString serverFolder(const QString &address)
{
    const int colon = int(address.indexOf(QLatin1Char(':')));
    QString path = address.mid(colon + 1);
    static const QRegularExpression absolute(QStringLiteral("^(/|[A-Za-z]:[/\\\\])"));
    if (!absolute.match(path).hasMatch())
        throw Error(QStringLiteral("Sunucudaki veri klasörü tam yolla yazılmalı, örneğin "
                                   "sunucu:/srv/orv; verilen: %1")
                        .arg(address));
    // Trailing separators are dropped, except one right after a drive colon: "srv:/srv/orv/" gives
    // "srv:/srv/orv", "srv:C:\data\" gives "srv:C:\data", and "srv:C:\" stays as it is.
    while (path.size() > 1 &&
           (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) &&
           path.at(path.size() - 2) != QLatin1Char(':'))
        path.chop(1);
    return address.left(colon + 1) + path;
}

void insertCatalogueRows(const QString &catalogue, const CreatedFolder &made,
                         const ServerLogin &login)
{
    // Both inserts run in one transaction that is committed only after the second, so the
    // catalogue is meant to get the company and its user together.
    fb::Connection c;
    c.open(connectOptions(catalogue, login));
    fb::Transaction t(&c);
    const qint64 firmaId = c.generatorValue(t, QStringLiteral("GEN_FIRMA_TANIM_ID"));
    fb::Statement firma(c, t,
                        QStringLiteral("INSERT INTO FIRMA_TANIM (ID, FIRMA_KODU, UNVANI, DATA_YOL) "
                                       "VALUES (:ID, :FIRMA_KODU, :UNVANI, :DATA_YOL)"));
    firma.setParameter(QStringLiteral("ID"), firmaId);
    firma.setParameter(QStringLiteral("FIRMA_KODU"), made.firmaKodu);
    firma.setParameter(QStringLiteral("UNVANI"), made.unvan);
    firma.setParameter(QStringLiteral("DATA_YOL"), made.dataYol);
    firma.execute();

    // User accounts draw their ids from the companies' generator.
    const qint64 userId = c.generatorValue(t, QStringLiteral("GEN_FIRMA_TANIM_ID"));
    fb::Statement user(c, t,
                       QStringLiteral("INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL, "
                                      "DEGISTIR, INCELE, YONETICI) VALUES (:ID, :KULLANICI_ADI, "
                                      ":SIFRE, 'True', 'True', 'True', 'True', 'True')"));
    user.setParameter(QStringLiteral("ID"), userId);
    user.setParameter(QStringLiteral("KULLANICI_ADI"), made.kullanici);
    user.setParameter(QStringLiteral("SIFRE"), made.sifre);
    user.execute();
    t.commit();
    c.close();
}

} // namespace

QString generatePassword(int length)
{
    static const QString letters =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ");
    static const QString digits = QStringLiteral("23456789");
    // 56 characters: 24 lowercase and 24 uppercase letters, and 8 digits.
    const QString all = letters + digits;
    // Raised to 2 because the password needs both a letter and a digit.
    length = qMax(length, 2);
    QRandomGenerator *rng = QRandomGenerator::system();
    QString pw;
    // The whole password is drawn again until it has a digit and a letter; at 8 characters about
    // 29% of draws, (48/56)^8, are all letters and get redrawn.
    do {
        pw.clear();
        for (int i = 0; i < length; ++i)
            pw += all.at(int(rng->bounded(quint32(all.size()))));
    } while (!std::any_of(pw.cbegin(), pw.cend(), [](QChar c) { return c.isDigit(); }) ||
             !std::any_of(pw.cbegin(), pw.cend(), [](QChar c) { return c.isLetter(); }));
    return pw;
}

CreatedFolder createDataFolder(const CreateOptions &options)
{
    // A folder given as only blanks counts as not given.
    if (options.dataFolder.trimmed().isEmpty())
        throw Error(QStringLiteral("Veri klasörü belirtilmedi."));
    const bool onServer = isServerAddress(options.dataFolder);

    CreatedFolder made;
    // A server address keeps its host part and gets a normalised path; a local folder becomes
    // absolute and cleaned, so later paths and the returned value do not depend on the current
    // directory.
    made.dataFolder = onServer ? serverFolder(options.dataFolder)
                               : QDir::cleanPath(QDir(options.dataFolder).absolutePath());
    made.firmaKodu = options.firmaKodu;
    made.unvan = options.unvan;
    made.dataYol =
        options.dataYol.isEmpty() ? QStringLiteral("FIRMA") + options.firmaKodu : options.dataYol;
    made.kullanici = options.kullanici;
    made.generatedPassword = options.sifre.isEmpty();
    made.sifre = made.generatedPassword ? generatePassword() : options.sifre;

    checkName(made.firmaKodu, QStringLiteral("Firma kodu"), FirmaKoduLength);
    // The title may be empty or have blanks around it, unlike the names, but the control and
    // length rules still apply.
    if (hasControlCharacter(made.unvan) || made.unvan.size() > UnvanLength)
        throw Error(QStringLiteral("Firma ünvanı en çok %1 karakter olabilir ve kontrol karakteri "
                                   "içeremez.")
                        .arg(UnvanLength));
    checkName(made.dataYol, QStringLiteral("Veri tabanı adı (DATA_YOL)"), DataYolLength);
    checkName(made.kullanici, QStringLiteral("Kullanıcı adı"), KullaniciLength);
    checkName(made.sifre, QStringLiteral("Şifre"), SifreLength);
    // FIRMA.FDB is the catalogue; a company database of that name (in any
    // case, for data folders shared with Windows) would be the catalogue.
    if (made.dataYol.compare(QStringLiteral("FIRMA"), Qt::CaseInsensitive) == 0)
        throw Error(QStringLiteral("Veri tabanı adı \"%1\" kullanılamaz: FIRMA.FDB firma "
                                   "listesinin kendisidir.")
                        .arg(made.dataYol));

    try {
        // The path functions can refuse a value such as an unusable DATA_YOL; their SettingsError
        // is passed on as this tool's Error.
        made.catalogue = firmDatabasePath(made.dataFolder);
        made.emptyTemplate = emptyTemplatePath(made.dataFolder);
        made.companyDatabase = companyDatabasePath(made.dataFolder, made.dataYol);
    } catch (const SettingsError &e) {
        throw Error(e.message());
    }

    // On a server the engine itself refuses a file that exists, and the
    // folders are the server's to have.
    QString templateFolder;
    // Starts true, so undo removes no folder on a server and none that existed before this run.
    bool templateFolderExisted = true;
    if (!onServer) {
        const QFileInfo folderInfo(made.dataFolder);
        // A missing folder is allowed; mkpath below makes it.
        if (folderInfo.exists() && !folderInfo.isDir())
            throw Error(QStringLiteral("Veri klasörü bir klasör değil: %1").arg(made.dataFolder));
        QStringList taken;
        // All three paths are checked before the refusal, so the message lists every clash at
        // once.
        for (const QString &path : {made.catalogue, made.emptyTemplate, made.companyDatabase})
            if (pathIsTaken(path))
                taken << path;
        if (!taken.isEmpty())
            throw Error(QStringLiteral("Veri klasöründe zaten veri tabanı var; hiçbir şey "
                                       "değiştirilmedi:\n  %1")
                            .arg(taken.join(QStringLiteral("\n  "))));

        templateFolder = QFileInfo(made.emptyTemplate).absolutePath();
        templateFolderExisted = QFileInfo::exists(templateFolder);
        if (!QDir().mkpath(templateFolder))
            throw Error(QStringLiteral("Klasör oluşturulamadı: %1").arg(templateFolder));
        fb::Connection::configureLockDirectory(made.dataFolder);
    }

    // Each database is added only after its step succeeded, so undo never touches a file or
    // database this run did not make.
    QStringList created;
    // Set before each step, so the error names the step that failed.
    QString step;
    auto undo = [&] {
        if (onServer) {
            dropDatabases(created, options.login);
            return;
        }
        removeFiles(created);
        // rmdir removes only an empty folder, so anything else found in it is kept.
        if (!templateFolderExisted)
            QDir().rmdir(templateFolder);
    };
    try {
        step = QStringLiteral("Firma listesi oluşturulamadı: %1").arg(made.catalogue);
        data::createCatalogueDatabase(made.catalogue, options.login);
        created << made.catalogue;

        step = QStringLiteral("Boş veri tabanı oluşturulamadı: %1").arg(made.emptyTemplate);
        data::createCompanyDatabase(made.emptyTemplate, options.login);
        created << made.emptyTemplate;

        if (onServer) {
            step = QStringLiteral("Firma veri tabanı oluşturulamadı: %1").arg(made.companyDatabase);
            data::createCompanyDatabase(made.companyDatabase, options.login);
        } else {
            // The template is closed again by now: copying a database that is
            // attached could copy a half-written file.
            try {
                // copyToNewFile returning false is read as the target already existing.
                if (!data::copyToNewFile(made.emptyTemplate, made.companyDatabase))
                    throw Error(QStringLiteral("Bu adla bir dosya zaten var: %1")
                                    .arg(made.companyDatabase));
            } catch (const Error &) {
                // This handler must come before the orv::Error one: Error derives from orv::Error,
                // so the reversed order would wrap this tool's own errors again.
                throw;
            } catch (const orv::Error &e) {
                throw Error(e.text(), e.detail());
            }
        }
        created << made.companyDatabase;

        step = QStringLiteral("Firma ve kullanıcı kaydedilemedi: %1").arg(made.catalogue);
        insertCatalogueRows(made.catalogue, made, options.login);
    } catch (const fb::Error &e) {
        undo();
        // On a server, the sentence also lists what the server side must provide, since the
        // engine's text alone rarely says which of these is missing.
        if (onServer)
            step += QStringLiteral("\nSunucuda veri klasörü ve içinde Bos_Data klasörü olmalı, "
                                   "sunucunun hesabı (firebird) ikisine de yazabilmeli ve "
                                   "dosyalar henüz olmamalı; sunucu kullanıcısı ve şifresi "
                                   "sunucununkiyle aynı olmalı.");
        throw Error(step, engineText(e));
    } catch (...) {
        // Any other exception undoes the same way and is passed on unchanged.
        undo();
        throw;
    }
    return made;
}

QString writeSettings(const QString &programFolder, const QString &dataFolder,
                      const std::optional<ServerLogin> &login)
{
    if (programFolder.trimmed().isEmpty())
        throw Error(QStringLiteral("Program klasörü belirtilmedi."));
    if (dataFolder.trimmed().isEmpty())
        throw Error(QStringLiteral("Veri klasörü belirtilmedi."));
    // The settings reader drops blanks around a value, so such a path would
    // come back as another one.
    if (hasSurroundingBlanks(dataFolder) || hasControlCharacter(dataFolder))
        throw Error(QStringLiteral("Veri klasörü yolu boşlukla başlayamaz ya da bitemez ve "
                                   "kontrol karakteri içeremez: \"%1\"")
                        .arg(dataFolder));
    // Settings live in a local program folder; only the data folder may be on a server.
    if (isServerAddress(programFolder))
        throw Error(
            QStringLiteral("Program klasörü yerel bir klasör olmalı: %1").arg(programFolder));

    // A server address is written as given; a local path is made absolute and cleaned, so the
    // program finds it from any working directory.
    const QString value =
        isServerAddress(dataFolder) ? dataFolder : QDir::cleanPath(QDir(dataFolder).absolutePath());
    const QString settingsDir =
        joinPath(QDir(programFolder).absolutePath(), QString::fromLatin1(SettingsFolderName));
    // The settings folder is made before writing, and it is not removed if a write then fails.
    if (!QDir().mkpath(settingsDir))
        throw Error(QStringLiteral("Ayar klasörü oluşturulamadı: %1").arg(settingsDir));
    try {
        writeDataFolder(settingsDir, value);
        // The login is written only when one is given.
        if (login)
            writeServerLogin(settingsDir, *login);
    } catch (const SettingsError &e) {
        throw Error(e.message());
    }
    return value;
}

QString companyDatabaseFor(const QString &dataFolder, const QString &firmaKodu,
                           const ServerLogin &login)
{
    if (dataFolder.trimmed().isEmpty())
        throw Error(QStringLiteral("Veri klasörü belirtilmedi."));
    const QString catalogue = firmDatabasePath(dataFolder);
    // Only a local catalogue is checked for existence here; on a server, a missing file is left
    // for the engine to report when attaching.
    if (!isServerAddress(dataFolder) && !QFileInfo::exists(catalogue))
        throw Error(QStringLiteral("Firma listesi bulunamadı: %1\nÖnce \"orv-veri olustur\" ile "
                                   "veri klasörünü oluşturun.")
                        .arg(catalogue));
    fb::Connection::configureLockDirectory(dataFolder);

    QStringList dataYols;
    QStringList codes;
    try {
        fb::Connection c;
        c.open(connectOptions(catalogue, login));
        fb::Transaction t(&c);
        fb::Statement s(c, t,
                        QStringLiteral("SELECT FIRMA_KODU, DATA_YOL FROM FIRMA_TANIM ORDER BY ID"));
        s.open();
        // Every code is kept for the message below, and only exact, case-sensitive matches are
        // collected, as at sign-in.
        while (s.fetch()) {
            const QString code = s.value(0).toString();
            codes << code;
            if (code == firmaKodu)
                dataYols << s.value(1).toString();
        }
        s.close();
        t.commit();
        c.close();
    } catch (const fb::Error &e) {
        throw Error(QStringLiteral("Firma listesi okunamadı: %1\n%2").arg(catalogue, e.message()));
    }

    if (dataYols.isEmpty())
        throw Error(QStringLiteral("\"%1\" kodlu firma yok. Var olan firma kodları: %2")
                        .arg(firmaKodu, codes.isEmpty() ? QStringLiteral("(hiç firma yok)")
                                                        : codes.join(QStringLiteral(", "))));
    // A code held by several companies is refused rather than resolved to the first, since either
    // could be meant.
    if (dataYols.size() > 1)
        throw Error(QStringLiteral("\"%1\" kodu birden fazla firmada var (%2); hangisinin "
                                   "kastedildiği belli değil.")
                        .arg(firmaKodu, dataYols.join(QStringLiteral(", "))));
    try {
        // The stored DATA_YOL is checked again by the path function, so an unusable value in the
        // catalogue is refused with the company named.
        return companyDatabasePath(dataFolder, dataYols.front());
    } catch (const SettingsError &e) {
        throw Error(QStringLiteral("\"%1\" kodlu firmanın veri tabanı adı kullanılamaz: %2")
                        .arg(firmaKodu, e.message()));
    }
}

} // namespace datafolder
