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

void createDatabase(const QString &path, const QString &script)
{
    if (QFile::exists(path))
        throw fb::Error(QStringLiteral("Veritabanı dosyası zaten var: %1").arg(path));
    fb::Connection c;
    fb::ConnectOptions o;
    o.database = path;
    c.create(o);
    try {
        c.executeScript(script);
    } catch (...) {
        c.close();
        QFile::remove(path); // a half-made database is of no use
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

void createCatalogueDatabase(const QString &path)
{
    createDatabase(path, catalogueSchema());
}

void createCompanyDatabase(const QString &path)
{
    createDatabase(path, companySchema());
}

} // namespace data
