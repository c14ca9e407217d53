#include "writestatements.h"

namespace data {

void configure(ds::DataSet &d, const TableStatements &t)
{
    QStringList params, sets;
    // The row as it was read: its key, and every other column unchanged since.
    // Text compares with trailing blanks ignored and blobs by their content,
    // so values read back trimmed still match what is stored.
    QStringList asRead = {QStringLiteral("ID = :OLD_ID")};
    for (const QString &c : t.columns) {
        params << QLatin1Char(':') + c;
        if (c != QLatin1String("ID") || t.updateSetsId)
            sets << c + QStringLiteral(" = :") + c;
        if (c != QLatin1String("ID"))
            asRead << QStringLiteral("%1 IS NOT DISTINCT FROM :OLD_%1").arg(c);
    }
    const QString where = asRead.join(QStringLiteral("\n  AND "));
    d.setSelectSql(t.select);
    d.setInsertSql(
        QStringLiteral("INSERT INTO %1(%2)\nVALUES(%3)")
            .arg(t.table, t.columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    d.setUpdateSql(QStringLiteral("UPDATE %1\nSET %2\nWHERE %3")
                       .arg(t.table, sets.join(QStringLiteral(",\n    ")), where));
    d.setDeleteSql(QStringLiteral("DELETE FROM %1\nWHERE %2").arg(t.table, where));
    d.setRefreshSql(t.refresh);
    d.setKeyField(QStringLiteral("ID"));
    d.setGenerator(t.generator);
}

} // namespace data
