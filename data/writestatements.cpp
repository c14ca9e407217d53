#include "writestatements.h"

namespace data {

void configure(ds::DataSet &d, const TableStatements &t)
{
    QStringList params, sets;
    for (const QString &c : t.columns) {
        params << QLatin1Char(':') + c;
        if (c != QLatin1String("ID") || t.updateSetsId)
            sets << c + QStringLiteral(" = :") + c;
    }
    d.setSelectSql(t.select);
    d.setInsertSql(
        QStringLiteral("INSERT INTO %1(%2)\nVALUES(%3)")
            .arg(t.table, t.columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    d.setUpdateSql(QStringLiteral("UPDATE %1\nSET %2\nWHERE ID = :OLD_ID")
                       .arg(t.table, sets.join(QStringLiteral(",\n    "))));
    d.setDeleteSql(QStringLiteral("DELETE FROM %1\nWHERE ID = :OLD_ID").arg(t.table));
    d.setRefreshSql(t.refresh);
    d.setKeyField(QStringLiteral("ID"));
    d.setGenerator(t.generator);
}

} // namespace data
