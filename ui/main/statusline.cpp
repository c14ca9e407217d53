/*
 * Provides the clickable reminder line and the print-title builder. refresh counts reminders,
 * splits the text at " · " into two links, "r2" and "r1", and linkActivated turns "r2" into
 * expiredClicked and any other link into dueClicked. refreshSoon merges several requests into one
 * zero-delay timer through m_pending. listTitle climbs the grid's parent widgets, collecting tab
 * captions.
 */
#include "ui/main/statusline.h"

#include "ui/lists/remindercounts.h"
#include "widgets/datagrid.h"

#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

ReminderStatusLine::ReminderStatusLine(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("lblHatirlatma"));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setContentsMargins(6, 0, 6, 0);
    connect(this, &QLabel::linkActivated, this, [this](const QString &link) {
        if (link == QLatin1String("r2"))
            emit expiredClicked();
        else
            emit dueClicked();
    });
}

void ReminderStatusLine::refresh(fb::Connection &connection, fb::Transaction &transaction)
{
    // Clearing the flag here lets a direct refresh cancel an already queued one, because the
    // timer's call checks m_pending and does nothing.
    m_pending = false;
    QString line;
    try {
        const reports::ReminderCounts c = reports::countReminders(connection, transaction);
        const QString text = reports::reminderLine(c);
        // mid(dot + 3) skips the three-character separator.
        const qsizetype dot = text.indexOf(QStringLiteral(" · "));
        // The expired part is drawn red when any of the three expired counts is above zero.
        const bool expired = c.expiredVehicles + c.expiredDocuments + c.expiredTrainings > 0;
        const QString style = expired ? QStringLiteral("color:#b00000; text-decoration:none")
                                      : QStringLiteral("color:#303030; text-decoration:none");
        line = QStringLiteral("<a href=\"r2\" style=\"%1\">%2</a> · "
                              "<a href=\"r1\" style=\"color:#303030; text-decoration:none\">%3</a>")
                   .arg(style, text.left(dot).toHtmlEscaped(), text.mid(dot + 3).toHtmlEscaped());
    } catch (...) {
        // Empty: the line says nothing rather than stand in the way.
    }
    setText(line);
}

void ReminderStatusLine::refreshSoon(fb::Connection &connection, fb::Transaction &transaction)
{
    if (m_pending)
        return;
    m_pending = true;
    // The connection and transaction are held by reference, so they must outlive the queued call.
    // Using this as the context drops the call if the label is destroyed first.
    QTimer::singleShot(0, this, [this, &connection, &transaction] {
        if (m_pending)
            refresh(connection, transaction);
    });
}

QString listTitle(const DataGrid &grid, const QString &company)
{
    QStringList parts;
    const QString own = grid.ownTitle();
    if (!own.isEmpty())
        parts << own.simplified();
    // The walk runs only when the grid has no title of its own. It stops at the first window,
    // whose title is added unless it is a QMainWindow. For example, a grid on "Raporlar-1" in the
    // main window gives "Raporlar-1 - company".
    for (const QWidget *w = &grid; w && own.isEmpty(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (auto *stack = qobject_cast<const QStackedWidget *>(parent))
            if (auto *tabs = qobject_cast<const QTabWidget *>(stack->parentWidget())) {
                const int i = tabs->indexOf(const_cast<QWidget *>(w));
                // Removes the '&' shortcut markers from the caption.
                if (i >= 0)
                    parts.prepend(tabs->tabText(i).remove(QLatin1Char('&')).simplified());
            }
        if (w->isWindow()) {
            if (!qobject_cast<const QMainWindow *>(w) && !w->windowTitle().isEmpty())
                parts.prepend(w->windowTitle().simplified());
            break;
        }
    }
    if (!company.isEmpty())
        parts.append(company.simplified());
    return parts.join(QStringLiteral(" - "));
}
