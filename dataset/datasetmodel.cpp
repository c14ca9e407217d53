/*
 * Presents a DataSet as a flat Qt table model: rows are the data set's records as it counts them,
 * and columns are either one per field or the list given by setColumns. Each DataSet notification
 * is passed on as the matching begin/end pair or as dataChanged, so attached views stay in step. A
 * column-to-field index table is rebuilt by resolveFields whenever the columns or the data set's
 * fields change, and data, setData and fieldOfColumn read it. Cell values are fetched from the
 * data set on every call.
 */
#include "datasetmodel.h"

namespace ds {

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    // The data set announces a reset before it happens, so the model opens the reset bracket first
    // and closes it only once the new contents exist.
    connect(dataSet, &DataSet::aboutToReset, this, [this] { beginResetModel(); });
    // Fields can differ after a reset, so the column-to-field table is rebuilt before
    // endResetModel; views querying right after the reset then see valid field indexes.
    connect(dataSet, &DataSet::reset, this, [this] {
        resolveFields();
        endResetModel();
    });
    // Records come and go one at a time, so each insert or removal is a single-row range under the
    // invalid (root) parent.
    connect(dataSet, &DataSet::rowAboutToBeInserted, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(dataSet, &DataSet::rowInserted, this, [this](int) { endInsertRows(); });
    connect(dataSet, &DataSet::rowAboutToBeRemoved, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataSet, &DataSet::rowRemoved, this, [this](int) { endRemoveRows(); });
    // The bounds check keeps index() from being asked for a row the model does not have, and the
    // column check avoids building index(row, -1) when there are no columns.
    connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    resolveFields();
}

void DataSetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    // Once set, the explicit list survives later resets; without the flag resolveFields would
    // replace it with one column per field.
    m_explicitColumns = true;
    resolveFields();
    endResetModel();
}

void DataSetModel::resolveFields()
{
    // Default columns use the field name as both the field and the caption, in field order.
    if (!m_explicitColumns) {
        m_columns.clear();
        for (int f = 0; f < m_dataSet->fieldCount(); ++f)
            m_columns.append({m_dataSet->field(f).name, m_dataSet->field(f).name});
    }
    // Every entry starts at -1 so the table always has exactly one entry per column, even if a
    // lookup below fails.
    m_fieldOfColumn.assign(size_t(m_columns.size()), -1);
    for (int c = 0; c < int(m_columns.size()); ++c)
        m_fieldOfColumn[size_t(c)] = m_dataSet->fieldIndex(m_columns[c].field);
}

int DataSetModel::fieldOfColumn(int column) const
{
    return (column >= 0 && column < int(m_fieldOfColumn.size())) ? m_fieldOfColumn[size_t(column)]
                                                                 : -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    const int field = fieldOfColumn(index.column());
    // fieldOfColumn checks the range itself, so calling it before the validity test is harmless; a
    // column whose field resolved to a negative index shows nothing in every role.
    if (!index.isValid() || field < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // Display and tool tip both use the data set's formatted text, while the edit role gets
        // the raw stored value for editors to start from.
        return m_dataSet->displayText(index.row(), field);
    case Qt::EditRole:
        return m_dataSet->value(index.row(), field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[index.column()].alignment);
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int field = fieldOfColumn(index.column());
    if (!index.isValid() || field < 0 || role != Qt::EditRole)
        return false;
    // setFieldValue acts on the current record, so the edited row is made current first.
    m_dataSet->setCurrentIndex(index.row());
    m_dataSet->setFieldValue(field, value);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < int(m_columns.size()))
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Columns are read-only unless their Column entry says editable, which defaults to false.
    if (index.isValid() && m_columns[index.column()].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace ds
