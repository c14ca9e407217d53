#pragma once

// Test helper: a company database with the program's schema in a temporary
// folder, connected through its own company data module.

#include "data/datamodul.h"
#include "data/testing/emptydatabases.h"
#include "fb/testing/tempdatabase.h"

#include <QTemporaryDir>

namespace data::testing {

struct TempCompany
{
    QTemporaryDir dir;
    QString path = dir.filePath("FIRMA01.FDB");
    TFrm_DataModule module;

    explicit TempCompany(const QString &rows = {})
    {
        copyCompanyDatabase(path);
        module.connectCompany(path);
        if (!rows.isEmpty())
            module.Database.executeScript(rows);
    }
    // What another attachment sees as committed.
    QVariant committed(const QString &sql) { return fb::testing::committedValue(path, sql); }
};

} // namespace data::testing
