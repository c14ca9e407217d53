#include "ui/lists/remindercounts.h"

#include "fb/statement.h"

#include <QRegularExpression>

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

Query reminderCountQuery()
{
    // Each page's parameters get a name of their own (":p1" of the fourth
    // page becomes ":p1_4"): the pages bind different days to the same names.
    static const QRegularExpression param(QStringLiteral(":(p\\d+)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    Query out;
    QStringList parts;
    auto add = [&](const Page &page, int subject) {
        const int n = int(parts.size());
        const Query q = page.query();
        QString sql = q.sql();
        sql.replace(param, QStringLiteral(":\\1_%1").arg(n));
        parts << QStringLiteral("select %1 as KONU, count(*) as ADET from (\n%2\n)")
                     .arg(subject)
                     .arg(sql);
        for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
            out.params.insert(QStringLiteral("%1_%2").arg(it.key()).arg(n), it.value());
    };
    for (const Page &page : raporlar2Pages())
        add(page, subjectOf(page));
    for (const Page &page : raporlar1Pages())
        add(page, DueSoon);
    out.lines = parts.join(QStringLiteral("\nunion all\n")).split(QLatin1Char('\n'));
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
    while (s.fetch()) {
        const int n = s.value(1).toInt();
        switch (s.value(0).toInt()) {
        case Vehicle:
            c.expiredVehicles += n;
            break;
        case Document:
            c.expiredDocuments += n;
            break;
        case Training:
            c.expiredTrainings += n;
            break;
        default:
            c.dueSoon += n;
            break;
        }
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
