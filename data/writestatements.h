#pragma once

// Builds the insert, update and delete statements of a table's data set from
// its column list, in the shape every data set of the program uses:
//   INSERT INTO T(ID, A, B) VALUES(:ID, :A, :B)
//   UPDATE T SET A = :A, B = :B
//   WHERE ID = :OLD_ID AND A IS NOT DISTINCT FROM :OLD_A AND B IS NOT DISTINCT FROM :OLD_B
//   DELETE FROM T
//   WHERE ID = :OLD_ID AND A IS NOT DISTINCT FROM :OLD_A AND B IS NOT DISTINCT FROM :OLD_B
//
// An update or delete writes only over the row as it was read: when another
// user has changed or deleted it since, the statement touches no row, and the
// data set refuses the save or the delete instead of overwriting the other
// user's values.

#include "dataset/dataset.h"

#include <QStringList>

namespace data {

struct TableStatements
{
    QString table;
    QStringList columns; // every column, ID first, in table order
    bool updateSetsId = false;
    QString select;
    QString refresh;
    QString generator;
};

void configure(ds::DataSet &dataSet, const TableStatements &t);

} // namespace data
