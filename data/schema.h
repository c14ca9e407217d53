#pragma once

// The two database schemas, kept as SQL scripts in the program's resources.

#include <QString>

namespace data {

QString catalogueSchema(); // FIRMA.FDB
QString companySchema();   // every company database and the empty template

// Create a new database file with the schema; an existing file is never touched.
void createCatalogueDatabase(const QString &path);
void createCompanyDatabase(const QString &path);

} // namespace data
