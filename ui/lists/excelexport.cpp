/*
 * Asks where to save a grid's list, picks the .xls or .xlsx writer from the filter chosen in the
 * save dialog, and writes the grid's exported table as one sheet. The chosen name goes through
 * withExtension and is kept for the next dialog. Boolean cells become the text "True" or "False"
 * before writing. Either writer's failure throws with its error text.
 */
#include "excelexport.h"

#include "spreadsheet/xlswriter.h"
#include "spreadsheet/xlsxwriter.h"
#include "widgets/datagrid.h"
#include "widgets/dialogs.h"

#include <stdexcept>

namespace excelexport {

namespace {
QString lastFileName; // the save dialog offers the previous choice again
}

QString withExtension(const QString &path, const QString &extension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash, and not right after it, starts an extension: "Ocak.2024"
    // gives "Ocak.xls", ".profile" gives ".profile.xls", and "a.b/liste" gives "a.b/liste.xls".
    const QString stem = dot > slash + 1 ? path.left(dot) : path;
    return stem + u'.' + extension;
}

QString withXlsExtension(const QString &path)
{
    return withExtension(path, QStringLiteral("xls"));
}

QString exportGrid(DataGrid &grid, QWidget *parent)
{
    QString filter;
    const QString chosen = Dialogs::instance().saveFileName(
        parent, QString(),
        QString::fromUtf8(XlsFilter) + QStringLiteral(";;") + QString::fromUtf8(XlsxFilter),
        QStringLiteral("xls"), lastFileName, &filter);
    if (chosen.isEmpty())
        return {};
    lastFileName = chosen;
    // Any filter other than the .xlsx one, including none reported, writes .xls.
    const bool xlsx = filter == QString::fromUtf8(XlsxFilter);
    const QString path =
        withExtension(chosen, xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls"));

    const ExportTable table = grid.exportTable();
    xls::Sheet sheet;
    sheet.captions = table.captions;
    sheet.rows = table.rows;
    for (auto &row : sheet.rows)
        for (QVariant &v : row)
            if (v.typeId() == QMetaType::Bool) // yes/no values read as the lists show them
                v = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (xlsx) {
        xls::XlsxWriter writer;
        if (!writer.write(path, sheet))
            throw std::runtime_error(writer.errorString().toStdString());
        return path;
    }
    xls::Writer writer;
    if (!writer.write(path, sheet))
        throw std::runtime_error(writer.errorString().toStdString());
    return path;
}

} // namespace excelexport
