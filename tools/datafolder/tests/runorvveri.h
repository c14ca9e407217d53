#pragma once

// Test helper: runs the orv-veri program (ORV_VERI_PATH) as a user would and
// collects its exit code and output.

#include <QProcess>
#include <QStringList>

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// With an account name, runs it as that account (the caller being root).
inline Run orvVeri(const QStringList &args, const QString &workingDirectory = {},
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                   const QString &account = {})
{
    QProcess p;
    p.setWorkingDirectory(workingDirectory);
    p.setProcessEnvironment(env);
    if (account.isEmpty())
        p.start(QStringLiteral(ORV_VERI_PATH), args);
    else
        p.start(QStringLiteral("setpriv"), QStringList{"--reuid=" + account, "--regid=nogroup",
                                                       "--clear-groups", ORV_VERI_PATH} +
                                               args);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
