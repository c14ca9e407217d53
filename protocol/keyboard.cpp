/*
 * Two event filters for key presses. CapitalLetters swallows a small-letter key press aimed at an
 * editor it applies to and sends the watched object a copy carrying the text from
 * ds::formats::upper. EnterAsTab swallows Return or Enter inside its window and sends a Tab press
 * instead. Both return true after sending, so the original event never reaches its target.
 */
#include "keyboard.h"

#include "dataset/formats.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace keyboard {

bool CapitalLetters::appliesTo(const QWidget *widget)
{
    if (!widget)
        return false;
    // The walk covers the widget and every ancestor, so keepCase set on a container, or any
    // enclosing file dialog, turns capitals off for everything inside it.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property("keepCase").toBool() || qobject_cast<const QFileDialog *>(w))
            return false;
    }
    // Only the Normal echo mode qualifies, which leaves out password and no-echo boxes.
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly() && line->echoMode() == QLineEdit::Normal;
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    return false;
}

bool CapitalLetters::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Only the first character of the text is tested. Control, Alt and Shift each leave the key as
    // typed.
    if (text.isEmpty() || !text.at(0).isLower() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
        return false;
    // Text editors get their key events through their viewport's parent.
    auto *widget = static_cast<QWidget *>(watched);
    if (!appliesTo(widget))
        return false;
    const QString upper = ds::formats::upper(text);
    // The copy keeps the key code, modifiers, auto-repeat and count; only the text changes.
    QKeyEvent capital(QEvent::KeyPress, key->key(), key->modifiers(), upper, key->isAutoRepeat(),
                      ushort(key->count()));
    QCoreApplication::sendEvent(watched, &capital);
    return true;
}

EnterAsTab::EnterAsTab(QWidget *window) : QObject(window), m_window(window) {}

bool EnterAsTab::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Key presses for widgets in other windows pass through untouched.
    if (!w || w->window() != m_window)
        return false;
    // Turn the key into Tab before the focused control sees it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, key->modifiers() & ~Qt::KeypadModifier);
    // The keypad modifier was cleared above, so the keypad's Enter gives a plain Tab.
    QCoreApplication::sendEvent(watched, &tab);
    return true;
}

} // namespace keyboard
