// A quit request by signal closes the program's windows the ordinary way.

#include "app/quitsignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QWidget>
#include <csignal>

namespace {

class Window : public QWidget
{
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        ++closes;
        e->accept();
    }
};

} // namespace

class TestQuitSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalClosesWindows_data();
    void signalClosesWindows();
};

void TestQuitSignals::signalClosesWindows_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestQuitSignals::signalClosesWindows()
{
    QFETCH(int, signal);
    QuitSignals quit;
    Window w;
    w.show();
    raise(signal); // blocked: it waits for the event loop instead of ending the process
    QTRY_COMPARE(w.closes, 1);
    QVERIFY(!w.isVisible());
}

int main(int argc, char **argv)
{
    QuitSignals::blockInAllThreads();
    QApplication app(argc, argv);
    TestQuitSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitsignals.moc"
