#include "schema.h"

#include "fb/connection.h"

#include <QFile>

namespace data {

namespace {

QString resource(const QString &name)
{
    QFile f(QStringLiteral(":/schema/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw fb::Error(QStringLiteral("Şema dosyası okunamadı: %1").arg(name));
    return QString::fromUtf8(f.readAll());
}

void createDatabase(const QString &path, const QString &script, const ServerLogin &login)
{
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
        try {
            c.drop(); // a half-made database is of no use
        } catch (const fb::Error &) {
            // The script's error is the one to report.
        }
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
    return resource(QStringLiteral("company.sql"));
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
