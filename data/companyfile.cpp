/*
 * Makes a new company's database file from the data folder's empty template.
 * createCompanyDatabaseFile first checks the folder and the template, then tries names built from
 * companyBaseName with numeric suffixes. It skips a name the caller reports as taken, or one whose
 * file copyToNewFile finds already present. The first copy that succeeds is opened by
 * checkCompanyDatabase. A copy that fails part-way, or fails that check, is deleted before the
 * error is thrown.
 */
#include "data/companyfile.h"

#include "core/error.h"
#include "fb/connection.h"
#include "fb/statement.h"
#include "settings/settingspaths.h"

#include <QFile>
#include <QFileInfo>

namespace data {

namespace {

// Bytes read and written at a time.
constexpr qint64 ChunkSize = 1 << 20;

// A free name is looked for this many times before the save is refused.
constexpr int MaxNameTries = 100;

// Removes a file this module made, keeping the first failure's text.
void removeMade(QFile &file)
{
    file.close();
    file.remove();
}

} // namespace

// Returns false only when the target is already there; every other failure throws orv::Error with
// the system's text as the detail.
bool copyToNewFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw orv::Error(QStringLiteral("Boş firma veri tabanı okunamadı: %1").arg(from),
                         source.errorString());
    QFile target(to);
    // NewOnly fails instead of truncating a file that is already there, even
    // one made a moment ago by another program.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // QFileInfo::exists follows symbolic links, so a link that points nowhere is caught only
        // by isSymLink; both cases count as a taken name.
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
            return false;
        throw orv::Error(QStringLiteral("Yeni firma veri tabanı oluşturulamadı: %1").arg(to),
                         target.errorString());
    }
    // Reads at most ChunkSize bytes per pass; a read returns empty at end of file and also on
    // error, so the error is checked after the loop. For example, a 2.5 MiB template takes reads
    // of 1, 1 and 0.5 MiB, then an empty read ends the loop.
    QByteArray chunk;
    for (;;) {
        chunk = source.read(ChunkSize);
        if (chunk.isEmpty())
            break;
        if (target.write(chunk) != chunk.size()) {
            // The reason is taken before removeMade, since closing and removing the file can
            // replace the device's error text.
            const QString why = target.errorString();
            removeMade(target);
            throw orv::Error(QStringLiteral("Yeni firma veri tabanı yazılamadı: %1").arg(to), why);
        }
    }
    if (source.error() != QFileDevice::NoError) {
        const QString why = source.errorString();
        removeMade(target);
        throw orv::Error(QStringLiteral("Boş firma veri tabanı okunamadı: %1").arg(from), why);
    }
    // Data still buffered is written now: a full disk shows here at the latest.
    if (!target.flush()) {
        const QString why = target.errorString();
        removeMade(target);
        throw orv::Error(QStringLiteral("Yeni firma veri tabanı yazılamadı: %1").arg(to), why);
    }
    target.close();
    return true;
}

void checkCompanyDatabase(const QString &path)
{
    try {
        fb::Connection c;
        fb::ConnectOptions o;
        o.database = path;
        o.password = QStringLiteral("tulipfarm");
        c.open(o);
        fb::Transaction t(&c);
        fb::Statement s(c, t,
                        QStringLiteral("select count(*) from rdb$relations "
                                       "where rdb$relation_name in ('PERSONEL', 'ARAC')"));
        s.open();
        // The count is 2 only when both PERSONEL and ARAC exist. A file with just one of them
        // gives 1, and a file with neither gives 0; both count as not a company database.
        const bool company = s.fetch() && s.value(0).toInt() == 2;
        s.close();
        t.commit();
        c.close();
        if (!company)
            throw orv::Error(
                QStringLiteral("Kopyalanan dosya bir firma veri tabanı değil: %1").arg(path),
                QStringLiteral("Personel ve araç tabloları yok; Bos_Data/DATA.FDB boş firma "
                               "veri tabanı olmalı."));
    } catch (const fb::Error &e) {
        // Engine failures while opening or querying are reported with the copied file's path, with
        // the engine's own message as the detail.
        throw orv::Error(QStringLiteral("Kopyalanan veri tabanı açılamadı: %1").arg(path),
                         e.message());
    }
}

QString companyBaseName(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy_HH_mm_ss"));
}

NewCompanyDatabase createCompanyDatabaseFile(const QString &dataFolder, const QDateTime &when,
                                             const std::function<bool(const QString &)> &taken)
{
    if (isServerAddress(dataFolder))
        throw orv::Error(QStringLiteral("Veri klasörü bir sunucu adresi: %1").arg(dataFolder),
                         QStringLiteral("Yeni firmanın veri tabanı dosyası sunucuya bu programdan "
                                        "kopyalanamaz; firma kaydedilmedi."));
    if (!QFileInfo(dataFolder).isDir())
        throw orv::Error(QStringLiteral("Veri klasörü bulunamadı: %1").arg(dataFolder));
    const QString templatePath = emptyTemplatePath(dataFolder);
    if (!QFileInfo(templatePath).isFile())
        throw orv::Error(QStringLiteral("Boş firma veri tabanı bulunamadı: %1").arg(templatePath));

    const QString base = companyBaseName(when);
    // Tries the base name and then base_2 up to base_100. For example, if "2010_14_05_09" is some
    // company's DATA_YOL, the next try is "2010_14_05_09_2".
    for (int n = 1; n <= MaxNameTries; ++n) {
        NewCompanyDatabase made;
        made.dataYol = n == 1 ? base : base + QStringLiteral("_%1").arg(n);
        // An empty taken function tests false, so then only existing files block a name.
        if (taken && taken(made.dataYol))
            continue;
        made.path = companyDatabasePath(dataFolder, made.dataYol);
        // False here means a file of that name already exists, so the next suffix is tried.
        if (!copyToNewFile(templatePath, made.path))
            continue;
        try {
            checkCompanyDatabase(made.path);
        } catch (...) {
            QFile::remove(made.path);
            throw;
        }
        return made;
    }
    throw orv::Error(
        QStringLiteral("Yeni firma veri tabanı için boş bir ad bulunamadı: %1").arg(base));
}

} // namespace data
