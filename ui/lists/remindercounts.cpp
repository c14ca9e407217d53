#include "ui/lists/remindercounts.h"

#include "fb/statement.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace reports {

namespace {

enum Subject { Vehicle, Document, Training, DueSoon };

Subject subjectOf(const Page &page)
{
    for (const GridColumn &c : page.columns) {
        if (c.field == QLatin1String("PLAKA"))
            return Vehicle;
        if (c.field == QLatin1String("EGITIM_TURU"))
            return Training;
    }
    return Document;
}

} // namespace

// The pages' statements read "select ... from <tables> where 1=1 <condition>
// [order by ...]". Counting them one by one would read each table once per
// page (21 reads); instead each table is read once and every page's
// condition counted on it: the same rows as the pages', in one statement.
namespace {

struct Parts
{
    QString from;
    QString condition;
};

Parts partsOf(const Page &page)
{
    static const QRegularExpression from(QStringLiteral("(^|\\s)from\\s+(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    Parts out;
    QStringList tables;
    for (int i = 0; i < page.lines.size(); ++i) {
        const QString line = page.lines[i].simplified();
        if (line.compare(QLatin1String("where 1=1"), Qt::CaseInsensitive) == 0 &&
            !tables.isEmpty() && i + 1 < page.lines.size()) {
            out.from = tables.join(QLatin1Char(' '));
            out.condition = page.lines[i + 1].simplified();
            return out;
        }
        const QRegularExpressionMatch m = from.match(line);
        if (m.hasMatch())
            tables = QStringList{m.captured(2)};
        else if (!tables.isEmpty())
            tables << line; // the joins
    }
    throw std::logic_error("reminder page without a condition");
}

} // namespace

Query reminderCountQuery()
{
    // Each page's parameters get a name of their own (":p1" of the fourth
    // page becomes ":p1_4"): the pages bind different days to the same names.
    static const QRegularExpression param(QStringLiteral(":(p\\d+)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    struct Group
    {
        QString from;
        QStringList terms[4]; // per subject
        QStringList conditions;
    };
    QList<Group> groups;
    Query out;
    int n = 0;
    auto add = [&](const Page &page, int subject) {
        const Parts parts = partsOf(page);
        const Query q = page.query();
        QString condition = parts.condition;
        condition.replace(param, QStringLiteral(":\\1_%1").arg(n));
        for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
            out.params.insert(QStringLiteral("%1_%2").arg(it.key()).arg(n), it.value());
        ++n;
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const Group &x) { return x.from == parts.from; });
        if (g == groups.end()) {
            groups.append(Group{parts.from, {}});
            g = groups.end() - 1;
        }
        g->terms[subject] << QStringLiteral("iif(1=1 %1, 1, 0)").arg(condition);
        g->conditions << QStringLiteral("(1=1 %1)").arg(condition);
    };
    for (const Page &page : raporlar2Pages())
        add(page, subjectOf(page));
    for (const Page &page : raporlar1Pages())
        add(page, DueSoon);
    QStringList selects;
    for (const Group &g : groups) {
        QStringList sums;
        for (const QStringList &terms : g.terms)
            sums << (terms.isEmpty()
                         ? QStringLiteral("0")
                         : QStringLiteral("sum(%1)").arg(terms.join(QStringLiteral(" + "))));
        // Rows that no page lists are left out by the engine, with the help
        // of a date index where there is one.
        selects << QStringLiteral("select %1 from %2 where %3")
                       .arg(sums.join(QStringLiteral(", ")), g.from,
                            g.conditions.join(QStringLiteral(" or ")));
    }
    out.lines = selects.join(QStringLiteral("\nunion all\n")).split(QLatin1Char('\n'));
    return out;
}

ReminderCounts countReminders(fb::Connection &connection, fb::Transaction &transaction)
{
    const Query q = reminderCountQuery();
    fb::Statement s(connection, transaction, q.sql());
    for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
        s.setParameter(it.key(), it.value());
    s.open();
    ReminderCounts c;
    while (s.fetch()) { // one row per table read; an empty table sums to null
        c.expiredVehicles += s.value(Vehicle).toInt();
        c.expiredDocuments += s.value(Document).toInt();
        c.expiredTrainings += s.value(Training).toInt();
        c.dueSoon += s.value(DueSoon).toInt();
    }
    return c;
}

QString reminderLine(const ReminderCounts &c)
{
    QStringList expired;
    if (c.expiredVehicles > 0)
        expired << QStringLiteral("%1 araç").arg(c.expiredVehicles);
    if (c.expiredDocuments > 0)
        expired << QStringLiteral("%1 personel belgesi").arg(c.expiredDocuments);
    if (c.expiredTrainings > 0)
        expired << QStringLiteral("%1 eğitim").arg(c.expiredTrainings);
    const QString first =
        expired.isEmpty() ? QStringLiteral("Süresi geçen yok")
                          : QStringLiteral("Süresi geçen: ") + expired.join(QStringLiteral(", "));
    return first + QStringLiteral(" · 15/30 gün içinde: %1").arg(c.dueSoon);
}

} // namespace reports
