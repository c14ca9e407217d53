#pragma once

// Keyboard habits of the main window: letters typed into the program's data
// editors come out as Turkish capitals, and Enter moves to the next control as
// Tab does.
//
// The capitals are the program's own: the desktop's Caps Lock is never
// touched, so other applications keep the keyboard as the user left it.

#include <QObject>

class QWidget;

namespace keyboard {

// Turns the small letters typed into the program's editors into Turkish
// capitals ("i" becomes "İ", whatever the keyboard layout). Shift keeps the
// letter as the layout gives it. Left alone: file dialogs (file names are
// case-sensitive), password boxes, read-only editors and any widget whose
// property "keepCase" is true.
class CapitalLetters : public QObject
{
public:
    explicit CapitalLetters(QObject *parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Whether typing into this widget gives capitals.
    static bool appliesTo(const QWidget *widget);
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
