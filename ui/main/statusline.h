#pragma once

// The main window's bottom line: what falls due, at a glance. It counts the
// rows of the reminder pages ("Süresi geçen: 3 araç, 2 personel belgesi,
// 1 eğitim · 15/30 gün içinde: 7"); a click on the expired part shows
// "Raporlar-2", on the rest "Raporlar-1". A count that fails leaves the line
// empty and says nothing else: the line must never stand in the program's way.

#include <QLabel>

class DataGrid;

namespace fb {
class Connection;
class Transaction;
} // namespace fb

class ReminderStatusLine : public QLabel
{
    Q_OBJECT
public:
    explicit ReminderStatusLine(QWidget *parent = nullptr);

    // Counts now, on the company's connection and transaction.
    void refresh(fb::Connection &connection, fb::Transaction &transaction);
    // Counts once the events under way are done; several calls count once.
    void refreshSoon(fb::Connection &connection, fb::Transaction &transaction);

signals:
    void expiredClicked(); // show "Raporlar-2"
    void dueClicked();     // show "Raporlar-1"

private:
    bool m_pending = false;
};

// The title line of a list's print-out: the grid's own title if it has one,
// else the captions of the tabs that hold the grid, outermost first
// ("Raporlar-1 - Sigortası 15 gün içinde bitecek araçlar"), after the caption
// of a window other than the main window; then the company's title.
QString listTitle(const DataGrid &grid, const QString &company);
