#pragma once

// Test helper: empty catalogue and company databases, as copies of ones made
// once per test program. Making a database with its schema takes seconds on
// a slow disk; copying one takes milliseconds.

#include "data/schema.h"
#include "fb/error.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace data::testing {

namespace detail {

// The made database of one kind, made on first use.
inline QString made(const QString &name, void (*create)(const QString &, const ServerLogin &))
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!QFileInfo::exists(path))
        create(path, {});
    return path;
}

inline void copy(const QString &from, const QString &to)
{
    // As the creation does: an existing file is never touched.
    if (QFileInfo::exists(to) || !QFile::copy(from, to))
        throw fb::Error(QStringLiteral("Boş veri tabanı kopyalanamadı: %1").arg(to));
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                  QFile::WriteGroup);
}

} // namespace detail

// A new company database at path: the program's schema, no rows.
inline void copyCompanyDatabase(const QString &path)
{
    detail::copy(detail::made(QStringLiteral("DATA.FDB"), &createCompanyDatabase), path);
}

// A new catalogue database at path: the program's schema, no rows.
inline void copyCatalogueDatabase(const QString &path)
{
    detail::copy(detail::made(QStringLiteral("FIRMA.FDB"), &createCatalogueDatabase), path);
}

} // namespace data::testing
