/*
 * A QDialog base with a fixed size and stay-on-top flags, which claims the Escape key
 * application-wide while it is shown. showEvent installs the window as an event filter on the
 * application and hideEvent removes it. m_watching keeps this to a single installation, and the
 * destructor removes the filter if it is still in place. The filter takes Escape only for widgets
 * inside this window and hands it to the overridable escapePressed.
 */
#include "widgets/modalwindow.h"

#include <QApplication>
#include <QKeyEvent>

ModalWindow::ModalWindow(QWidget *parent, QSize size, CaptionButtons buttons)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint |
                          (buttons == CaptionButtons::CloseOnly ? Qt::WindowCloseButtonHint
                                                                : Qt::WindowFlags()))
{
    setModal(true);
    setFixedSize(size);
    setSizeGripEnabled(false);
}

ModalWindow::~ModalWindow()
{
    if (m_watching)
        qApp->removeEventFilter(this);
}

int ModalWindow::run()
{
    // Centres the window on its parent's top-level frame; without a parent, the position is left
    // to Qt.
    if (QWidget *over = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect outer = over->frameGeometry();
        move(outer.center() - rect().center());
    }
    return exec();
}

void ModalWindow::escapePressed()
{
    reject();
}

bool ModalWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // Only a plain Escape counts. ShortcutOverride is also accepted so that no shortcut takes
        // the key, but only KeyPress calls escapePressed, so it runs once per press.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && widget &&
            widget->window() == this) {
            if (event->type() == QEvent::KeyPress)
                escapePressed();
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ModalWindow::showEvent(QShowEvent *event)
{
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
    QDialog::showEvent(event);
}

void ModalWindow::hideEvent(QHideEvent *event)
{
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
    QDialog::hideEvent(event);
}
