#pragma once

// Test helper: a fresh embedded database in a temporary folder, removed with it.

#include "fb/connection.h"
#include "fb/statement.h"

#include <QTemporaryDir>

namespace fb::testing {

class TempDatabase
{
public:
    explicit TempDatabase(const QString &fileName = QStringLiteral("TEST.FDB"))
    {
        m_path = m_dir.filePath(fileName);
        Connection c;
        c.create(options());
        c.close();
    }
    ConnectOptions options() const
    {
        ConnectOptions o;
        o.database = m_path;
        return o;
    }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The first value of a select, as another attachment sees it: what is committed.
inline QVariant committedValue(const QString &database, const QString &sql)
{
    Connection c;
    ConnectOptions o;
    o.database = database;
    c.open(o);
    Transaction t(&c);
    Statement s(c, t, sql);
    s.open();
    return s.fetch() ? s.value(0) : QVariant();
}

} // namespace fb::testing
