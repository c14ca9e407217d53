/*
 * Builds the SQL schema scripts of the catalogue and company databases from the program's
 * resources, creates new database files with them, and reads and raises a company database's
 * schema version. The company script is company.sql followed by each company_<n>.sql from 2 up to
 * CompanySchemaVersion, so a new database runs the same steps as a fully upgraded one.
 * companySchemaVersion works out, from which tables exist, where upgradeCompanyDatabase starts.
 * Creation runs the whole script on a fresh connection, drops the file if the script fails, and
 * rethrows the script's error.
 */
#include "schema.h"

#include "fb/connection.h"
#include "fb/statement.h"

#include <QFile>

namespace data {

namespace {

// Reads one script from the :/schema/ resource folder as UTF-8; a missing resource throws
// fb::Error naming it instead of returning an empty script.
QString resource(const QString &name)
{
    QFile f(QStringLiteral(":/schema/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("Şema dosyası okunamadı: %1").arg(name));
    return QString::fromUtf8(f.readAll());
}

void createDatabase(const QString &path, const QString &script, const ServerLogin &login)
{
    // Checked before connecting so the message names the path; the engine's own refusal in
    // create() stays as a second guard.
    if (QFile::exists(path))
        throw fb::Error(QStringLiteral("Veritabanı dosyası zaten var: %1").arg(path));
    fb::Connection c;
    fb::ConnectOptions o;
    o.database = path;
    o.user = login.user;
    o.password = login.password;
    c.create(o); // the engine, too, refuses a file that exists
    try {
        c.executeScript(script);
    } catch (...) {
        // Dropping can fail as well; that error is swallowed so the rethrow below carries the
        // script's exception.
        try {
            c.drop(); // a half-made database is of no use
        } catch (const fb::Error &) {
            // The script's error is the one to report.
        }
        // A bare throw rethrows the caught exception of whatever type it was, so callers see the
        // script's failure unchanged.
        throw;
    }
    c.close();
}

} // namespace

QString catalogueSchema()
{
    return resource(QStringLiteral("catalogue.sql"));
}

QString companySchema()
{
    QString script = resource(QStringLiteral("company.sql"));
    // With CompanySchemaVersion 3 this appends company_2.sql and company_3.sql, each after a
    // newline; with version 1 the loop adds nothing.
    for (int v = 2; v <= CompanySchemaVersion; ++v)
        script += QLatin1Char('\n') + resource(QStringLiteral("company_%1.sql").arg(v));
    return script;
}

int companySchemaVersion(fb::Connection &company)
{
    fb::Transaction t(&company);
    fb::Statement tables(company, t,
                         QStringLiteral("select count(*) from rdb$relations where "
                                        "rdb$relation_name = :name"));
    // Runs the count query for one table name and closes it, so the same prepared statement can be
    // reopened with the next name.
    auto exists = [&](const char *table) {
        tables.setParameter(QStringLiteral("name"), QString::fromLatin1(table));
        tables.open();
        tables.fetch();
        const bool found = tables.value(0).toLongLong() > 0;
        tables.close();
        return found;
    };
    // Without SEMA_SURUMU the result is 1 if the company table ARAC_HAREKET exists (made before
    // the version table), otherwise 0.
    if (!exists("SEMA_SURUMU"))
        return exists("ARAC_HAREKET") ? 1 : 0;
    // Prepared only when the table exists.
    fb::Statement version(company, t, QStringLiteral("select max(SURUM) from SEMA_SURUMU"));
    version.open();
    const QVariant v = version.fetch() ? version.value(0) : QVariant();
    // An empty version table, where max gives NULL, or no fetched row counts as version 1.
    return v.isNull() ? 1 : v.toInt();
}

bool upgradeCompanyDatabase(fb::Connection &company)
{
    const int from = companySchemaVersion(company);
    // For example, from 2 only company_3.sql runs; from 0, or from a database newer than this
    // program, nothing runs.
    if (from == 0 || from >= CompanySchemaVersion)
        return false; // not a company database, or up to date
    for (int v = from + 1; v <= CompanySchemaVersion; ++v) {
        try {
            // Scripts run in ascending order; on a failure the later ones are not run, and the
            // error is wrapped with a sentence naming the version v that failed.
            company.executeScript(resource(QStringLiteral("company_%1.sql").arg(v)));
        } catch (const fb::Error &e) {
            throw e.explained(
                QStringLiteral("Şirket veritabanı %1. şema sürümüne yükseltilemedi.").arg(v));
        }
    }
    return true;
}

void createCatalogueDatabase(const QString &path, const ServerLogin &login)
{
    createDatabase(path, catalogueSchema(), login);
}

void createCompanyDatabase(const QString &path, const ServerLogin &login)
{
    createDatabase(path, companySchema(), login);
}

} // namespace data
