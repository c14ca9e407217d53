#include "excelexport.h"

#include "spreadsheet/xlswriter.h"
#include "widgets/datagrid.h"
#include "widgets/dialogs.h"

#include <stdexcept>

namespace excelexport {

namespace {
QString lastFileName; // the save dialog offers the previous choice again
}

QString withXlsExtension(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash + 1 ? path.left(dot) : path;
    return stem + QStringLiteral(".xls");
}

QString exportGrid(DataGrid &grid, QWidget *parent)
{
    const QString chosen = Dialogs::instance().saveFileName(
        parent, QString(), QStringLiteral("Microsoft Excel Belgesi (*.xls)"), QStringLiteral("xls"),
        lastFileName);
    if (chosen.isEmpty())
        return {};
    lastFileName = chosen;
    const QString path = withXlsExtension(chosen);

    const ExportTable table = grid.exportTable();
    xls::Sheet sheet;
    sheet.captions = table.captions;
    sheet.rows = table.rows;
    for (auto &row : sheet.rows)
        for (QVariant &v : row)
            if (v.typeId() == QMetaType::Bool) // yes/no values read as the lists show them
                v = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    xls::Writer writer;
    if (!writer.write(path, sheet))
        throw std::runtime_error(writer.errorString().toStdString());
    return path;
}

} // namespace excelexport
