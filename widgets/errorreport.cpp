/*
 * Shows errors in the standard error box through Dialogs, one box at a time and only from the GUI
 * thread. reportError moves calls made on other threads onto the application's event queue, and it
 * logs instead of showing while a box is already open. Application::notify turns exceptions that
 * escape event delivery into such reports.
 */
#include "widgets/errorreport.h"

#include "widgets/dialogs.h"

#include <QThread>

namespace {

int openReports = 0; // error boxes open right now (GUI thread only)

bool inGuiThread()
{
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

QString errorText(const std::exception &e)
{
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? QString::fromUtf8(UnexpectedErrorText) : text;
}

void reportError(const QString &text, QWidget *parent)
{
    if (!inGuiThread()) {
        if (QCoreApplication::instance()) {
            // The queued call drops parent, so when it runs on the GUI thread the box gets the
            // default parent.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [text] { reportError(text); }, Qt::QueuedConnection);
        } else {
            qCritical("%s", qUtf8Printable(text));
        }
        return;
    }
    if (openReports > 0) {
        qCritical("Hata (bir hata kutusu zaten açıkken): %s", qUtf8Printable(text));
        return;
    }
    ++openReports;
    // The guard decrements openReports even if message throws, so a failed box does not block
    // later reports.
    struct Close
    {
        ~Close() { --openReports; }
    } close;
    Dialogs::instance().message(parent ? parent : defaultDialogParent(), text, applicationTitle(),
                                Dialogs::Icon::Error);
}

void reportError(const std::exception &e, QWidget *parent)
{
    reportError(errorText(e), parent);
}

void reportCurrentException(QWidget *parent)
{
    try {
        // Rethrowing the exception being handled lets its type be tested; outside a catch block
        // this calls std::terminate.
        throw;
    } catch (const std::exception &e) {
        reportError(e, parent);
    } catch (...) {
        reportError(QString::fromUtf8(UnexpectedErrorText), parent);
    }
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("orv-personel"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        try {
            reportCurrentException();
        } catch (...) {
            // Showing the error failed too (out of memory, say): there is no
            // way left to tell the user, so at least leave it in the log.
            qCritical("Hata gösterilemedi.");
        }
        return false;
    }
}
