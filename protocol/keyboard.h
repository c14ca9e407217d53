#pragma once

// Keyboard habits of the main window: Caps Lock on for the whole run, and
// Enter moving to the next control as Tab does.

#include <QObject>

class QWidget;

namespace keyboard {

// Switches Caps Lock on where the window system allows it (X11) and returns
// whether it did. Where it cannot, install CapitalLetters so that typing still
// gives capitals.
bool switchCapsLockOn();
bool isCapsLockOn();

// Turns the letters typed into text fields into Turkish capitals ("i" → "İ").
class CapitalLetters : public QObject
{
public:
    explicit CapitalLetters(QObject *parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Enter (and the keypad's Enter) acts as Tab inside the given window.
class EnterAsTab : public QObject
{
public:
    explicit EnterAsTab(QWidget *window);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};

} // namespace keyboard
