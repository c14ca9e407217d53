/*
 * Turns dates, times and numbers into the texts the program shows and parses typed text back, all
 * under one Turkish locale held in a function-local static. The display helpers build on each
 * other: dateTime uses date, the footers use integer and decimal, and decimal groups digits itself
 * instead of asking the locale. Parsers trim first, give a null QVariant for blank text and
 * otherwise throw InputError with the trimmed text in the message. fold and upper take their case
 * rules from the same locale.
 */
#include "formats.h"

#include <cmath>

namespace ds::formats {

const QLocale &locale()
{
    // Built once on first call and shared by every helper here.
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr;
}

QString date(const QDate &d)
{
    return d.isValid() ? d.toString(dateFormat) : QString();
}

QString time(const QTime &t)
{
    return t.isValid() ? t.toString(timeFormat) : QString();
}

QString dateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    // A midnight time is taken as "no time", so a date stored in a timestamp shows as the date
    // alone; any other time is shown with seconds.
    if (dt.time() == QTime(0, 0))
        return date(dt.date());
    return date(dt.date()) + QLatin1Char(' ') + dt.time().toString(longTimeFormat);
}

QString integer(qint64 n, bool grouped)
{
    if (!grouped)
        return QString::number(n);
    return locale().toString(n);
}

QString decimal(double d, int decimals, bool grouped)
{
    QString s;
    // A negative decimals count means "as many digits as needed"; a count of zero or more is a
    // fixed number of decimals.
    if (decimals < 0) {
        // Shortest text that reads back as the same value.
        s = QString::number(d, 'g', 15);
        // When 'g' falls back to exponent notation, the value is rewritten with six fixed decimals
        // and trailing zeros (and a bare dot) removed, so no "e" ever reaches the user.
        if (s.contains(QLatin1Char('e'))) {
            s = QString::number(d, 'f', 6);
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
    } else {
        s = QString::number(d, 'f', decimals);
    }
    // The text is split at the C-locale dot so that the integer part can be grouped and the dot
    // replaced by a comma; text without a dot has no fraction.
    QString intPart = s, frac;
    const int dot = int(s.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        intPart = s.left(dot);
        frac = s.mid(dot + 1);
    }
    if (grouped) {
        const bool negative = intPart.startsWith(QLatin1Char('-'));
        QString digits = negative ? intPart.mid(1) : intPart;
        // Dots go in every three digits counted from the right, skipping the sign. For 1234567.25
        // the digits "1234567" become "1234.567" and then "1.234.567", giving "1.234.567,25".
        for (int i = int(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char('.'));
        intPart = negative ? QLatin1Char('-') + digits : digits;
    }
    return frac.isEmpty() ? intPart : intPart + QLatin1Char(',') + frac;
}

QString countFooter(qint64 n)
{
    return QLatin1Char(' ') + integer(n, true);
}

QString sumFooter(double d)
{
    // Rounds to a whole number and shows it grouped with no fraction: 1234567.4 gives "1.234.567".
    return decimal(std::round(d), 0, true);
}

QVariant parseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // The padded form is tried first, then the short form, so "1.2.2024" is accepted as well as
    // "01.02.2024".
    for (const char *f : {"dd.MM.yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    throw InputError(
        QStringLiteral("\"%1\" geçerli bir tarih değil. Tarihi gg.aa.yyyy biçiminde yazınız.")
            .arg(t));
}

QVariant parseTime(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    for (const char *f : {"HH:mm", "H:mm", "HH:mm:ss", "H:mm:ss"}) {
        const QTime v = QTime::fromString(t, QString::fromLatin1(f));
        if (v.isValid())
            return v;
    }
    throw InputError(
        QStringLiteral("\"%1\" geçerli bir saat değil. Saati ss:dd biçiminde yazınız.").arg(t));
}

QVariant parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    qint64 n = t.toLongLong(&ok);
    // A plain number is read first; only if that fails are the locale's "." group separators
    // accepted. "12,5" fails both and is refused.
    if (!ok)
        n = locale().toLongLong(t, &ok); // "1.234"
    if (!ok)
        throw InputError(QStringLiteral("\"%1\" geçerli bir tam sayı değil.").arg(t));
    return qlonglong(n);
}

QVariant parseDecimal(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    // Only the Turkish locale is used, so "," is the decimal separator and "." the group
    // separator; infinities and NaN are refused along with unreadable text.
    double d = locale().toDouble(t, &ok); // "1.234,5" and "12,5"
    if (!ok || !std::isfinite(d))
        throw InputError(
            QStringLiteral(
                "\"%1\" geçerli bir sayı değil. Ondalık ayırıcı olarak virgül kullanınız (12,5).")
                .arg(t));
    return d;
}

QString fold(const QString &text)
{
    QString folded = locale().toLower(text); // "İ" to "i", "I" to "ı"
    folded.replace(QChar(0x0131), QLatin1Char('i'));
    return folded;
}

QString upper(const QString &text)
{
    return locale().toUpper(text);
}

} // namespace ds::formats
