// The data grid's layout file (columns' order, width and visibility, sorting)
// and the table it hands to the spreadsheet export.

#include "widgets/grid/datagrid_p.h"
#include "widgets/grid/gridview.h"
#include "widgets/grid/headerfilter.h"

#include "settings/inifile.h"

#include <QFileInfo>
#include <QHeaderView>

// Writes one view section holding the version and column count, then one section per column keyed
// by the column's name, so a restore matches columns by name rather than by position. Only the
// current sort column gets SortIndex 0; every other column gets -1 and SortOrder None.
void DataGrid::saveLayout(const QString &path) const
{
    const int n = int(d->columns.size());
    IniFile::writeStrings(path, ViewSection,
                          {{QStringLiteral("Version"), LayoutVersion},
                           {QStringLiteral("ColumnCount"), QString::number(n)}});
    for (int c = 0; c < n; ++c) {
        const GridColumn col = column(c);
        const bool sorted = d->sortColumn == c;
        const QString order = !sorted                              ? QStringLiteral("None")
                              : d->sortOrder == Qt::AscendingOrder ? QStringLiteral("Ascending")
                                                                   : QStringLiteral("Descending");
        // Index stores the header's visual position of logical column c, which restoreLayout sorts
        // by to rebuild the display order.
        IniFile::writeStrings(
            path, ColumnSectionPrefix + col.name,
            {{QStringLiteral("Index"), QString::number(d->header->visualIndex(c))},
             {QStringLiteral("Visible"), col.visible ? QStringLiteral("1") : QStringLiteral("0")},
             {QStringLiteral("Width"), QString::number(col.width)},
             {QStringLiteral("Alignment"), alignmentName(col.alignment)},
             {QStringLiteral("SortOrder"), order},
             {QStringLiteral("SortIndex"), sorted ? QStringLiteral("0") : QStringLiteral("-1")}});
    }
}

// Returns false and changes nothing when the file is missing, its version differs from
// LayoutVersion, or the layout would leave no column shown. Otherwise it applies visibility,
// widths, alignment, order and sort, and returns true.
bool DataGrid::restoreLayout(const QString &path)
{
    if (!QFileInfo::exists(path) ||
        IniFile::readString(path, ViewSection, QStringLiteral("Version")).trimmed() !=
            LayoutVersion)
        return false;

    // A file written for another set of columns (an older program, a
    // damaged file) must not leave the list without a column: when it would
    // show none of them, the layout stays as it is.
    bool anyShown = false;
    // Stops at the first column that will end up visible: one with a numeric Index and Visible
    // "1", or with Visible neither "0" nor "1" that is already visible. Columns without a numeric
    // Index are skipped because the main loop hides them. Example: column A with Visible "0" and
    // column B with no section leave anyShown false.
    for (int c = 0; c < int(d->columns.size()) && !anyShown; ++c) {
        const QString section = ColumnSectionPrefix + d->columns[c].name;
        bool ok = false;
        IniFile::readString(path, section, QStringLiteral("Index")).toInt(&ok);
        if (!ok)
            continue;
        const QString visible =
            IniFile::readString(path, section, QStringLiteral("Visible")).trimmed();
        anyShown =
            visible == QLatin1String("1") || (visible != QLatin1String("0") && isColumnVisible(c));
    }
    if (!anyShown)
        return false;

    struct Entry
    {
        int column;
        int index;
    };
    std::vector<Entry> named;
    QList<int> unnamed;
    // Captured before any change, so columns missing from the file can be appended after the named
    // ones in their current relative order.
    const QList<int> before = visualOrder();
    bool alignmentChanged = false;
    // sortRank starts at INT_MAX, so the lowest non-negative SortIndex among columns with a valid
    // order wins.
    int sortColumn = -1, sortRank = INT_MAX;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    for (int c = 0; c < int(d->columns.size()); ++c) {
        const QString section = ColumnSectionPrefix + d->columns[c].name;
        auto read = [&](const char *key) {
            return IniFile::readString(path, section, QString::fromLatin1(key));
        };
        bool ok = false;
        const int index = read("Index").toInt(&ok);
        // A column without a section or with a non-numeric Index is hidden, though it keeps a
        // place in the order through before.
        if (!ok) {
            setColumnVisible(c, false);
            continue;
        }
        named.push_back({c, index});
        const QString visible = read("Visible").trimmed();
        // Any Visible text other than "0" or "1" leaves the column's visibility as it is.
        if (visible == QLatin1String("0") || visible == QLatin1String("1"))
            setColumnVisible(c, visible == QLatin1String("1"));
        const int width = read("Width").toInt(&ok);
        if (ok && width > 0)
            setColumnWidth(c, width);
        if (const auto a = alignmentFromName(read("Alignment").trimmed())) {
            // Only the horizontal alignment comes from the file; the column's existing vertical
            // bits are kept.
            const Qt::Alignment full = *a | (d->columns[c].alignment & Qt::AlignVertical_Mask);
            if (full != d->columns[c].alignment) {
                d->columns[c].alignment = full;
                alignmentChanged = true;
            }
        }
        const QString order = read("SortOrder").trimmed();
        const int rank = read("SortIndex").toInt(&ok);
        if (ok && rank >= 0 && rank < sortRank &&
            (order == QLatin1String("Ascending") || order == QLatin1String("Descending"))) {
            sortColumn = c;
            sortRank = rank;
            sortOrder =
                order == QLatin1String("Ascending") ? Qt::AscendingOrder : Qt::DescendingOrder;
        }
    }
    // The stable sort keeps columns with equal Index in their logical order. Example: columns 0,
    // 1, 2 with Index 2, 0, 2 give the order 1, 0, 2.
    std::stable_sort(named.begin(), named.end(),
                     [](const Entry &a, const Entry &b) { return a.index < b.index; });
    QList<int> order;
    for (const Entry &e : named)
        order.append(e.column);
    for (int c : before)
        if (!order.contains(c))
            order.append(c);
    setVisualOrder(order);
    // The model columns are rebuilt and refilled only when some alignment actually changed.
    if (alignmentChanged) {
        d->updateModelColumns();
        d->syncFromDataSet();
    }
    // A file with no valid sort entry clears any sort currently applied.
    if (sortColumn >= 0)
        sortByColumn(sortColumn, sortOrder);
    else
        clearSort();
    return true;
}

// Columns come in display order with hidden sections skipped. A column's kind is Null when it has
// no field or there is no data set.
ExportTable DataGrid::exportTable() const
{
    ExportTable t;
    std::vector<int> fields;
    for (int c : visualOrder()) {
        if (d->header->isSectionHidden(c))
            continue;
        const int f = d->fieldOf(c);
        t.captions.append(d->columns[c].caption);
        t.kinds.append(f >= 0 && d->dataSet ? d->dataSet->field(f).kind : fb::Kind::Null);
        fields.push_back(d->columns[c].masked ? -1 : f); // a password is never written out
    }
    // When the data set is not open, the captions and kinds are still returned, with no rows.
    if (!d->isOpen())
        return t;
    const ds::DataSet &s = *d->dataSet;
    t.rows.reserve(size_t(s.recordCount()));
    for (int r = 0; r < s.recordCount(); ++r) {
        std::vector<QVariant> row;
        row.reserve(fields.size());
        for (int f : fields) {
            // Cells with no field, masked cells and binary-blob cells become an invalid QVariant,
            // so every row stays as wide as captions.
            if (f < 0 || s.field(f).kind == fb::Kind::BinaryBlob) {
                row.emplace_back();
                continue;
            }
            const QVariant v = s.value(r, f);
            // Null values become a default QVariant, so every null cell looks the same whatever
            // type it carried.
            row.push_back(v.isNull() ? QVariant() : v);
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}
