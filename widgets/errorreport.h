#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

// The program's one way of reporting errors: an error that escapes a command
// stops that command and its own text is shown in the standard error box
// (caption: the application title, error icon, OK) through Dialogs.
//
// Our error types carry Turkish text (and the database engine's own text) in
// what() as UTF-8; that text is shown as it is. Anything that is not a
// std::exception is shown as UnexpectedErrorText.
//
// While an error box is open, events keep being delivered; an error raised
// then (by a timer, say) is written to the log instead of opening a second box
// on top of the first, so a fault that repeats cannot pile up boxes without
// end. An error reported from another thread is shown from the GUI thread.

inline constexpr char UnexpectedErrorText[] = "Beklenmeyen bir hata oluştu.";

// what() read as UTF-8; UnexpectedErrorText if it is empty.
QString errorText(const std::exception &e);

void reportError(const QString &text, QWidget *parent = nullptr);
void reportError(const std::exception &e, QWidget *parent = nullptr);
// Reports the exception being handled; call only inside a catch block.
void reportCurrentException(QWidget *parent = nullptr);

// Runs f; if it throws, reports the error and returns false.
template <class F> bool guarded(QWidget *parent, F &&f)
{
    try {
        std::invoke(std::forward<F>(f));
        return true;
    } catch (...) {
        reportCurrentException(parent);
        return false;
    }
}

template <class F> bool guarded(F &&f)
{
    return guarded(nullptr, std::forward<F>(f));
}

// The program's QApplication: an
// exception escaping any event handler (a button's click, a timer, a key) is
// reported instead of ending the program; the event counts as not handled and
// the program goes on.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
