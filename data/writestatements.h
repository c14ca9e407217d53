#pragma once

// Builds the insert, update and delete statements of a table's data set from
// its column list, in the shape every data set of the program uses:
//   INSERT INTO T(A, B) VALUES(:A, :B)
//   UPDATE T SET A = :A, B = :B WHERE ID = :OLD_ID
//   DELETE FROM T WHERE ID = :OLD_ID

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
