// The first worksheet of an Excel 2007 and later workbook (.xlsx): the
// package's relationships lead to the workbook, its first sheet, the shared
// strings and the styles.

#include "packagescan.h"
#include "workbookscan.h"
#include "xmlpart.h"

#include <QDateTime>
#include <QDir>
#include <QHash>

#include <vector>

namespace xls::detail {
namespace {

// One entry of a .rels part. relations() keys these by their Id, so a later Relationship with the
// same Id replaces an earlier one.
struct Relation
{
    QString type; // the last part of the type URI: "worksheet", "styles", ...
    QString target;
};

// The folder part of a member name, keeping its trailing slash: "xl/workbook.xml" gives "xl/", and
// a name without a slash gives an empty folder, which is the package root.
QString folderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship's target as a member name: absolute ones from the
// package's root, the others from the folder of the part that has them.
QString resolve(const QString &from, const QString &target)
{
    // Zip member names carry no leading slash, so it is dropped. cleanPath folds "..": a target
    // "../x.xml" from "xl/workbook.xml" becomes "xl/../x.xml" and then "x.xml".
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folderOf(from) + target);
}

// The relationships of `part`, keyed by Id. An empty `part` stands for the package itself.
QHash<QString, Relation> relations(zip::Archive &archive, const QString &part)
{
    // For "xl/workbook.xml" this builds "xl/_rels/workbook.xml.rels"; for the empty part it builds
    // "_rels/.rels".
    const QString name = folderOf(part) + QStringLiteral("_rels/") +
                         part.mid(folderOf(part).size()) + QStringLiteral(".rels");
    QHash<QString, Relation> out;
    // A part without a .rels member simply has no relations; this is not an error.
    if (!archive.contains(name))
        return out;
    XmlPart xml(archive, name);
    while (xml.next()) {
        if (xml.isStart(u"Relationship")) {
            const QString type = xml.attr(u"Type").toString();
            // The type keeps only the text after its last slash. A type without a slash is kept
            // whole, because lastIndexOf gives -1 and the text then starts at 0.
            out.insert(xml.attr(u"Id").toString(), {type.mid(type.lastIndexOf(u'/') + 1),
                                                    resolve(part, xml.attr(u"Target").toString())});
        }
    }
    return out;
}

// Characters XML cannot carry come as "_x0001_" in the texts ("_x005F_"
// for a literal underscore before such a pattern).
QString unescaped(QString s)
{
    // Each match needs seven characters: "_x", four hex digits and "_". A match too close to the
    // end stops the loop, since any later match would be even closer.
    qsizetype at = s.indexOf(QLatin1String("_x"));
    while (at >= 0 && at + 7 <= s.size()) {
        bool ok = s.at(at + 6) == u'_';
        const uint code = ok ? QStringView(s).mid(at + 2, 4).toUInt(&ok, 16) : 0;
        if (ok) {
            s.replace(at, 7, QChar(char16_t(code)));
            // The search resumes one character past the inserted character. So "_x005F_x0001_"
            // becomes "_x0001_" and stays that way, because the next "_x" now starts at the
            // inserted underscore, which is not searched again.
            at = s.indexOf(QLatin1String("_x"), at + 1);
        } else {
            at = s.indexOf(QLatin1String("_x"), at + 1);
        }
    }
    return s;
}

// A cell's number as text: plain whole numbers are already the digits we
// show, the others go through the common rules.
QString numberOf(QStringView v, Shown shown, bool date1904)
{
    // For a cell shown as a plain number, an optional minus sign followed by at most 15 digits
    // with no leading zero is returned exactly as written. Such a value fits a double exactly.
    v = v.trimmed();
    if (v.isEmpty())
        return QString();
    if (shown == Shown::Number) {
        const qsizetype digitsFrom = v.startsWith(u'-') ? 1 : 0;
        const qsizetype digits = v.size() - digitsFrom;
        bool plain = digits > 0 && digits <= 15 && (v[digitsFrom] != u'0' || digits == 1);
        for (qsizetype i = digitsFrom; plain && i < v.size(); ++i)
            plain = v[i] >= u'0' && v[i] <= u'9';
        if (plain && !(digitsFrom && v.size() == 2 && v[1] == u'0'))
            return v.toString();
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? valueText(d, shown, date1904) : v.toString();
}

// An ISO 8601 date (the "d" cell type) as the dates of numbers show.
QString isoDateText(QStringView v)
{
    // Tries a date with time first, then a date alone, then a time alone. A value at midnight
    // shows only its date. Text that matches none of these is returned trimmed but otherwise as
    // written.
    const QString s = v.trimmed().toString();
    const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (dt.isValid()) {
        const QTime t = dt.time();
        const QString date = dateOnly(dt.date());
        if (t == QTime(0, 0))
            return date;
        return date + u' ' + clock(t.hour(), t.minute(), t.second());
    }
    const QDate d = QDate::fromString(s, Qt::ISODate);
    if (d.isValid())
        return dateOnly(d);
    const QTime t = QTime::fromString(s, Qt::ISODateWithMs);
    return t.isValid() ? clock(t.hour(), t.minute(), t.second()) : s;
}

// "AB12" → column 27, row 12 (1-based); false when it is no cell reference.
bool cellReference(QStringView r, quint64 &row, quint64 &column)
{
    // Letters count in base 26 from A=1, so "AB12" gives 1*26+2 = 28 and row 12. At most four
    // ASCII letters (lowercase allowed) and ten digits are read. The reference is accepted only
    // when both are present and nothing follows them. Row 0 passes here and is rejected by the
    // caller.
    qsizetype i = 0;
    column = 0;
    while (i < r.size() && r[i].isLetter() && r[i].unicode() < 128 && i < 4)
        column = column * 26 + (r[i++].toUpper().unicode() - u'A' + 1);
    row = 0;
    const qsizetype digits = i;
    while (i < r.size() && r[i] >= u'0' && r[i] <= u'9' && i - digits < 10)
        row = row * 10 + (r[i++].unicode() - u'0');
    return i == r.size() && digits > 0 && i > digits;
}

// Reads the workbook's first worksheet into a TextSheet. run() needs this order: firstSheet() sets
// m_date1904, and the styles and shared strings are loaded, all before worksheet() turns cells
// into texts that depend on them.
class XlsxScanner
{
public:
    explicit XlsxScanner(zip::Archive &a) : m_archive(a), m_sheet(std::make_unique<TextSheet>()) {}

    std::unique_ptr<TextSheet> run()
    {
        // Used when the package has no officeDocument relationship or no root .rels member.
        QString workbook = QStringLiteral("xl/workbook.xml");
        for (const Relation &r : relations(m_archive, QString()))
            if (r.type == u"officeDocument")
                workbook = r.target;
        const QHash<QString, Relation> rels = relations(m_archive, workbook);
        const QString sheetPart = firstSheet(workbook, rels);
        for (const Relation &r : rels) {
            if (r.type == u"styles" && m_archive.contains(r.target))
                styles(r.target);
            else if (r.type == u"sharedStrings" && m_archive.contains(r.target))
                sharedStrings(r.target);
        }
        worksheet(sheetPart);
        // finish() is called once all cells are in, and only then is the sheet handed over.
        m_sheet->finish();
        return std::move(m_sheet);
    }

private:
    QString firstSheet(const QString &workbook, const QHash<QString, Relation> &rels);
    void styles(const QString &part);
    void sharedStrings(const QString &part);
    void worksheet(const QString &part);
    // The joined texts of a rich or plain string (<si>, <is>), without the
    // phonetic runs.
    QString stringItem(XmlPart &xml, QStringView end);

    // An empty style, or an index past the known xfs, shows as a number. A style that is not a
    // number reads as 0, which is the first xf.
    Shown shownBy(QStringView style) const
    {
        if (style.isEmpty())
            return Shown::Number;
        const uint i = style.toUInt();
        return i < m_xfShown.size() ? m_xfShown[i] : Shown::Number;
    }

    zip::Archive &m_archive;
    std::unique_ptr<TextSheet> m_sheet;
    bool m_date1904 = false;
    // Tells a workbook with no shared-strings part apart from one whose table is empty. Only the
    // first case refuses "s" cells.
    bool m_haveStrings = false;
    // Indexed by the position of each <si> in the table, which is the value an "s" cell holds.
    std::vector<quint32> m_strings; // shared string → text number in the sheet
    // Indexed like the xf entries in cellXfs, which are the values of the cells' "s" attribute.
    std::vector<Shown> m_xfShown;
};

// Returns the member name of the first sheet element that points to a worksheet relation. Sheets
// after it are ignored, but the whole part is still read so that workbookPr is found wherever it
// stands.
QString XlsxScanner::firstSheet(const QString &workbook, const QHash<QString, Relation> &rels)
{
    XmlPart xml(m_archive, workbook);
    QString part;
    while (xml.next()) {
        if (xml.isStart(u"workbookPr")) {
            const QStringView v = xml.attr(u"date1904");
            m_date1904 = v == u"1" || v == u"true";
        } else if (xml.isStart(u"sheet") && part.isEmpty()) {
            // The first worksheet in the workbook's order; chart sheets do
            // not count.
            const auto it = rels.find(xml.attr(u"id").toString());
            if (it != rels.end() && it->type == u"worksheet") {
                part = it->target;
                m_sheet->setName(xml.attr(u"name").toString());
            }
        }
    }
    if (part.isEmpty())
        refuse(QStringLiteral("çalışma kitabında çalışma sayfası yok."));
    return part;
}

// numFmt codes are looked up when each xf is met, so only custom formats listed before cellXfs
// count. Any other id falls back to builtinShown(). An xf without numFmtId reads as id 0.
void XlsxScanner::styles(const QString &part)
{
    XmlPart xml(m_archive, part);
    QHash<int, Shown> formats;
    bool inCellXfs = false;
    while (xml.next()) {
        if (xml.isStart(u"numFmt")) {
            formats.insert(xml.attr(u"numFmtId").toInt(),
                           codeShown(xml.attr(u"formatCode").toString()));
        } else if (xml.isStart(u"cellXfs")) {
            inCellXfs = true;
        } else if (xml.isEnd(u"cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && xml.isStart(u"xf")) {
            const int id = xml.attr(u"numFmtId").toInt();
            m_xfShown.push_back(formats.value(id, builtinShown(id)));
        }
    }
}

// Consumes elements up to the closing `end` element. The texts of all runs are joined, and a
// phonetic run is skipped together with its own <t>.
QString XlsxScanner::stringItem(XmlPart &xml, QStringView end)
{
    QString out;
    while (xml.next() && !xml.isEnd(end)) {
        if (xml.isStart(u"t"))
            out += xml.text();
        else if (xml.isStart(u"rPh"))
            xml.skip();
    }
    return out.contains(QLatin1String("_x")) ? unescaped(std::move(out)) : out;
}

void XlsxScanner::sharedStrings(const QString &part)
{
    XmlPart xml(m_archive, part);
    // Set before reading, so a part with no <si> still counts as present.
    m_haveStrings = true;
    while (xml.next()) {
        if (xml.isStart(u"si"))
            m_strings.push_back(m_sheet->addText(stringItem(xml, u"si")));
    }
}

// Tracks the current position so that rows and cells without an "r" attribute follow the ones
// before them. Each cell with a value becomes one text in m_sheet.
void XlsxScanner::worksheet(const QString &part)
{
    XmlPart xml(m_archive, part);
    QXmlStreamReader &x = xml.xml();
    quint64 row = 0;    // 1-based, of the last row begun
    quint64 column = 0; // 1-based, of the last cell
    const QString outside = QStringLiteral("ilk çalışma sayfasında bir hücre sayfanın sınırlarının "
                                           "(%1 satır, %2 sütun) dışında.")
                                .arg(kMaxSheetRows)
                                .arg(kMaxSheetColumns);
    while (xml.next()) {
        if (!x.isStartElement())
            continue;
        const QStringView name = x.name();
        if (name == u"row") {
            const QStringView r = xml.attr(u"r");
            // A row without "r" is the one after the last. An "r" that is not a number gives 0 and
            // is refused just below.
            row = r.isEmpty() ? row + 1 : r.toULongLong();
            column = 0;
            if (row == 0 || row > kMaxSheetRows)
                refuse(outside);
            continue;
        }
        if (name != u"c")
            continue;
        const QXmlStreamAttributes attrs = x.attributes();
        QStringView ref, type, style;
        for (const QXmlStreamAttribute &a : attrs) {
            if (a.name() == u"r")
                ref = a.value();
            else if (a.name() == u"t")
                type = a.value();
            else if (a.name() == u"s")
                style = a.value();
        }
        // A cell without a reference takes the next column. If it comes before any row element, it
        // goes into row 1.
        if (ref.isEmpty()) {
            ++column;
            if (row == 0)
                row = 1;
        } else {
            quint64 r = 0;
            if (!cellReference(ref, r, column))
                refuse(QStringLiteral("ilk çalışma sayfasında hatalı bir hücre adresi var: "
                                      "\"%1\".")
                           .arg(ref.left(20)));
            // A reference overrides the current row as well as the column.
            row = r;
        }
        if (row == 0 || row > kMaxSheetRows || column == 0 || column > kMaxSheetColumns)
            refuse(outside);
        const Shown shown = shownBy(style);
        const QString t = type.toString();
        QString value;
        bool haveValue = false;
        // Only <v> and <is> give a value. Other children, such as a formula, are skipped whole.
        while (xml.next() && !xml.isEnd(u"c")) {
            if (xml.isStart(u"v")) {
                value = xml.text();
                haveValue = true;
            } else if (xml.isStart(u"is")) {
                value = stringItem(xml, u"is");
                haveValue = true;
            } else if (x.isStartElement()) {
                xml.skip();
            }
        }
        // A cell with no value, for example one carrying only a style, adds nothing.
        if (!haveValue)
            continue;
        quint32 text;
        if (t == u"s") {
            if (!m_haveStrings)
                refuse(QStringLiteral("çalışma kitabının metin tablosu (sharedStrings) eksik; "
                                      "hücrelerin metinleri okunamıyor."));
            bool ok = false;
            const uint i = QStringView(value).trimmed().toUInt(&ok);
            if (!ok || i >= m_strings.size())
                refuse(QStringLiteral("bir hücre metin tablosunda olmayan bir metni gösteriyor."));
            text = m_strings[i];
        } else {
            QString shownText;
            if (t == u"inlineStr" || t == u"str")
                shownText = value;
            else if (t == u"b")
                shownText =
                    QStringView(value).trimmed() == u"0" || QStringView(value).trimmed() == u"false"
                        ? QStringLiteral("0")
                        : QStringLiteral("1");
            else if (t == u"e")
                shownText = errorNamed(value);
            else if (t == u"d")
                shownText = isoDateText(value);
            else
                shownText = numberOf(value, shown, m_date1904);
            // Values that show as empty text add no cell.
            if (shownText.isEmpty())
                continue;
            text = m_sheet->addText(shownText);
        }
        // The checks above keep row and column between 1 and the sheet limits, so converting them
        // to 0-based quint32 cannot wrap.
        if (!m_sheet->addCell(quint32(row - 1), quint32(column - 1), text))
            tooManyCells();
    }
}

} // namespace

// Any PartFailure raised while scanning becomes the message in *error and a null result. On
// success, the TextSheet is returned as the SheetData.
std::unique_ptr<SheetData> scanXlsx(zip::Archive &archive, QString *error)
{
    try {
        return XlsxScanner(archive).run();
    } catch (const PartFailure &f) {
        *error = f.text;
        return nullptr;
    }
}

} // namespace xls::detail
