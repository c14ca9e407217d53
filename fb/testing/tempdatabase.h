#pragma once

// Test helper: a fresh embedded database in a temporary folder, removed with it.

#include "fb/connection.h"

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

} // namespace fb::testing
