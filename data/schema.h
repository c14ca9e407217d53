#pragma once

// The two database schemas, kept as SQL scripts in the program's resources.

#include "settings/settingspaths.h"

#include <QString>

namespace fb {
class Connection;
}

namespace data {

QString catalogueSchema(); // FIRMA.FDB
QString companySchema();   // every company database and the empty template, newest version

// Company databases carry their schema version in SEMA_SURUMU; databases made
// before that table existed are version 1. A database without the company
// tables is 0, and no upgrade touches it (its statements fail as they would).
inline constexpr int CompanySchemaVersion = 3;
int companySchemaVersion(fb::Connection &company);
// Brings an open company database to CompanySchemaVersion, running the
// scripts of the versions it lacks (data/sql/company_<n>.sql; version 2: the
// table ARAC_KM of each plate's current reading, 3: with its distance sum).
// Returns whether there was anything to do. A newer database is left alone.
bool upgradeCompanyDatabase(fb::Connection &company);

// Create a new database file with the schema; an existing file is never
// touched. A server address ("host:/path") is created by the server, with the
// login; a half-made database is deleted again.
void createCatalogueDatabase(const QString &path, const ServerLogin &login = {});
void createCompanyDatabase(const QString &path, const ServerLogin &login = {});

} // namespace data
