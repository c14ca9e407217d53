#pragma once

// The habits every modal window of the program shares: a fixed size and a
// fixed single border, no caption-bar buttons (or only the close box), on top
// of the program's other windows, centred over the main window when shown,
// and the Escape key seen before any control sees it. A window is made when
// it is opened, shown modally by run() and destroyed when it closes: the
// usual way is a static open() that makes the window on the stack and runs it.

#include <QDialog>

class ModalWindow : public QDialog
{
    Q_OBJECT
public:
    enum class CaptionButtons { None, CloseOnly };

    ModalWindow(QWidget *parent, QSize size, CaptionButtons buttons = CaptionButtons::None);
    ~ModalWindow() override;

    // Centres the window over its parent's window and shows it modally;
    // returns when it closes, with QDialog's result.
    int run();

protected:
    // Escape pressed in any control of the window. Closes the window without
    // anything else (reject()); a window that must do more overrides it.
    virtual void escapePressed();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_watching = false;
};
