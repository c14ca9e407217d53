#pragma once

// Ctrl+C and SIGTERM (a logout, a shutdown, kill) end the program the ordinary
// way: its windows close, what is typed is posted, and the connections close
// and commit. The Firebird client would otherwise shut its connections down
// from its own signal handler and lose what was posted but not committed.

#include <QObject>

class QSocketNotifier;

class QuitSignals : public QObject
{
    Q_OBJECT
public:
    // Blocks SIGINT and SIGTERM in the calling thread, and so in every thread
    // it starts later. Call it first thing in main(), before any thread exists.
    static void blockInAllThreads();

    // Reads the blocked signals and closes every window when one arrives.
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

private:
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
