#pragma once

// The calendar that a date editor opens on demand (its button, F4 or
// Alt+Down): a month sheet in a popup under the editor, or above it where the
// screen ends. Picking a day (click or Enter) hands the day over and closes
// the popup; Escape or a click elsewhere closes it without a pick.

#include <QDate>
#include <QFrame>
#include <QIcon>
#include <functional>

class QCalendarWidget;

class CalendarPopup : public QFrame
{
public:
    // The popup belongs to the editor (so focus moving into it stays within
    // the editor); picked is called with the day chosen.
    CalendarPopup(QWidget *editor, std::function<void(QDate)> picked);

    // Shows the sheet at the given day (today when it is not valid).
    void openAt(QDate shown);
    QCalendarWidget *calendar() const { return m_calendar; }

    // The small calendar sheet on the editors' button.
    static QIcon icon(const QPalette &palette);

private:
    void pick(QDate date);

    QWidget *m_editor;
    QCalendarWidget *m_calendar;
    std::function<void(QDate)> m_picked;
};
