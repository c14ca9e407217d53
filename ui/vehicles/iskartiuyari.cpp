#include "ui/vehicles/iskartiuyari.h"

#include "dataset/dataset.h"
#include "dataset/formats.h"

#include <QDate>
#include <QLabel>

namespace {

struct Lapse
{
    const char *field;
    const char *name;
};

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
    : QObject(parent), m_cards(cards), m_vehicles(vehicles), m_people(people), m_line(line)
{
    line->setObjectName(QStringLiteral("lblIsKartiUyari"));
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    line->hide();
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
    const QDate day = jobDate.isValid() ? jobDate : QDate::currentDate();
    QStringList items;
    auto lapsed = [&](const QVariantMap &row, const Lapse &l) {
        const QVariant v = row.value(QLatin1String(l.field));
        const QDate end = v.toDate();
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
    if (!returnKm.isNull() && !last.isNull() && !period.isNull()) {
        const qlonglong due = last.toLongLong() + period.toLongLong();
        if (returnKm.toLongLong() > due)
            items << QStringLiteral("Bakım KM'si geçildi: %1 KM'de bakım gerekiyordu")
                         .arg(ds::formats::locale().toString(due));
    }
    return items.join(QStringLiteral(" · "));
}

QVariantMap JobCardWarning::vehicleOf(const QString &plate) const
{
    if (!m_vehicles || !m_vehicles->isOpen() || key(plate).isEmpty())
        return {};
    const int f = m_vehicles->fieldIndex(QStringLiteral("PLAKA"));
    if (f < 0)
        return {};
    const QString wanted = key(plate);
    for (int r = 0; r < m_vehicles->sourceRowCount(); ++r)
        if (key(m_vehicles->sourceValue(r, f).toString()) == wanted)
            return rowOf(*m_vehicles, r);
    return {};
}

QVariantMap JobCardWarning::driverOf(const QString &name) const
{
    if (!m_people || !m_people->isOpen() || key(name).isEmpty())
        return {};
    const int f = m_people->fieldIndex(QStringLiteral("ADI_SOYADI"));
    if (f < 0)
        return {};
    const QString wanted = key(name);
    for (int r = 0; r < m_people->sourceRowCount(); ++r)
        if (key(m_people->sourceValue(r, f).toString()) == wanted)
            return rowOf(*m_people, r);
    return {};
}

void JobCardWarning::update()
{
    if (!m_line)
        return;
    QString warning;
    if (m_cards && m_cards->isOpen() && m_cards->isEditing()) {
        auto value = [&](const char *field) { return m_cards->fieldValue(QLatin1String(field)); };
        warning =
            text(value("ISLEM_TARIHI").toDate(), value("GIRIS_KM"),
                 vehicleOf(value("PLAKA").toString()), driverOf(value("SURUCU_ADI").toString()));
    }
    m_line->setText(warning.isEmpty() ? QString() : QStringLiteral("Uyarı: ") + warning);
    m_line->setVisible(!warning.isEmpty());
}
