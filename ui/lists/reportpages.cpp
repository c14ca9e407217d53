/*
 * Builds the page declarations of the three report tabs and the statements behind them, and loads
 * a chosen statement into the report data set. The helpers at the top turn a subject (a date
 * column, a table) into statement lines and grid columns. The three page functions combine these
 * with a sheet name, caption, grid number and date window. Page::query turns a page into statement
 * text plus parameters bound against today(), which setToday can fix for tests. The job-card km
 * page instead builds its query from the filter choices at each load, and the original namespace
 * keeps the earlier statement texts next to the ones in use.
 */
#include "ui/lists/reportpage.h"

#include "dataset/dataset.h"

namespace reports {

namespace {

// Holds the function behind today(). It is a function-local static, so it exists before any caller
// reads it, and it starts empty, which makes today() use the workstation clock.
std::function<QDate()> &todaySource()
{
    static std::function<QDate()> f;
    return f;
}

// Makes one grid column whose object name joins the view name, the grid number and the field, so
// col(8, "TCNO", ...) is named "cxGridDBBandedTableView8TCNO". The caption is read as UTF-8 so
// that the Turkish letters survive.
GridColumn col(int grid, const char *field, const char *caption, int width = 100)
{
    GridColumn c;
    c.name = QStringLiteral("cxGridDBBandedTableView%1%2").arg(grid).arg(QLatin1String(field));
    c.field = QLatin1String(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    return c;
}

// Puts the row-count footer on the first column. The list must hold at least one column, since
// first() needs an element.
QList<GridColumn> counted(QList<GridColumn> columns)
{
    columns.first().footer = GridColumn::Summary::Count;
    return columns;
}

QList<GridColumn> trainingColumns(int grid)
{
    return counted({col(grid, "ADI_SOYADI", "Adı Soyadı", 180), col(grid, "TCNO", "TC No", 110),
                    col(grid, "EGITIM_TURU", "Eğitim Türü", 200),
                    col(grid, "ALDIGI_TARIH", "Aldığı Tarih", 90),
                    col(grid, "BITIS_TARIHI", "Bitiş Tarihi", 90)});
}

QList<GridColumn> handOutColumns(int grid)
{
    return counted({col(grid, "ADI_SOYADI", "Adı Soyadı", 180), col(grid, "TCNO", "TC No", 110),
                    col(grid, "MALZEME", "Malzeme", 200), col(grid, "SERI_NO", "Seri No", 120),
                    col(grid, "MIKTAR", "Miktar", 70),
                    col(grid, "VERILIS_TARIHI", "Veriliş Tarihi", 90)});
}

// Document pages show name, ID number and one date column; the date's field differs per page, but
// its caption is always "Tarih".
QList<GridColumn> documentColumns(int grid, const char *field)
{
    return counted({col(grid, "ADI_SOYADI", "Adı Soyadı", 180), col(grid, "TCNO", "TC No", 110),
                    col(grid, field, "Tarih", 90)});
}

// Columns of every vehicle reminder page. Only the date column's field and caption change, and
// they come from vehicleSubjects.
QList<GridColumn> vehicleColumns(int grid, const char *field, const char *caption)
{
    GridColumn year = col(grid, "YIL", "Model Yıl", 70);
    year.alignment = Qt::AlignLeft | Qt::AlignVCenter; // a year reads as text
    return counted({col(grid, "PLAKA", "Araç Plaka", 100), col(grid, "MARKA", "Marka", 110),
                    col(grid, "MODEL", "Model", 110), year, col(grid, field, caption, 100),
                    col(grid, "KURUM", "Kurum Adı", 150), col(grid, "BIRIM", "Birim Adı", 150)});
}

// The trainings whose end date passes the condition; the inner join gives
// the rows the person-first outer join gives (the condition drops people
// without a training), and lets the engine start from the date index.
QStringList trainingLines(const QString &condition)
{
    return {QStringLiteral("select "),
            QStringLiteral("    ISG.EGITIM_TURU, "),
            QStringLiteral("    ISG.ALDIGI_TARIH, "),
            QStringLiteral("    ISG.BITIS_TARIHI, "),
            QStringLiteral("    personel.adi_soyadi, "),
            QStringLiteral("    personel.tcno  "),
            QStringLiteral("from personel"),
            QStringLiteral("   join ISG on (personel.id = ISG.personel_id)"),
            QStringLiteral(" where 1=1 "),
            condition,
            QStringLiteral("   ORDER BY PERSONEL.ID")};
}

// Every vehicle reminder reads all columns of arac. "where 1=1" lets each condition start with
// AND, so the same condition text fits any of these statements.
QStringList vehicleLines(const QString &condition)
{
    return {QStringLiteral("select * from arac"), QStringLiteral(" where 1=1 "), condition};
}

// column is one complete select line, trailing comma included, placed between the name and the ID
// number; callers pass it with the spacing they want in the statement.
QStringList documentLines(const QString &column, const QString &condition)
{
    return {QStringLiteral("select "),
            QStringLiteral("    personel.adi_soyadi, "),
            column,
            QStringLiteral("    personel.tcno  "),
            QStringLiteral("from personel"),
            QStringLiteral(" where 1=1 "),
            condition,
            QStringLiteral("   ORDER BY PERSONEL.ID")};
}

// Lists every person with the items of the given hand-out table. The left join keeps a person with
// no item as one row with empty item columns, and there is no condition, so no parameter is bound.
// For "KKD_ZIMMET" the loop gives lines such as "    KKD_ZIMMET.malzeme, ".
QStringList handOutLines(const QString &table)
{
    QStringList lines = {QStringLiteral("select ")};
    for (const char *c : {"malzeme", "seri_no", "verilis_tarihi", "miktar"})
        lines << QStringLiteral("    %1.%2, ").arg(table, QLatin1String(c));
    lines << QStringLiteral("    personel.adi_soyadi, ") << QStringLiteral("    personel.tcno  ")
          << QStringLiteral("from personel")
          << QStringLiteral("   left join %1 on (personel.id = %1.personel_id)").arg(table)
          << QStringLiteral("   ORDER BY PERSONEL.ID");
    return lines;
}

struct Subject
{
    const char *column; // the date column
    const char *caption;
};

// The six vehicle dates, positions 1 to 6 of both reminder tabs.
const Subject vehicleSubjects[] = {
    {"SIGORTA", "Sigorta Bitiş"},  {"KASKO", "Kasko Bitiş"}, {"MUAYENE", "Muayene"},
    {"PBAKIM", "Periyodik Bakım"}, {"TAKOGRAF", "Takograf"}, {"KOLTUK_SIGORTA", "Sigorta Bitiş"}};
// The four personnel documents, positions 7 to 10.
const char *const documentSubjects[] = {"EHLIYET", "DIJITAL_EHLIYET", "PSIKOTEKNIK", "SRC"};

// Builds a reminder page's parameters: p1 is today, and a positive days adds p2 as today plus
// days. With today as day D, window(30) binds p1 = D and p2 = D + 30, the inclusive range the
// "within" conditions test. window(0) binds p1 alone, which the "expired" conditions compare with
// "<", so a date equal to today falls due rather than expired.
QList<DateParam> window(int days)
{
    QList<DateParam> p = {{QStringLiteral("p1"), 0}};
    if (days > 0)
        p.append({QStringLiteral("p2"), days});
    return p;
}

} // namespace

// Calls the function set by setToday when there is one, otherwise the workstation's current date.
// Each call asks again, so a page loaded after midnight already uses the new day.
QDate today()
{
    const auto &f = todaySource();
    return f ? f() : QDate::currentDate();
}

// An empty function resets the source, so the next today() reads the clock again.
void setToday(std::function<QDate()> f)
{
    todaySource() = std::move(f);
}

// A build function, when set, makes the whole query, and the page's lines and params go unused.
// Otherwise each DateParam becomes a QDate of today plus its days, stored under its name; if two
// params share a name, the later one wins.
Query Page::query() const
{
    if (build)
        return build();
    Query q;
    q.lines = lines;
    const QDate day = reports::today();
    for (const DateParam &p : params)
        q.params.insert(p.name, day.addDays(p.daysFromToday));
    return q;
}

void load(ds::DataSet &report, const Query &query)
{
    // The query is closed before its statement is swapped, and the old parameters are cleared so
    // that a page without p2 does not keep the previous page's p2.
    report.close();
    report.clearParameters();
    report.setSelectSql(QString());
    report.setSelectSql(query.sql());
    // QVariantMap iterates in key order, so the parameters are set as p1, p2, p3.
    for (auto it = query.params.cbegin(); it != query.params.cend(); ++it)
        report.setParameter(it.key(), it.value());
    report.open(); // prepares and opens; on a failure the set stays closed
}

// Order matters here: TListelerTab reaches the job-card km page as position 3 and the maintenance
// list as position 4, so inserting or reordering pages here moves those references.
QList<Page> listelerPages()
{
    QList<Page> pages;
    pages.append({QStringLiteral("cxTabSheet4"),
                  QStringLiteral("Demirbaş Malzeme Listesi"),
                  3,
                  handOutLines(QStringLiteral("demirbas_zimmet")),
                  {},
                  handOutColumns(3),
                  {}});
    pages.append({QStringLiteral("cxTabSheet5"),
                  QStringLiteral("KKD Zimmet Listesi"),
                  4,
                  handOutLines(QStringLiteral("KKD_ZIMMET")),
                  {},
                  handOutColumns(4),
                  {}});
    pages.append(
        {QStringLiteral("cxTabSheet6"),
         QStringLiteral("İGS Eğitim Lİstesi"),
         5,
         {QStringLiteral("select "), QStringLiteral("    ISG.EGITIM_TURU, "),
          QStringLiteral("    ISG.ALDIGI_TARIH, "), QStringLiteral("    ISG.BITIS_TARIHI, "),
          QStringLiteral("    personel.adi_soyadi, "), QStringLiteral("    personel.tcno  "),
          QStringLiteral("from personel"),
          QStringLiteral("   left join ISG on (personel.id = ISG.personel_id)"),
          QStringLiteral("   ORDER BY PERSONEL.ID")},
         {},
         trainingColumns(5),
         {}});

    // The job-card km list: the filter strip's choices make its statement
    // (the tab sets build); sums of both km columns and the row count.
    QList<GridColumn> km = {col(13, "PLAKA", "Plaka", 120), col(13, "OP_KM", "Toplam KM", 120),
                            col(13, "KM", "Sorgu KM", 120)};
    // counted() is not used because only the plate column counts rows. Both km columns carry sums
    // instead.
    km[0].footer = GridColumn::Summary::Count;
    km[1].footer = km[2].footer = GridColumn::Summary::Sum;
    km[1].grouped = km[2].grouped = true;
    km[1].alignment = km[2].alignment = Qt::AlignRight | Qt::AlignVCenter;
    pages.append({QStringLiteral("cxTabSheet19"),
                  QStringLiteral("Araç İş Kartı KM Listesi"),
                  13,
                  {},
                  {},
                  km,
                  [] { return jobCardKmQuery({}, {}, {}); }});

    QList<GridColumn> bakim =
        counted({col(14, "PLAKA", "Plaka", 110), col(14, "OBAKIM_KM", "Önceki Bakım KM", 110),
                 col(14, "BAKIM_PERYODU", "Bakım Peryodu", 100), col(14, "OP_KM", "Mevcut KM", 100),
                 col(14, "BAKIM_KM", "Bakım KM", 100), col(14, "KURUM", "Kurum Adı", 160),
                 col(14, "BIRIM", "Birim Adı", 160)});
    // Columns 1 to 4 are the four km figures (previous maintenance km, interval, current km, due
    // km), grouped and right-aligned. Plate, institution and unit keep the defaults.
    for (int i = 1; i <= 4; ++i) {
        bakim[i].grouped = true;
        bakim[i].alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    pages.append({QStringLiteral("cxTabSheet20"),
                  QStringLiteral("Araç KM Bakım Listesi"),
                  14,
                  maintenanceKmLines(),
                  {},
                  bakim,
                  {}});
    return pages;
}

QList<Page> raporlar1Pages()
{
    QList<Page> pages;
    // The training reminder comes first, then the six vehicle pages and the four document pages,
    // matching the positions noted at vehicleSubjects.
    pages.append(
        {QStringLiteral("cxTabSheet10"),
         QStringLiteral("İGS Eğitimi 30 gün içinde \nbitecek personeller"),
         8,
         trainingLines(QStringLiteral(" AND (ISG.BITIS_TARIHI >=:p1 and ISG.BITIS_TARIHI<=:p2) ")),
         window(30),
         trainingColumns(8),
         {}});
    const char *captions[] = {"Sigortası 15 gün içinde bitecek araçlar",
                              "Kaskosu 15 gün içinde bitecek araçlar",
                              "Muayenesi 15 gün içinde yapılacak araçlar",
                              "Bakımı 15 gün içinde yapılacak araçlar",
                              "Takograf Muayene 15 gün içinde bitecek araçlar",
                              "Koltuk Sigortası 15 gün içinde bitecek araçlar"};
    // sheets and grids run parallel to captions and vehicleSubjects: entry i of each belongs to
    // the same page, so all four need six entries in the same order.
    const int sheets[] = {8, 9, 11, 12, 17, 18};
    const int grids[] = {6, 7, 9, 10, 15, 16};
    for (int i = 0; i < 6; ++i) {
        const Subject &s = vehicleSubjects[i];
        const QString c = QLatin1String(s.column);
        // For i = 0 the condition reads " AND (SIGORTA >=:p1 and SIGORTA<=:p2) " with a 15-day
        // window, on sheet cxTabSheet8 and grid 6.
        pages.append({QStringLiteral("cxTabSheet%1").arg(sheets[i]),
                      QString::fromUtf8(captions[i]),
                      grids[i],
                      vehicleLines(QStringLiteral(" AND (%1 >=:p1 and %1<=:p2) ").arg(c)),
                      window(15),
                      vehicleColumns(grids[i], s.column, s.caption),
                      {}});
    }
    const char *docCaptions[] = {"Ehliyet Yenileme", "D.Ehliyet Yenileme", "Psikoteknik Yenileme",
                                 "Src Yenileme"};
    // docLine, docCondition, docSheets and docGrids run parallel to documentSubjects. docLine is
    // the select line for the date column, and docCondition is the column's name in the condition.
    const char *docLine[] = {"    personel.ehliyet,", "    personel.DIJITAL_EHLIYET,",
                             "    personel.PSIKOTEKNIK,", "    personel.SRC,"};
    const char *docCondition[] = {"ehliyet", "DIJITAL_EHLIYET", "PSIKOTEKNIK", "SRC"};
    const int docSheets[] = {13, 16, 28, 29};
    const int docGrids[] = {11, 17, 25, 26};
    for (int i = 0; i < 4; ++i) {
        const QString c = QLatin1String(docCondition[i]);
        QStringList lines = documentLines(QLatin1String(docLine[i]),
                                          QStringLiteral(" AND (%1 >=:p1 and %1<=:p2) ").arg(c));
        // Replaces the name column's line with the same column written without the trailing space.
        // The columns and their order stay as documentLines gives them.
        lines[1] = QStringLiteral("    personel.adi_soyadi,");
        pages.append({QStringLiteral("cxTabSheet%1").arg(docSheets[i]),
                      QString::fromUtf8(docCaptions[i]) +
                          QStringLiteral(" 30 gün içinde \nbitecek personeller"),
                      docGrids[i],
                      lines,
                      window(30),
                      documentColumns(docGrids[i], documentSubjects[i]),
                      {}});
    }
    return pages;
}

QList<Page> raporlar2Pages()
{
    QList<Page> pages;
    // Each condition here compares a date with p1 alone, and window(0) binds only p1, so every
    // page lists what ended before today.
    pages.append({QStringLiteral("cxTabSheet21"),
                  QStringLiteral("İGS Eğitimi biten personeller"),
                  18,
                  trainingLines(QStringLiteral(" AND (ISG.BITIS_TARIHI <:p1) ")),
                  window(0),
                  trainingColumns(18),
                  {}});
    const char *captions[] = {"Sigortası biten araçlar",        "Kaskosu biten araçlar",
                              "Muayenesi biten araçlar",        "Bakımı biten araçlar",
                              "Takograf Muayene biten araçlar", "Koltuk Sigortası biten araçlar"};
    for (int i = 0; i < 6; ++i) {
        const Subject &s = vehicleSubjects[i];
        // Sheet and grid follow the position: i = 0 gives cxTabSheet22 with grid 19, and i = 5
        // gives cxTabSheet27 with grid 24.
        const int grid = 19 + i;
        pages.append({QStringLiteral("cxTabSheet%1").arg(22 + i),
                      QString::fromUtf8(captions[i]),
                      grid,
                      vehicleLines(QStringLiteral(" AND (%1 <:p1) ").arg(QLatin1String(s.column))),
                      window(0),
                      vehicleColumns(grid, s.column, s.caption),
                      {}});
    }
    const char *docCaptions[] = {
        "Ehliyet Yenileme biten personeller", "D.Ehliyet Yenileme biten personeller",
        "Psikoteknik Yenileme biten personeller", "Src Yenileme biten personeller"};
    const int docGrids[] = {27, 28, 29, 30};
    for (int i = 0; i < 4; ++i) {
        // The select line and the condition are built from the same column name. Sheet 30 + i goes
        // with grid docGrids[i], so EHLIYET lands on cxTabSheet30 and grid 27.
        const QString c = QLatin1String(documentSubjects[i]);
        pages.append({QStringLiteral("cxTabSheet%1").arg(30 + i),
                      QString::fromUtf8(docCaptions[i]),
                      docGrids[i],
                      documentLines(QStringLiteral("    personel.%1, ").arg(c),
                                    QStringLiteral(" AND (%1 <:p1) ").arg(c)),
                      window(0),
                      documentColumns(docGrids[i], documentSubjects[i]),
                      {}});
    }
    return pages;
}

// The mileage lists read each plate's current reading from ARAC_KM, the
// table the job-card triggers keep (SP_ARAC_KM reads the same table), so each
// plate is looked up once. Without a condition the job-card km list takes the
// plates' distance sums from that table too, and sums only the cards without
// a plate; with one, it sums the cards that pass per plate before the join,
// grouping by an expression so that the engine sorts the cards it read
// instead of walking the plate index a page per card.
Query jobCardKmQuery(const QVariant &from, const QVariant &to, const QString &jobType)
{
    // The dates filter only when both are given. A start date without an end date is dropped, and
    // then only a job type, if one is chosen, applies.
    const bool dates = !from.isNull() && !to.isNull();
    const bool type = !jobType.isEmpty();
    Query q;
    // Unfiltered, ARAC_KM gives each plate's current km and total. The union adds one row that
    // sums the cards without a plate. An aggregate without group by always yields one row, so
    // "having count(*) > 0" drops that row when no such card exists.
    if (!dates && !type) {
        q.lines =
            QStringList{QStringLiteral("select "),
                        QStringLiteral("    ARAC_KM.KM as OP_KM, "),
                        QStringLiteral("    ARAC_KM.PLAKA, "),
                        QStringLiteral("    ARAC_KM.TOPLAM_KM as KM "),
                        QStringLiteral("from ARAC_KM"),
                        QStringLiteral("union all"),
                        QStringLiteral("select cast(null as integer), cast(null as varchar(20)), "
                                       "sum(arac_hareket.TOPLAM_KM) "),
                        QStringLiteral("  from arac_hareket where arac_hareket.plaka is null "),
                        QStringLiteral("having count(*) > 0")};
        return q;
    }
    // The filtered statement sums the matching cards per plate in a derived table, then joins
    // ARAC_KM for the current km. Cards without a plate fall into one group whose current km stays
    // empty, and plates without matching cards do not appear.
    q.lines = QStringList{QStringLiteral("select "),
                          QStringLiteral("    ARAC_KM.KM as OP_KM, "),
                          QStringLiteral("    h.plaka, "),
                          QStringLiteral("    h.km "),
                          QStringLiteral("from (select arac_hareket.plaka || '' as plaka, "
                                         "sum(arac_hareket.TOPLAM_KM) as km "),
                          QStringLiteral("        from arac_hareket"),
                          QStringLiteral("       where 1=1 ")};
    if (dates)
        q.lines << QStringLiteral(
            " AND (arac_hareket.ISLEM_TARIHI >=:p1 and arac_hareket.ISLEM_TARIHI<=:p2) ");
    if (type)
        q.lines << QStringLiteral(" AND (arac_hareket.IS_TIPI =:p3) ");
    q.lines << QStringLiteral("       group by 1) h")
            << QStringLiteral("   left join ARAC_KM on (h.plaka = ARAC_KM.PLAKA)");
    // Parameters are added only for the conditions present, so the statement and the bound names
    // always match. For example, no dates and job type "X" give only the IS_TIPI condition, with
    // p3 as the only parameter.
    if (dates) {
        q.params.insert(QStringLiteral("p1"), from.toDate());
        q.params.insert(QStringLiteral("p2"), to.toDate());
    }
    if (type)
        q.params.insert(QStringLiteral("p3"), jobType);
    return q;
}

// The left join keeps vehicles without an ARAC_KM row, whose OP_KM is then empty. bakim_km is
// empty when either operand is, since SQL addition with null yields null; pastMaintenance decides
// what those empty values mean.
QStringList maintenanceKmLines()
{
    return {QStringLiteral("select "),
            QStringLiteral("    ARAC_KM.KM as OP_KM, "),
            QStringLiteral("    arac.plaka, "),
            QStringLiteral("    arac.OBAKIM_KM, "),
            QStringLiteral("    arac.KURUM, "),
            QStringLiteral("    arac.BIRIM, "),
            QStringLiteral("    arac.BAKIM_PERYODU, "),
            QStringLiteral("    (arac.OBAKIM_KM+arac.BAKIM_PERYODU) as bakim_km "),
            QStringLiteral("from ARAC"),
            QStringLiteral("   left join ARAC_KM on (ARAC.plaka = ARAC_KM.PLAKA)"),
            QStringLiteral(" where 1=1 ")};
}

// Example: a previous maintenance at 10000 km plus a 5000 km interval gives a due km of 15000. A
// current km of 15200 returns true and 14800 returns false. A current km of exactly 15000 also
// returns false, because the comparison is strict.
bool pastMaintenance(const QVariant &dueKm, const QVariant &currentKm)
{
    if (currentKm.isNull())
        return false; // below any due km, and equal to an empty one
    // An empty due km with a known current km counts as past, so a vehicle missing its maintenance
    // figures is drawn red.
    if (dueKm.isNull())
        return true;
    return dueKm.toDouble() < currentKm.toDouble();
}

namespace original {

// Gives the same rows as trainingLines, but through a left join from personel. Element 7 of
// trainingLines' output is its join line, so reordering those lines would make this overwrite the
// wrong one.
QStringList trainingReminder(bool expired)
{
    QStringList lines = trainingLines(
        expired ? QStringLiteral(" AND (ISG.BITIS_TARIHI <:p1) ")
                : QStringLiteral(" AND (ISG.BITIS_TARIHI >=:p1 and ISG.BITIS_TARIHI<=:p2) "));
    lines[7] = QStringLiteral("   left join ISG on (personel.id = ISG.personel_id)");
    return lines;
}

// Reads the current km from SP_ARAC_KM, joined once per card, and groups by plate and current km.
// Conditions and parameter names match jobCardKmQuery.
QStringList jobCardKm(bool dates, bool jobType)
{
    QStringList lines = {QStringLiteral("select "),
                         QStringLiteral("    SP_ARAC_KM.OP_KM, "),
                         QStringLiteral("    arac_hareket.plaka, "),
                         QStringLiteral("    sum(arac_hareket.TOPLAM_KM)as km "),
                         QStringLiteral("from arac_hareket"),
                         QStringLiteral("   left join SP_ARAC_KM on (arac_hareket.plaka = "
                                        "SP_ARAC_KM.OP_PLAKA)"),
                         QStringLiteral(" where 1=1 ")};
    if (dates)
        lines << QStringLiteral(
            " AND (arac_hareket.ISLEM_TARIHI >=:p1 and arac_hareket.ISLEM_TARIHI<=:p2) ");
    if (jobType)
        lines << QStringLiteral(" AND (arac_hareket.IS_TIPI =:p3) ");
    lines << QStringLiteral("   GROUP BY arac_hareket.plaka,SP_ARAC_KM.OP_KM");
    return lines;
}

// The same columns as maintenanceKmLines, with the current km taken from SP_ARAC_KM.
QStringList maintenanceKm()
{
    return {QStringLiteral("select "),
            QStringLiteral("    SP_ARAC_KM.OP_KM, "),
            QStringLiteral("    arac.plaka, "),
            QStringLiteral("    arac.OBAKIM_KM, "),
            QStringLiteral("    arac.KURUM, "),
            QStringLiteral("    arac.BIRIM, "),
            QStringLiteral("    arac.BAKIM_PERYODU, "),
            QStringLiteral("    (arac.OBAKIM_KM+arac.BAKIM_PERYODU) as bakim_km "),
            QStringLiteral("from ARAC"),
            QStringLiteral("   left join SP_ARAC_KM on (ARAC.plaka = SP_ARAC_KM.OP_PLAKA)"),
            QStringLiteral(" where 1=1 ")};
}

} // namespace original

} // namespace reports
