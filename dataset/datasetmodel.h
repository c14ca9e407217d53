#pragma once

// Shows a data set in Qt's model/view: one row per visible record, one column
// per chosen field, display texts in the program's formats.

#include "dataset.h"

#include <QAbstractTableModel>

namespace ds {

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString caption;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        bool editable = false;
    };

    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    // Without columns every field of the data set is shown under its own name.
    void setColumns(const QList<Column> &columns);
    const QList<Column> &columns() const { return m_columns; }
    DataSet *dataSet() const { return m_dataSet; }
    int fieldOfColumn(int column) const; // -1 while the data set lacks the field

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void resolveFields();

    DataSet *m_dataSet;
    QList<Column> m_columns;
    std::vector<int> m_fieldOfColumn;
    bool m_explicitColumns = false;
};

} // namespace ds
