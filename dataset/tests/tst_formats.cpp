// The program's regional formats: what is shown and what typed text becomes.

#include "dataset/formats.h"

#include <QTest>

using namespace ds;

class TestFormats : public QObject
{
    Q_OBJECT

private slots:
    void shows_data();
    void shows();
    void parses_data();
    void parses();
    void refusesWithATurkishMessage_data();
    void refusesWithATurkishMessage();
    void foldsTurkishCase_data();
    void foldsTurkishCase();
};

// The actual texts are computed while the rows are added, so each row compares a finished string
// with its expected text.
void TestFormats::shows_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("date") << formats::date(QDate(2010, 12, 31)) << "31.12.2010";
    QTest::newRow("date padded") << formats::date(QDate(2024, 2, 1)) << "01.02.2024";
    QTest::newRow("null date") << formats::date(QDate()) << "";
    // Times are shown without seconds: 08:05:09 becomes "08:05".
    QTest::newRow("time") << formats::time(QTime(8, 5, 9)) << "08:05";
    QTest::newRow("integer plain") << formats::integer(1234567) << "1234567";
    QTest::newRow("integer grouped") << formats::integer(1234567, true) << "1.234.567";
    QTest::newRow("negative grouped") << formats::integer(-1234, true) << "-1.234";
    QTest::newRow("decimal") << formats::decimal(12.5) << "12,5";
    // With decimals at -1 the fraction keeps exactly the digits it needs, and grouping applies
    // only to the integer part.
    QTest::newRow("decimal grouped") << formats::decimal(1234567.25, -1, true) << "1.234.567,25";
    // A whole value has no dot in its 'g' text, so no comma or fraction appears.
    QTest::newRow("decimal whole") << formats::decimal(3.0) << "3";
    // The count footer is a blank followed by the grouped number.
    QTest::newRow("count footer") << formats::countFooter(12345) << " 12.345";
    // The sum is rounded to 1234567 before grouping, so no fraction shows.
    QTest::newRow("sum footer") << formats::sumFooter(1234567.4) << "1.234.567";
    QTest::newRow("small sum footer") << formats::sumFooter(0) << "0";
}

void TestFormats::shows()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestFormats::parses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("date") << "date"
                          << "31.12.2010" << QVariant(QDate(2010, 12, 31));
    QTest::newRow("short date") << "date"
                                << "1.2.2024" << QVariant(QDate(2024, 2, 1));
    // Blank text, even when it is only spaces, gives a null QVariant instead of an error.
    QTest::newRow("empty date") << "date"
                                << "  " << QVariant();
    QTest::newRow("time") << "time"
                          << "08:05" << QVariant(QTime(8, 5));
    // Seconds are accepted on input although times are shown without them; "8:05:09" matches the
    // unpadded form with seconds.
    QTest::newRow("time seconds") << "time"
                                  << "8:05:09" << QVariant(QTime(8, 5, 9));
    QTest::newRow("integer") << "int"
                             << "2015" << QVariant(qlonglong(2015));
    // "1.234" is not a plain number, so the Turkish locale's group separator is what lets it
    // through.
    QTest::newRow("integer grouped") << "int"
                                     << "1.234" << QVariant(qlonglong(1234));
    QTest::newRow("decimal comma") << "dec"
                                   << "12,5" << QVariant(12.5);
    QTest::newRow("decimal grouped") << "dec"
                                     << "1.234,5" << QVariant(1234.5);
    QTest::newRow("empty number") << "dec"
                                  << "" << QVariant();
}

// Sends each kind to its parser; any kind other than date, time and int is parsed as a decimal.
static QVariant parse(const QString &kind, const QString &text)
{
    if (kind == "date")
        return formats::parseDate(text);
    if (kind == "time")
        return formats::parseTime(text);
    if (kind == "int")
        return formats::parseInteger(text);
    return formats::parseDecimal(text);
}

void TestFormats::parses()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    QCOMPARE(parse(kind, text), expected);
}

// Each row gives a fragment the message must contain: the general refusal, a format hint such as
// "gg.aa.yyyy", or the word "virgül" that tells the user to use a comma.
void TestFormats::refusesWithATurkishMessage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such day") << "date"
                                 << "31.02.2020"
                                 << "geçerli bir tarih değil";
    QTest::newRow("month first") << "date"
                                 << "12/31/2010"
                                 << "gg.aa.yyyy";
    QTest::newRow("hour 25") << "time"
                             << "25:00"
                             << "geçerli bir saat değil";
    QTest::newRow("letters") << "int"
                             << "12a"
                             << "geçerli bir tam sayı değil";
    // A comma fraction is neither a plain integer nor a grouped Turkish one, so it is refused as a
    // whole number.
    QTest::newRow("fraction in whole") << "int"
                                       << "12,5"
                                       << "tam sayı";
    // A dot is a group separator under the Turkish locale, so "12.5" is refused as a decimal.
    QTest::newRow("point decimal") << "dec"
                                   << "12.5"
                                   << "virgül";
}

void TestFormats::refusesWithATurkishMessage()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Reaching QFAIL means the parser returned instead of throwing; an exception of any type other
    // than InputError is not caught here.
    try {
        parse(kind, text);
        QFAIL("the text must be refused");
    } catch (const InputError &e) {
        // QVERIFY2 prints the actual message when the fragment is missing.
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        // The message must also name the text; the sample texts have no blanks, so trimming leaves
        // them as typed.
        QVERIFY(e.message().contains(text));
    }
}

void TestFormats::foldsTurkishCase_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::newRow("dotted capital") << "İSTANBUL"
                                    << "istanbul" << true;
    QTest::newRow("dotless capital") << "IŞIK"
                                     << "ışık" << true;
    // IŞIK lowers to "ışık" and then "işik", which is exactly what "işik" folds to.
    QTest::newRow("the four i's match") << "IŞIK"
                                        << "işik" << true;
    QTest::newRow("istanbul") << "İstanbul" << "istanbul" << true;
    QTest::newRow("ISTANBUL, US layout") << "İstanbul" << "ISTANBUL" << true;
    QTest::newRow("İstanbul") << "İSTANBUL" << "İstanbul" << true;
    QTest::newRow("ıstanbul") << "İstanbul" << "ıstanbul" << true;
    QTest::newRow("ısparta") << "ISPARTA" << "ısparta" << true;
    QTest::newRow("ISPARTA") << "Isparta" << "ISPARTA" << true;
    QTest::newRow("isparta") << "ISPARTA" << "isparta" << true;
    // Only the i's are merged, so s and ş, like u and ü, remain different letters.
    QTest::newRow("s is not ş") << "Şükrü" << "sukru" << false;
    QTest::newRow("u is not ü") << "ŞÜKRÜ" << "şukru" << false;
    QTest::newRow("mixed") << "Şükrü ÇELİK"
                           << "çelik" << true;
    // "AĞRI" lowers under the Turkish rules to "ağrı", and both sides then fold to "ağri".
    QTest::newRow("typed in capitals") << "ağrı"
                                       << "AĞRI" << true;
}

void TestFormats::foldsTurkishCase()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, found);
    // Both sides are folded before the substring test, the same way a search compares stored and
    // typed text.
    QCOMPARE(formats::fold(stored).contains(formats::fold(typed)), found);
}

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
