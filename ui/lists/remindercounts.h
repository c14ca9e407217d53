#pragma once

// The counts behind the main window's status line: how many rows the
// reminder pages of "Raporlar-2" (expired before today) and "Raporlar-1"
// (falling due within 15 or 30 days) would list now. The counts take the
// tables and conditions of the pages' own statements (reportpages.cpp) and
// count them all in one statement that reads each table once.

#include "ui/lists/reportpage.h"

namespace fb {
class Connection;
class Transaction;
} // namespace fb

namespace reports {

struct ReminderCounts
{
    int expiredVehicles = 0;  // the vehicle dates of "Raporlar-2"
    int expiredDocuments = 0; // licences, digital licences, psychotechnical, SRC
    int expiredTrainings = 0;
    int dueSoon = 0; // every page of "Raporlar-1"

    bool operator==(const ReminderCounts &) const = default;
};

// One statement: a row per table the pages read, with the four counts;
// parameters bound for today (reports::today()).
Query reminderCountQuery();

// Runs it on the transaction. Database errors are thrown.
ReminderCounts countReminders(fb::Connection &connection, fb::Transaction &transaction);

// "Süresi geçen: 3 araç, 2 personel belgesi, 1 eğitim · 15/30 gün içinde: 7";
// a subject without expired rows is left out, and with none at all the first
// part reads "Süresi geçen yok".
QString reminderLine(const ReminderCounts &counts);

} // namespace reports
