/*
 * Turns a DataGrid's visible state into a Table of plain strings, then paints that table onto A4
 * pages of a printer or PDF writer. fromGrid collects captions, widths, alignments, row texts and
 * footer texts. needsLandscape and pageBreaks use the fixed point geometry to choose the
 * orientation and split lines into pages. render draws each page's title line, headers, rows,
 * footer and page number. writePdf and print both set the device's page layout from the table
 * before rendering; lastPdfName is the only state kept between calls.
 */
#include "widgets/gridprint.h"

#include "widgets/datagrid.h"
#include "widgets/dialogs.h"
#include "widgets/grid/datagrid_p.h"

#include "core/error.h"
#include "dataset/formats.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <cmath>

namespace gridprint {

namespace {

// Page geometry in points (1/72 inch).
constexpr double Margin = 28.0; // about 10 mm
// TitleHeight, PageFootHeight, HeaderHeight and RowHeight are all in points, and together with
// Margin they decide in rowsPerPage how many lines fit on a page.
constexpr double TitleHeight = 30.0;
constexpr double PageFootHeight = 18.0;
constexpr double RowHeight = 13.0;
constexpr double HeaderHeight = 15.0;
constexpr double CellPad = 2.5;
constexpr double BodyPoints = 7.5;
constexpr double PixelToPoint = 0.75; // the grid's 96-dpi pixels

QSizeF a4(bool landscape)
{
    // QPageSize gives the portrait A4 size in points (595 × 842); landscape simply swaps width and
    // height.
    const QSizeF s = QPageSize(QPageSize::A4).size(QPageSize::Point);
    return landscape ? s.transposed() : s;
}

double naturalWidth(const Table &t)
{
    double w = 0;
    // Converts each grid pixel width to points and sums them; an empty widths list gives 0, which
    // render treats as zero-width columns.
    for (int px : t.widths)
        w += px * PixelToPoint;
    return w;
}

int rowsPerPage(double pageHeight)
{
    // Example: portrait A4 gives 842 − 56 − 30 − 15 − 18 = 723 points, and floor(723 / 13) = 55
    // rows; landscape gives 595 − 119 = 476 points, which is 36 rows.
    const double body = pageHeight - 2 * Margin - TitleHeight - HeaderHeight - PageFootHeight;
    // qMax keeps at least one row per page, even when the page is too short for the body.
    return qMax(1, int(std::floor(body / RowHeight)));
}

// Rows on each page; the footer line needs a row of its own after the last one.
QList<int> pageBreaks(const Table &t, double pageHeight)
{
    const int per = rowsPerPage(pageHeight);
    const int lines = int(t.rows.size()) + (t.footer.isEmpty() ? 0 : 1);
    QList<int> starts;
    // Each entry is the first line of a page, and qMax(1, lines) still yields one page starting at
    // 0 for an empty table. Example: 120 rows plus a footer at 55 per page give 0, 55, 110: three
    // pages, the last holding rows 110–119 and the footer.
    for (int at = 0; at < qMax(1, lines); at += per)
        starts.append(at);
    return starts;
}

QString titleDate(const QDateTime &at)
{
    // A fixed day.month.year pattern, independent of the locale.
    return at.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

Table fromGrid(const DataGrid &grid)
{
    DataGrid::Private &d = *grid.d;
    const QHeaderView *header = grid.view()->horizontalHeader();
    Table t;
    t.title = grid.printTitle();
    std::vector<int> fields;
    std::vector<const GridColumn *> columns;
    // Hidden header sections are skipped, so captions, widths, alignments and each row's cells all
    // have the same length and order.
    for (int c : grid.visualOrder()) {
        if (header->isSectionHidden(c))
            continue;
        const GridColumn &col = d.columns[c];
        t.captions.append(col.caption);
        // A collapsed column below 10 pixels is still given 10 pixels of room.
        t.widths.append(qMax(10, header->sectionSize(c)));
        t.alignments.append(col.alignment);
        fields.push_back(d.fieldOf(c));
        columns.push_back(&col);
    }
    const bool open = d.isOpen();
    if (open) {
        const ds::DataSet &s = *d.dataSet;
        const int n = s.recordCount();
        t.rows.reserve(size_t(n));
        for (int r = 0; r < n; ++r) {
            QStringList row;
            row.reserve(qsizetype(fields.size()));
            for (size_t i = 0; i < fields.size(); ++i) {
                const int f = fields[i];
                const GridColumn &col = *columns[i];
                // A column without a field, a masked column and a binary column all print as empty
                // text.
                if (f < 0 || col.masked || s.field(f).kind == fb::Kind::BinaryBlob) {
                    row.append(QString());
                    continue;
                }
                // A column counts as yes/no when its field is Boolean or it has a checkedText.
                // With checkedText, "on" means the trimmed value equals it ignoring case;
                // otherwise QVariant's bool conversion decides. A null value stays empty.
                if (s.field(f).kind == fb::Kind::Boolean || !col.checkedText.isEmpty()) {
                    const QVariant v = s.value(r, f);
                    if (v.isNull()) {
                        row.append(QString());
                        continue;
                    }
                    const bool on = col.checkedText.isEmpty()
                                        ? v.toBool()
                                        : v.toString().trimmed().compare(col.checkedText,
                                                                         Qt::CaseInsensitive) == 0;
                    row.append(on ? QStringLiteral("Evet") : QStringLiteral("Hayır"));
                    continue;
                }
                // All other values use the data set's own display text, so dates and numbers read
                // as they do in the grid.
                row.append(s.displayText(r, f));
            }
            t.rows.push_back(std::move(row));
        }
    }
    // Footer texts follow the same visible columns. When every text is empty the footer is
    // dropped, so it does not take a line on the last page.
    if (d.footerVisible()) {
        bool any = false;
        for (int c : grid.visualOrder()) {
            if (header->isSectionHidden(c))
                continue;
            const QString text = grid.footerText(c);
            any = any || !text.isEmpty();
            t.footer.append(text);
        }
        if (!any)
            t.footer.clear();
    }
    return t;
}

// The portrait width less both margins is 539 points, so the grid widths must total more than
// about 719 pixels (539 / 0.75) to switch to landscape.
bool needsLandscape(const Table &table)
{
    return naturalWidth(table) > a4(false).width() - 2 * Margin;
}

// Uses the same breaks render computes, for an A4 page of the given orientation.
int pageCount(const Table &table, bool landscape)
{
    return int(pageBreaks(table, a4(landscape).height()).size());
}

int render(const Table &t, QPagedPaintDevice &device, const QDateTime &printedAt)
{
    QPainter p;
    if (!p.begin(&device))
        return 0;
    // Laid out in points, drawn in the device's pixels; fonts keep their
    // point sizes (scaling the painter would scale them twice).
    const double toDevice = device.logicalDpiX() / 72.0;
    // The painter is never scaled: every rectangle and point is multiplied here instead. For
    // example, a device with a logical dpi of 300 gives 300 / 72 ≈ 4.17 device pixels per point.
    const auto px = [toDevice](const QRectF &r) {
        return QRectF(r.x() * toDevice, r.y() * toDevice, r.width() * toDevice,
                      r.height() * toDevice);
    };
    const auto pt = [toDevice](double x, double y) { return QPointF(x * toDevice, y * toDevice); };
    // With the zero-margin layout from setLayout (and full-page mode on the printer), the full
    // paper rectangle is the space to lay out in.
    const QRectF paper = device.pageLayout().fullRectPoints();
    const QSizeF page = paper.size();
    // The device's own margins are taken as none: we keep ours.
    const QRectF area(Margin, Margin, page.width() - 2 * Margin, page.height() - 2 * Margin);

    // Columns share the page's width in proportion to their grid widths.
    const double natural = naturalWidth(t);
    QList<double> xs; // left edge of each column, then the right edge
    double x = area.left();
    // Columns are scaled by area.width() / natural. Example: grid widths 100 and 300 px are 75 and
    // 225 points, so natural is 300; on a 539-point portrait area they become 134.75 and 404.25
    // points.
    for (int px : t.widths) {
        xs.append(x);
        x += natural > 0 ? px * PixelToPoint * area.width() / natural : 0;
    }
    // The closing right edge makes xs one entry longer than widths, which drawRow's c + 1 <
    // xs.size() bound relies on.
    xs.append(area.right());

    QFont body = p.font();
    body.setFamily(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(BodyPoints);
    // A spacing other than none turns ligatures off: "fi" stays two letters,
    // so the file's text can be searched and copied as it reads.
    body.setLetterSpacing(QFont::AbsoluteSpacing, 0.1);
    QFont bold = body;
    bold.setBold(true);
    QFont title = bold;
    title.setPointSizeF(11);
    // The metrics are built against the device, so their widths come out in device pixels and can
    // be compared directly with cellText's toDevice-scaled available width.
    const QFontMetricsF bodyMetrics(body, &device);
    const QFontMetricsF boldMetrics(bold, &device);

    auto cellText = [&](const QFontMetricsF &m, const QString &text, double width) {
        const double avail = (width - 2 * CellPad) * toDevice;
        // Text that fits is drawn unchanged; longer text is cut at the right with an ellipsis.
        if (text.isEmpty() || m.horizontalAdvance(text) <= avail)
            return text;
        return m.elidedText(text, Qt::ElideRight, avail);
    };
    auto drawRow = [&](double y, double h, const QStringList &texts, const QFontMetricsF &m,
                       bool header) {
        // The loop stops at the shorter of texts and columns, so a short row or footer leaves its
        // remaining cells blank.
        for (int c = 0; c < texts.size() && c + 1 < xs.size(); ++c) {
            const double w = xs[c + 1] - xs[c];
            const QRectF cell(xs[c] + CellPad, y, w - 2 * CellPad, h);
            // Header cells are always left-aligned. Body cells take their column's alignment,
            // falling back to left when it is missing. Only the horizontal bits are kept, and
            // vertical centring is forced.
            Qt::Alignment a = header ? Qt::AlignLeft : t.alignments.value(c, Qt::AlignLeft);
            a = (a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
            p.drawText(px(cell), int(a) | Qt::TextSingleLine, cellText(m, texts[c], w));
        }
    };

    const QList<int> starts = pageBreaks(t, page.height());
    const int pages = int(starts.size());
    const int rows = int(t.rows.size());
    // The pen width is scaled by hand because the painter itself is not scaled.
    const QPen grid(QColor(0xb0, 0xb0, 0xb0), 0.4 * toDevice);
    const QPen text(Qt::black);
    for (int pg = 0; pg < pages; ++pg) {
        // The first page is the one opened by begin(); each later page starts with newPage().
        if (pg > 0 && !device.newPage())
            break;
        // Title line: the list's title on the left, the date and time on the right.
        p.setPen(text);
        p.setFont(title);
        // The title rectangle is 8 points shorter than TitleHeight, which leaves a gap above the
        // header band.
        const QRectF titleRect(area.left(), area.top(), area.width(), TitleHeight - 8);
        // The title is elided to three quarters of the width so it does not run into the date,
        // which is drawn right-aligned in the same rectangle.
        p.drawText(px(titleRect), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(title, &device)
                       .elidedText(t.title, Qt::ElideRight, area.width() * 0.75 * toDevice));
        p.setFont(body);
        p.drawText(px(titleRect), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                   titleDate(printedAt));

        // Column headers, on every page.
        double y = area.top() + TitleHeight;
        p.fillRect(px(QRectF(area.left(), y, area.width(), HeaderHeight)),
                   QColor(0xe8, 0xe8, 0xe8));
        p.setFont(bold);
        drawRow(y, HeaderHeight, t.captions, boldMetrics, true);
        p.setPen(grid);
        p.drawLine(pt(area.left(), y + HeaderHeight), pt(area.right(), y + HeaderHeight));
        y += HeaderHeight;

        const int first = starts[pg];
        // The last page ends at rows plus one when there is a footer, so the footer line follows
        // the final row.
        const int last = pg + 1 < pages ? starts[pg + 1] : rows + (t.footer.isEmpty() ? 0 : 1);
        p.setFont(body);
        for (int line = first; line < last; ++line) {
            if (line < rows) {
                p.setPen(text);
                drawRow(y, RowHeight, t.rows[size_t(line)], bodyMetrics, false);
                p.setPen(grid);
                // Every data row gets a horizontal rule beneath it; the footer line does not.
                p.drawLine(pt(area.left(), y + RowHeight), pt(area.right(), y + RowHeight));
            } else {
                // The footer: the count and sums under their columns.
                p.setFont(bold);
                p.setPen(text);
                drawRow(y, RowHeight, t.footer, boldMetrics, false);
                p.setFont(body);
            }
            y += RowHeight;
        }
        // Column rules from the header down to the last row.
        p.setPen(grid);
        const double top = area.top() + TitleHeight;
        // Vertical rules are drawn at every column edge, both outer edges included, down to the
        // bottom of the last line on this page.
        for (double cx : xs)
            p.drawLine(pt(cx, top), pt(cx, y));
        p.drawLine(pt(area.left(), top), pt(area.right(), top));

        p.setPen(text);
        p.setFont(body);
        // The page number sits in the foot band, 4 points below its top and right-aligned.
        p.drawText(px(QRectF(area.left(), area.bottom() - PageFootHeight + 4, area.width(),
                             PageFootHeight - 4)),
                   Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Sayfa %1 / %2").arg(pg + 1).arg(pages));
    }
    p.end();
    return pages;
}

namespace {

void setLayout(QPagedPaintDevice &device, const Table &table)
{
    // A4 with zero margins and the orientation from needsLandscape, so render's Margin is the only
    // margin on the page.
    device.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4),
                    needsLandscape(table) ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0)));
}

QString withPdfExtension(const QString &path)
{
    // Example: "/tmp/list.csv" becomes "/tmp/list.pdf", and "report" becomes "report.pdf". In
    // "/tmp/.hidden" the dot sits right after the slash, so the whole name is kept:
    // "/tmp/.hidden.pdf".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash + 1 ? path.left(dot) : path;
    return stem + QStringLiteral(".pdf");
}

QString lastPdfName; // the save dialog offers the previous choice again

} // namespace

void writePdf(const Table &table, const QString &path, const QDateTime &printedAt)
{
    // QPdfWriter says nothing of a file it cannot open: try it first.
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly))
            throw orv::Error(
                QStringLiteral("PDF dosyası yazılamadı: %1").arg(QDir::toNativeSeparators(path)),
                probe.errorString());
    }
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(applicationTitle());
    writer.setTitle(table.title);
    setLayout(writer, table);
    // render returns 0 only when the painter cannot begin on the writer, so this error carries no
    // further reason.
    if (render(table, writer, printedAt) == 0)
        throw orv::Error(
            QStringLiteral("PDF dosyası yazılamadı: %1").arg(QDir::toNativeSeparators(path)));
}

QString savePdf(const DataGrid &grid, QWidget *parent)
{
    const QString chosen = Dialogs::instance().saveFileName(
        parent, QStringLiteral("PDF Olarak Kaydet"), QStringLiteral("PDF Belgesi (*.pdf)"),
        QStringLiteral("pdf"), lastPdfName);
    if (chosen.isEmpty())
        return {};
    // The dialog's choice is remembered before the extension is forced onto it.
    lastPdfName = chosen;
    const QString path = withPdfExtension(chosen);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is restored on both the normal and the throwing path, so a failure never
    // leaves it stuck.
    try {
        writePdf(fromGrid(grid), path);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return path;
}

void print(const DataGrid &grid, QWidget *parent)
{
    // The table and the timestamp are built once; the preview may emit paintRequested several
    // times, and each repaint shows the same content and time.
    const Table table = fromGrid(grid);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(table.title);
    // Full-page mode stops the printer's own margins from shifting the drawing origin, since
    // render supplies its own margins.
    printer.setFullPage(true);
    setLayout(printer, table);
    QPrintPreviewDialog preview(&printer, parent);
    const QDateTime at = QDateTime::currentDateTime();
    // The lambda captures table and at by reference; this holds because exec() blocks until the
    // preview closes, while both are still alive.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter *p) { render(table, *p, at); });
    preview.resize(1000, 750);
    preview.exec();
}

} // namespace gridprint
