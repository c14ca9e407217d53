#pragma once

// The program's regional formats: dates "dd.MM.yyyy", times "HH:mm",
// "." for thousands and "," for decimals. Every text the program shows or
// reads for a date, time or number goes through here.

#include "core/error.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>

namespace ds {

// Text typed into a date, time or number field that does not convert.
class InputError : public orv::Error
{
public:
    using orv::Error::Error;
};

namespace formats {

inline const QString dateFormat = QStringLiteral("dd.MM.yyyy");
inline const QString timeFormat = QStringLiteral("HH:mm");
inline const QString longTimeFormat = QStringLiteral("HH:mm:ss");

const QLocale &locale(); // Turkish, Turkey

QString date(const QDate &d);
QString time(const QTime &t);
QString dateTime(const QDateTime &dt);
// Whole numbers without grouping unless asked; decimals with "," and as few
// digits as the value needs.
QString integer(qint64 n, bool grouped = false);
QString decimal(double d, int decimals = -1, bool grouped = false);
// Footer formats: " ,0" is a blank and the grouped count, ",0" the grouped sum.
QString countFooter(qint64 n);
QString sumFooter(double d);

// Parsing; empty (or blank) text gives a null QVariant. Anything else that
// does not convert throws InputError with a Turkish message naming the text.
QVariant parseDate(const QString &text);
QVariant parseTime(const QString &text);
QVariant parseInteger(const QString &text);
QVariant parseDecimal(const QString &text);

// Case folding for searches: Turkish-aware ("Ş" and "ş", "Ç" and "ç" fold
// alike), and the four i's (i, ı, I, İ) all fold to "i", so that what a user
// types finds the same rows whatever the keyboard layout ("istanbul",
// "ISTANBUL" and "ıstanbul" all find "İstanbul").
QString fold(const QString &text);
// Turkish-aware capitals: "i" becomes "İ".
QString upper(const QString &text);

} // namespace formats
} // namespace ds
