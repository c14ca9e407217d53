// The first table of an OpenDocument spreadsheet (.ods): content.xml,
// rows and cells with their repeat counts, values in the cells' attributes.

#include "packagescan.h"
#include "workbookscan.h"
#include "xmlpart.h"

#include <QDateTime>
#include <QHash>

#include <vector>

namespace xls::detail {
namespace {

// "PT36H30M00S" (LibreOffice's times and durations) → "36:30"; hours past a
// day are kept, as elapsed times show.
QString durationText(QStringView v)
{
    // Surrounding blanks are dropped and a leading minus is set aside; a text that does not then
    // start with 'P' is returned as it stands.
    v = v.trimmed();
    const bool negative = v.startsWith(u'-');
    if (negative)
        v = v.mid(1);
    if (!v.startsWith(u'P'))
        return v.toString();
    // Each number runs from `start` up to the letter that ends it; digits, '.' and ',' are stepped
    // over, so only letters close a number. Tracing "PT36H30M00S": 'T' sets inTime and start 2,
    // 'H' at 4 reads "36", 'M' at 7 reads "30", 'S' at 10 reads "00".
    double days = 0, hours = 0, minutes = 0, seconds = 0;
    bool inTime = false;
    qsizetype start = 1;
    for (qsizetype i = 1; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == u'T') {
            inTime = true;
            start = i + 1;
            continue;
        }
        if (c.isDigit() || c == u'.' || c == u',')
            continue;
        // A comma decimal separator becomes a point so "1,5" reads as 1.5. Units other than D, and
        // H, M or S before the T, are read and then dropped.
        const double n = v.mid(start, i - start).toString().replace(u',', u'.').toDouble();
        if (c == u'D')
            days = n;
        else if (c == u'H' && inTime)
            hours = n;
        else if (c == u'M' && inTime)
            minutes = n;
        else if (c == u'S' && inTime)
            seconds = n;
        start = i + 1;
    }
    // Fractional seconds round to whole ones. For the trace above, total = (36·60+30)·60 = 131400,
    // and total / 3600 keeps the 36 hours instead of wrapping at a day.
    const qint64 total = qRound64(((days * 24 + hours) * 60 + minutes) * 60 + seconds);
    if (negative || total < 0)
        return v.toString();
    return clock(total / 3600, int(total / 60 % 60), int(total % 60));
}

// "2024-05-01" or "2024-05-01T08:30:00" → "01.05.2024" / "01.05.2024 08:30".
QString dateValueText(QStringView v)
{
    // The date part is everything before 'T'. For "2024-05-01T08:30:00", t is 10, the date is
    // "2024-05-01" and the time "08:30:00", which gives 30600 seconds and then 8, 30, 0 for
    // clock().
    const QString s = v.trimmed().toString();
    const qsizetype t = s.indexOf(u'T');
    const QDate d = QDate::fromString(t < 0 ? s : s.left(t), Qt::ISODate);
    if (!d.isValid())
        return s;
    if (t < 0)
        return dateOnly(d);
    const QTime time = QTime::fromString(s.mid(t + 1), Qt::ISODateWithMs);
    if (!time.isValid())
        return dateOnly(d);
    // Whole seconds, as the number dates round them.
    const int secs = (time.msecsSinceStartOfDay() + 500) / 1000;
    // Rounding can carry into the next day: 23:59:59.600 rounds to 86400 seconds, which shows as
    // the next date at 00:00.
    if (secs >= 86400)
        return dateOnly(d.addDays(1)) + QStringLiteral(" 00:00");
    // A time of exactly midnight shows the date alone.
    if (secs == 0)
        return dateOnly(d);
    return dateOnly(d) + u' ' + clock(secs / 3600, secs / 60 % 60, secs % 60);
}

// run() checks the package type and encryption, then finds the first table in content.xml; table()
// walks its rows, cellText() reads one cell's attributes and paragraphs() its shown text. scanOds
// turns a PartFailure raised during this walk into the error text.
class OdsScanner
{
public:
    explicit OdsScanner(zip::Archive &a) : m_archive(a), m_sheet(std::make_unique<TextSheet>()) {}

    std::unique_ptr<TextSheet> run()
    {
        // mimetype is optional and only checked when present; left(200) bounds how much of it can
        // reach the message.
        if (m_archive.contains(QStringLiteral("mimetype"))) {
            // A text document or a presentation has a content.xml too.
            const QByteArray type = readPart(m_archive, QStringLiteral("mimetype")).left(200);
            if (!type.contains("spreadsheet"))
                refuse(QStringLiteral("OpenDocument belgesi (%1), ama çalışma tablosu değil.")
                           .arg(QString::fromUtf8(type).trimmed()));
        }
        if (m_archive.contains(QStringLiteral("META-INF/manifest.xml"))) {
            // An encrypted document keeps its parts deflated and then
            // encrypted; the manifest says so.
            const QByteArray manifest =
                readPart(m_archive, QStringLiteral("META-INF/manifest.xml"));
            if (manifest.contains("encryption-data"))
                refuse(
                    QStringLiteral("dosya parola korumalı; parolayı kaldırıp yeniden kaydedin."));
        }
        // Only the first element named "table" in a namespace ending ":table:1.0" is read; the
        // break means later sheets are never parsed.
        XmlPart xml(m_archive, QStringLiteral("content.xml"));
        bool found = false;
        while (xml.next()) {
            if (xml.isStart(u"table") && xml.xml().namespaceUri().endsWith(u":table:1.0")) {
                m_sheet->setName(xml.attr(u"name").toString());
                table(xml);
                found = true;
                break;
            }
        }
        if (!found)
            refuse(QStringLiteral("çalışma kitabında çalışma sayfası yok."));
        m_sheet->finish();
        return std::move(m_sheet);
    }

private:
    void table(XmlPart &xml);
    // One cell's text by its value type, or its paragraphs joined.
    QString cellText(XmlPart &xml);
    QString paragraphs(XmlPart &xml);

    zip::Archive &m_archive;
    std::unique_ptr<TextSheet> m_sheet;
};

// Called with the reader on the cell's start element. depth starts at 1 for that cell, and the
// loop ends on the cell's own end element.
QString OdsScanner::paragraphs(XmlPart &xml)
{
    // Paragraphs on lines of their own; spans, links and fields give their
    // text; <text:s/> stands for spaces, <text:tab/> a tab; notes are skipped.
    QString out;
    // Only paragraphs at depth 2, the cell's direct children, are separated; the second and later
    // ones are preceded by a newline.
    int depth = 1;
    int paragraphsSeen = 0;
    QXmlStreamReader &x = xml.xml();
    while (depth > 0 && xml.next()) {
        if (x.isStartElement()) {
            const QStringView n = x.name();
            // A note is skipped before depth is raised, so its subtree neither adds text nor
            // changes depth.
            if (n == u"annotation") {
                xml.skip();
                continue;
            }
            ++depth;
            if (n == u"p" && depth == 2) {
                if (paragraphsSeen++)
                    out += u'\n';
            } else if (n == u"s") {
                // A missing or unreadable count reads as 0 and is clamped to one space; the upper
                // bound keeps a huge count from building a huge string.
                const int c = xml.attr(u"c").toInt();
                out += QString(std::clamp(c, 1, 1024), u' ');
            } else if (n == u"tab") {
                out += u'\t';
            } else if (n == u"line-break") {
                out += u'\n';
            }
        } else if (x.isEndElement()) {
            --depth;
        } else if (x.isCharacters() && depth >= 2) {
            out += x.text();
        }
    }
    return out;
}

QString OdsScanner::cellText(XmlPart &xml)
{
    // Attributes are copied before paragraphs() moves the reader past the cell's start.
    // paragraphs() always runs, so the reader ends on the cell's end element whichever text is
    // returned.
    const QXmlStreamAttributes attrs = xml.xml().attributes();
    QStringView type, value, dateValue, timeValue, boolValue, stringValue, calcType;
    for (const QXmlStreamAttribute &a : attrs) {
        const QStringView n = a.name();
        if (n == u"value-type") {
            // value-type in the office namespace is the cell's type; in any other namespace it is
            // kept as calcType, where "error" marks an error cell named by its shown text.
            if (a.namespaceUri().endsWith(u":office:1.0"))
                type = a.value();
            else
                calcType = a.value();
        } else if (n == u"value") {
            value = a.value();
        } else if (n == u"date-value") {
            dateValue = a.value();
        } else if (n == u"time-value") {
            timeValue = a.value();
        } else if (n == u"boolean-value") {
            boolValue = a.value();
        } else if (n == u"string-value") {
            stringValue = a.value();
        }
    }
    // Values in attributes; the cell's paragraphs are its shown text.
    QString shown = paragraphs(xml);
    if (calcType == u"error")
        return errorNamed(shown);
    // Numbers come from the value attribute; if it does not parse, the shown text is used.
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? numberText(d) : shown;
    }
    if (type == u"date")
        return dateValueText(dateValue);
    if (type == u"time")
        return durationText(timeValue);
    if (type == u"boolean")
        return boolValue == u"true" ? QStringLiteral("1") : QStringLiteral("0");
    // A string cell without a string-value attribute, and a cell with no type, give their
    // paragraphs, which may be empty.
    if (type == u"string" && !stringValue.isNull())
        return stringValue.toString();
    return shown;
}

// Cells of one row are gathered as (column, text index) pairs and then added once for each
// repeated row, so a repeated row costs one parse.
void OdsScanner::table(XmlPart &xml)
{
    QXmlStreamReader &x = xml.xml();
    quint64 row = 0;                                // 0-based, of the next row
    std::vector<std::pair<quint32, quint32>> cells; // column and text of one row
    const QString outside = QStringLiteral("ilk çalışma sayfasında bir hücre sayfanın sınırlarının "
                                           "(%1 satır, %2 sütun) dışında.")
                                .arg(kMaxSheetRows)
                                .arg(kMaxSheetColumns);
    // depth counts the table and the row containers entered; table-row itself never raises it
    // because the inner loop consumes the row's end element.
    int depth = 1;
    while (depth > 0 && xml.next()) {
        if (x.isEndElement()) {
            --depth;
            continue;
        }
        if (!x.isStartElement())
            continue;
        const QStringView n = x.name();
        if (n != u"table-row") {
            // Column definitions, row groups and headers hold rows too;
            // anything else (shapes, named ranges) is not data.
            if (n == u"table-header-rows" || n == u"table-row-group" || n == u"table-rows")
                ++depth;
            else
                xml.skip();
            continue;
        }
        const QStringView repeatText = xml.attr(u"number-rows-repeated");
        // A repeat count of 0 or one that does not parse reads as 0 and is raised to 1.
        const quint64 repeat =
            repeatText.isEmpty() ? 1 : std::max<quint64>(1, repeatText.toULongLong());
        cells.clear();
        quint64 column = 0;
        while (xml.next() && !xml.isEnd(u"table-row")) {
            if (!x.isStartElement())
                continue;
            if (x.name() != u"table-cell" && x.name() != u"covered-table-cell") {
                xml.skip();
                continue;
            }
            const QStringView c = xml.attr(u"number-columns-repeated");
            const quint64 times = c.isEmpty() ? 1 : std::max<quint64>(1, c.toULongLong());
            const QString text = cellText(xml);
            // Empty cells are not stored but still advance the column, so later cells land in the
            // right place.
            if (!text.isEmpty()) {
                // The limit is checked before anything is added, so a repeat that would cross it
                // is refused whole.
                if (column + times > kMaxSheetColumns)
                    refuse(outside);
                // The text is stored once and its index is reused for every repeated column.
                const quint32 t = m_sheet->addText(text);
                for (quint64 i = 0; i < times; ++i) {
                    if (cells.size() >= kMaxSheetCells)
                        tooManyCells();
                    cells.push_back({quint32(column + i), t});
                }
            }
            // Counters are capped at 2^40 so long runs of empty repeated cells or rows cannot
            // overflow; for example a trailing empty row repeated a million times only moves `row`
            // and is never refused.
            column = std::min<quint64>(column + times, quint64(1) << 40);
        }
        if (!cells.empty()) {
            // Only rows with text are checked against the row limit.
            if (row + repeat > kMaxSheetRows)
                refuse(outside);
            for (quint64 r = 0; r < repeat; ++r)
                for (const auto &[col, t] : cells)
                    if (!m_sheet->addCell(quint32(row + r), col, t))
                        tooManyCells();
        }
        row = std::min<quint64>(row + repeat, quint64(1) << 40);
    }
}

} // namespace

std::unique_ptr<SheetData> scanOds(zip::Archive &archive, QString *error)
{
    try {
        return OdsScanner(archive).run();
    } catch (const PartFailure &f) {
        *error = f.text;
        return nullptr;
    }
}

Package packageOf(const zip::Archive &archive)
{
    // ODS needs content.xml with either mimetype or the manifest. It is tested first, so an
    // archive that also has [Content_Types].xml counts as ODS.
    if (archive.contains(QStringLiteral("content.xml")) &&
        (archive.contains(QStringLiteral("mimetype")) ||
         archive.contains(QStringLiteral("META-INF/manifest.xml"))))
        return Package::Ods;
    if (archive.contains(QStringLiteral("[Content_Types].xml")) ||
        archive.contains(QStringLiteral("xl/workbook.xml")))
        return Package::Xlsx;
    return Package::Unknown;
}

} // namespace xls::detail
