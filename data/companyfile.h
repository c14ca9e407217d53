#pragma once

// A new company's database file: a copy of the data folder's empty template
// (Bos_Data/DATA.FDB), made by the company definitions window and by the
// data-folder tool.
//
// An existing file is never overwritten, a copy that fails leaves nothing
// behind, and a copy is opened once before it is handed out, so that a bad
// template or a broken copy shows at once and not at the next sign-in.
// Failures throw orv::Error: a Turkish sentence with the system's or the
// engine's text below it.

#include <QDateTime>
#include <QString>
#include <functional>

namespace data {

// Copies the file from to the new file to, byte for byte. When to already
// exists nothing is touched and the result is false. A copy that fails
// half-way (no write access, disk full) is removed again and throws.
bool copyToNewFile(const QString &from, const QString &to);

// Opens the database once and checks that it holds the company tables;
// throws when it cannot be opened or is not a company database.
void checkCompanyDatabase(const QString &path);

// The base name of a company database made at when: the year, then hours,
// minutes and seconds, joined by underscores ("2010_14_05_09").
QString companyBaseName(const QDateTime &when);

struct NewCompanyDatabase
{
    QString dataYol; // the base name, for the company's DATA_YOL
    QString path;    // the file made
};

// Makes a new company's database in a local data folder under
// companyBaseName(when). A name already in use (a file of that name, or a
// name that taken reports, such as another company's DATA_YOL) is not
// overwritten: the next free of name_2, name_3, ... is used instead. A data
// folder on a server ("host:/path") is refused: a file cannot be copied
// there from here.
NewCompanyDatabase
createCompanyDatabaseFile(const QString &dataFolder, const QDateTime &when,
                          const std::function<bool(const QString &dataYol)> &taken = {});

} // namespace data
