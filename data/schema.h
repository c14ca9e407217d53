#pragma once

// The two database schemas, kept as SQL scripts in the program's resources.

#include "settings/settingspaths.h"

#include <QString>

namespace data {

QString catalogueSchema(); // FIRMA.FDB
QString companySchema();   // every company database and the empty template

// Create a new database file with the schema; an existing file is never
// touched. A server address ("host:/path") is created by the server, with the
// login; a half-made database is deleted again.
void createCatalogueDatabase(const QString &path, const ServerLogin &login = {});
void createCompanyDatabase(const QString &path, const ServerLogin &login = {});

} // namespace data
