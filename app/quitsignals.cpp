/*
 * Routes SIGINT and SIGTERM into the event loop. blockInAllThreads masks them before any thread
 * starts, so every thread inherits the mask. The constructor then reads them from a signalfd that
 * a QSocketNotifier watches.
 */
#include "quitsignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t quitSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

void QuitSignals::blockInAllThreads()
{
    const sigset_t set = quitSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    const sigset_t set = quitSignals();
    m_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info;
        // Drains every pending signal so the notifier does not fire again at once; the
        // non-blocking descriptor ends the loop when nothing is left.
        while (read(m_fd, &info, sizeof info) == ssize_t(sizeof info)) {
        }
        QApplication::closeAllWindows();
    });
}

QuitSignals::~QuitSignals()
{
    if (m_fd >= 0)
        close(m_fd);
}
