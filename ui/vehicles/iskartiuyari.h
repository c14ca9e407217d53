#pragma once

// The job card's warning line: while a card is added or changed, a red line
// in its panel says what has lapsed on the card's date, without stopping
// anything:
// - the vehicle's "Sigorta", "Muayene", "Kasko", "Takograf Muayene" or
//   "Koltuk Sigortası" ended before the job date;
// - the driver, when "Sürücü Adı" names a person of the register (Turkish
//   capitals, surrounding blanks ignored), has a licence, digital licence,
//   psychotechnical assessment or SRC that ended before it;
// - "Giriş KM" passes the vehicle's maintenance km ("Önceki Bakım KM" plus
//   "Bakım Peryodu KM").
// Each item names what lapsed and since when ("Muayene 12.11.2026 tarihinde
// bitti"). A card without a job date is checked against today. The line is
// worked out again when the plate, the driver, the job date or a reading
// changes, and hidden while the card is only browsed.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QLabel;
namespace ds {
class DataSet;
}

class JobCardWarning : public QObject
{
    Q_OBJECT
public:
    // cards: the job cards; vehicles and people: the registers, searched by
    // plate and by name (all their rows, whatever filter a grid has set).
    JobCardWarning(ds::DataSet *cards, ds::DataSet *vehicles, ds::DataSet *people, QLabel *line,
                   QObject *parent = nullptr);

    // The warning for a card of that date and return reading, with the
    // vehicle's and the driver's fields by name (empty maps: not found).
    static QString text(const QDate &jobDate, const QVariant &returnKm, const QVariantMap &vehicle,
                        const QVariantMap &driver);

    // Works the line out for the current card now.
    void update();

private:
    // A register's row by plate or name, through an index of its stored rows
    // by their key (built on first use, dropped when the register changes).
    struct Index
    {
        QPointer<ds::DataSet> set;
        QString field;
        QHash<QString, int> rows; // key → stored row
        bool built = false;
    };
    void watch(Index &index);
    QVariantMap find(Index &index, const QString &key);

    QPointer<ds::DataSet> m_cards;
    Index m_vehicles, m_people;
    QPointer<QLabel> m_line;
};
