/*
 * Keeps a warning label in step with the job card being edited. update reads the card's date,
 * return reading, plate and driver, finds the vehicle and the person through hash indexes of the
 * registers' stored rows, and passes the rows to text, which lists each lapsed item. An index is
 * built on its first search and dropped whenever its register resets or a row is inserted, removed
 * or changed. update runs on the cards' state and current-row changes and on changes of the
 * watched fields; the label is hidden when nothing applies.
 */
#include "ui/vehicles/iskartiuyari.h"

#include "dataset/dataset.h"
#include "dataset/formats.h"

#include <QDate>
#include <QLabel>

namespace {

// field is the key looked up in the row map; name starts the item's text.
struct Lapse
{
    const char *field;
    const char *name;
};

// The items appear in the order of these tables, vehicle dates before driver dates.
const Lapse vehicleDates[] = {{"SIGORTA", "Sigorta"},
                              {"MUAYENE", "Muayene"},
                              {"KASKO", "Kasko"},
                              {"TAKOGRAF", "Takograf Muayene"},
                              {"KOLTUK_SIGORTA", "Koltuk Sigortası"}};
const Lapse driverDates[] = {{"EHLIYET", "Sürücünün ehliyeti"},
                             {"DIJITAL_EHLIYET", "Sürücünün dijital ehliyeti"},
                             {"PSIKOTEKNIK", "Sürücünün psikoteknik belgesi"},
                             {"SRC", "Sürücünün SRC belgesi"}};

// The fields of a register's row, by name, from its stored rows.
QVariantMap rowOf(const ds::DataSet &set, int sourceRow)
{
    // Keys are the field names, so text can read a row by name whatever the column order.
    QVariantMap out;
    for (int f = 0; f < set.fieldCount(); ++f)
        out.insert(set.field(f).name, set.sourceValue(sourceRow, f));
    return out;
}

// Turkish capitals without surrounding blanks: "  ismail ışık " → "İSMAİL IŞIK".
QString key(const QString &text)
{
    return ds::formats::upper(text.trimmed());
}

} // namespace

JobCardWarning::JobCardWarning(ds::DataSet *cards, ds::DataSet *vehicles, ds::DataSet *people,
                               QLabel *line, QObject *parent)
    : QObject(parent), m_cards(cards), m_line(line)
{
    // The indexes are filled before watch, which skips an index without a set.
    m_vehicles.set = vehicles;
    m_vehicles.field = QStringLiteral("PLAKA");
    m_people.set = people;
    m_people.field = QStringLiteral("ADI_SOYADI");
    watch(m_vehicles);
    watch(m_people);
    line->setObjectName(QStringLiteral("lblIsKartiUyari"));
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    line->hide();
    // The field number is range-checked before its name is read, and names match
    // case-insensitively; changes to other fields do not recompute the line.
    connect(cards, &ds::DataSet::fieldChanged, this, [this](int field) {
        static const QStringList watched = {QStringLiteral("PLAKA"), QStringLiteral("SURUCU_ADI"),
                                            QStringLiteral("ISLEM_TARIHI"),
                                            QStringLiteral("CIKIS_KM"), QStringLiteral("GIRIS_KM")};
        if (m_cards && field >= 0 && field < m_cards->fieldCount() &&
            watched.contains(m_cards->field(field).name, Qt::CaseInsensitive))
            update();
    });
    connect(cards, &ds::DataSet::stateChanged, this, [this] { update(); });
    connect(cards, &ds::DataSet::currentChanged, this, [this] { update(); });
}

QString JobCardWarning::text(const QDate &jobDate, const QVariant &returnKm,
                             const QVariantMap &vehicle, const QVariantMap &driver)
{
    // A card without a valid job date is checked against today.
    const QDate day = jobDate.isValid() ? jobDate : QDate::currentDate();
    QStringList items;
    auto lapsed = [&](const QVariantMap &row, const Lapse &l) {
        const QVariant v = row.value(QLatin1String(l.field));
        const QDate end = v.toDate();
        // Strictly before: a date ending on the job day itself gives no item (end 10.03, day
        // 10.03: nothing; day 11.03: an item).
        if (!v.isNull() && end.isValid() && end < day)
            items << QStringLiteral("%1 %2 tarihinde bitti")
                         .arg(QString::fromUtf8(l.name), end.toString(ds::formats::dateFormat));
    };
    for (const Lapse &l : vehicleDates)
        lapsed(vehicle, l);
    for (const Lapse &l : driverDates)
        lapsed(driver, l);
    const QVariant last = vehicle.value(QStringLiteral("OBAKIM_KM"));
    const QVariant period = vehicle.value(QStringLiteral("BAKIM_PERYODU"));
    // All three values are needed; a missing one skips the check. Example: OBAKIM_KM 50000 and
    // BAKIM_PERYODU 10000 give due 60000, so GIRIS_KM 60001 warns and 60000 does not.
    if (!returnKm.isNull() && !last.isNull() && !period.isNull()) {
        const qlonglong due = last.toLongLong() + period.toLongLong();
        if (returnKm.toLongLong() > due)
            items << QStringLiteral("Bakım KM'si geçildi: %1 KM'de bakım gerekiyordu")
                         .arg(ds::formats::locale().toString(due));
    }
    // Empty when nothing lapsed, which update turns into a hidden line.
    return items.join(QStringLiteral(" · "));
}

void JobCardWarning::watch(Index &index)
{
    if (!index.set)
        return;
    // Only marks the index stale; find rebuilds it on its next search.
    auto drop = [&index] {
        index.built = false;
        index.rows.clear();
    };
    connect(index.set, &ds::DataSet::reset, this, drop);
    connect(index.set, &ds::DataSet::rowInserted, this, drop);
    connect(index.set, &ds::DataSet::rowRemoved, this, drop);
    connect(index.set, &ds::DataSet::rowChanged, this, drop);
}

QVariantMap JobCardWarning::find(Index &index, const QString &text)
{
    const QString wanted = key(text);
    // An empty or blank text, a missing or closed register, or an unknown field all mean not
    // found.
    if (!index.set || !index.set->isOpen() || wanted.isEmpty())
        return {};
    const int f = index.set->fieldIndex(index.field);
    if (f < 0)
        return {};
    // With equal keys on rows 2 and 5, row 5 is inserted first and row 2 then overwrites it, so
    // row 2 is found.
    if (!index.built) {
        // The first of equal keys counts, as a search from the top would find it.
        for (int r = index.set->sourceRowCount() - 1; r >= 0; --r)
            index.rows.insert(key(index.set->sourceValue(r, f).toString()), r);
        index.built = true;
    }
    const auto it = index.rows.constFind(wanted);
    return it == index.rows.cend() ? QVariantMap() : rowOf(*index.set, *it);
}

void JobCardWarning::update()
{
    if (!m_line)
        return;
    QString warning;
    // Outside editing the warning stays empty, which hides the line.
    if (m_cards && m_cards->isOpen() && m_cards->isEditing()) {
        auto value = [&](const char *field) { return m_cards->fieldValue(QLatin1String(field)); };
        warning = text(value("ISLEM_TARIHI").toDate(), value("GIRIS_KM"),
                       find(m_vehicles, value("PLAKA").toString()),
                       find(m_people, value("SURUCU_ADI").toString()));
    }
    m_line->setText(warning.isEmpty() ? QString() : QStringLiteral("Uyarı: ") + warning);
    m_line->setVisible(!warning.isEmpty());
}
