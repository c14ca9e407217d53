#include "keyboard.h"

#include "dataset/formats.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace keyboard {

bool CapitalLetters::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isLower() || (key->modifiers() & Qt::ControlModifier))
        return false;
    const QString upper = ds::formats::upper(text);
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
    if (!w || w->window() != m_window)
        return false;
    // Turn the key into Tab before the focused control sees it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, key->modifiers() & ~Qt::KeypadModifier);
    QCoreApplication::sendEvent(watched, &tab);
    return true;
}

} // namespace keyboard

// X11's headers define names such as KeyPress and None: they come last.
#include <X11/XKBlib.h>

namespace keyboard {

namespace {

// The X display of the running application, or null off X11.
Display *x11Display()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

bool isCapsLockOn()
{
    Display *d = x11Display();
    if (!d)
        return false;
    XkbStateRec state;
    if (XkbGetState(d, XkbUseCoreKbd, &state) != Success)
        return false;
    return (state.locked_mods & LockMask) != 0;
}

bool switchCapsLockOn()
{
    Display *d = x11Display();
    if (!d)
        return false;
    if (isCapsLockOn())
        return true;
    XkbLockModifiers(d, XkbUseCoreKbd, LockMask, LockMask);
    XFlush(d);
    return isCapsLockOn();
}

} // namespace keyboard
