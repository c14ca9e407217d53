/*
 * Shows a month sheet in a popup frame next to a date editor and hands the day picked to a
 * callback. The frame is a Qt::Popup child of the editor. openAt selects the day, sizes the frame,
 * places it below the editor or above it near the screen's bottom, and gives the sheet focus. pick
 * hides the frame before it calls back. icon paints the small sheet drawn on the editors' button.
 */
#include "widgets/calendarpopup.h"

#include "dataset/formats.h"

#include <QCalendarWidget>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

CalendarPopup::CalendarPopup(QWidget *editor, std::function<void(QDate)> picked)
    : QFrame(editor, Qt::Popup), m_editor(editor), m_picked(std::move(picked))
{
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(this);
    // Month and day names follow the program's shared locale, and weeks start on Monday whatever
    // that locale says.
    m_calendar->setLocale(ds::formats::locale());
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setGridVisible(true);
    layout->addWidget(m_calendar);
    // A click and an activation (Enter or a double click on a day) both end in pick, so either way
    // closes the popup with that day.
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate d) { pick(d); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate d) { pick(d); });
}

void CalendarPopup::openAt(QDate shown)
{
    // An empty or invalid editor value opens the sheet on today rather than on an invalid date.
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    // The size must be settled first, because the placement below measures height() and width().
    adjustSize();
    QPoint at = m_editor->mapToGlobal(QPoint(0, m_editor->height()));
    if (const QScreen *s = m_editor->screen()) {
        const QRect area = s->availableGeometry();
        // When the frame would pass the bottom of the screen's usable area, it is put above the
        // editor's top edge instead.
        if (at.y() + height() > area.bottom())
            at.setY(m_editor->mapToGlobal(QPoint(0, 0)).y() - height());
        // The right edge is kept on screen. The max() keeps the upper bound from falling below the
        // lower one when the frame is wider than the area, so it then sits at the area's left
        // edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(at);
    show();
    m_calendar->setFocus();
}

void CalendarPopup::pick(QDate date)
{
    // Hiding comes before the callback, so the callback can move focus or reopen the popup without
    // this hide undoing it.
    hide();
    if (date.isValid() && m_picked)
        m_picked(date);
}

// Drawn on a transparent 16×16 pixmap in the palette's text and base colours, with a blue band
// across the top, two hanger marks above it and three rows of day dashes.
QIcon CalendarPopup::icon(const QPalette &palette)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor ink = palette.color(QPalette::Active, QPalette::Text);
    p.setPen(ink);
    p.setBrush(palette.color(QPalette::Active, QPalette::Base));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(0x3c, 0x6e, 0xb4));
    p.fillRect(4, 1, 1, 3, ink);
    p.fillRect(11, 1, 1, 3, ink);
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3)
            p.fillRect(x, y, 2, 1, ink);
    return QIcon(pm);
}
