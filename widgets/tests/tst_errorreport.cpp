// The error report: whatever a command throws reaches the user once, in the
// standard error box with the program's title, and the program carries on.

#include "widgets/errorreport.h"
#include "widgets/testing/scripteddialogs.h"

#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <stdexcept>

using Icon = Dialogs::Icon;
using Kind = ScriptedDialogs::Kind;

namespace {

// Expected caption of every error box; the reports carry the program's title, not a caption of
// their own.
const QString Title = QString::fromUtf8("ORV Personel Araç Takip 5.0.1");

// Stands for the program's own error types: Turkish text in what() as UTF-8.
class KayitHatasi : public std::runtime_error
{
public:
    // toStdString produces UTF-8, so the report must decode what() as UTF-8 to match the Turkish
    // text expected in row 0.
    explicit KayitHatasi(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// Its what() is empty, so the report falls back to the general message (row 2).
class EmptyError : public std::exception
{
public:
    const char *what() const noexcept override { return ""; }
};

// Derives from nothing, so there is no what() to read (row 3).
struct NotAnException
{
};

// Kinds 0 to 4 match the data rows; any other value throws an int.
[[noreturn]] void throwKind(int kind)
{
    switch (kind) {
    case 0:
        throw KayitHatasi(QString::fromUtf8("Şirket kodu boş olamaz: İĞÜŞÖÇ ığüşöç"));
    case 1:
        throw std::runtime_error("unique key violation");
    case 2:
        throw EmptyError();
    case 3:
        throw NotAnException();
    default:
        throw 42;
    }
}

} // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT

private slots:
    void guardedReportsWhatWasThrown_data();
    void guardedReportsWhatWasThrown();
    void guardedRunsCleanCommandSilently();

    void exceptionFromButtonClickIsShownOnceAndProgramGoesOn();
    void exceptionFromTimerIsShown();
    void errorWhileErrorBoxIsOpenGoesToLog();
    void errorFromOtherThreadIsShownFromGuiThread();
};

void TestErrorReport::guardedReportsWhatWasThrown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    // The general text expected whenever there is no usable message: an empty what(), an object
    // that is not a std::exception, or an int.
    const QString unexpected = QString::fromUtf8("Beklenmeyen bir hata oluştu.");
    QTest::newRow("our error, Turkish text")
        << 0 << QString::fromUtf8("Şirket kodu boş olamaz: İĞÜŞÖÇ ığüşöç");
    QTest::newRow("standard error") << 1 << QStringLiteral("unique key violation");
    QTest::newRow("error without text") << 2 << unexpected;
    QTest::newRow("not a std::exception") << 3 << unexpected;
    QTest::newRow("int") << 4 << unexpected;
}

void TestErrorReport::guardedReportsWhatWasThrown()
{
    QFETCH(int, kind);
    QFETCH(QString, text);

    ScriptedDialogs dialogs;
    QWidget window;
    bool after = false;
    // guarded catches whatever the command throws and returns false; the throw skips the rest of
    // the lambda, so after stays false.
    QVERIFY(!guarded(&window, [&] {
        throwKind(kind);
        after = true;
    }));
    QVERIFY(!after);
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].kind, Kind::Message);
    QCOMPARE(dialogs.calls[0].text, text);
    QCOMPARE(dialogs.calls[0].caption, Title);
    QCOMPARE(dialogs.calls[0].icon, Icon::Error);
    // The box is parented to the window that was passed to guarded.
    QCOMPARE(dialogs.calls[0].parent, &window);
}

void TestErrorReport::guardedRunsCleanCommandSilently()
{
    ScriptedDialogs dialogs;
    int runs = 0;
    // A command that throws nothing runs exactly once; guarded returns true and shows no box.
    QVERIFY(guarded([&] { ++runs; }));
    QCOMPARE(runs, 1);
    QVERIFY(dialogs.calls.isEmpty());
}

void TestErrorReport::exceptionFromButtonClickIsShownOnceAndProgramGoesOn()
{
    ScriptedDialogs dialogs;
    QPushButton button(QStringLiteral("Kaydet"));
    int clicks = 0;
    // No guarded() here: the throw leaves a slot during event delivery, and this test runs under
    // the Application that main builds instead of QTEST_MAIN.
    connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        // The click count goes into the text, so the second report ("… 2") can be told apart from
        // the first ("… 1").
        throw KayitHatasi(QString::fromUtf8("Kayıt bulunamadı: Şoför %1").arg(clicks));
    });
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].text, QString::fromUtf8("Kayıt bulunamadı: Şoför 1"));
    QCOMPARE(dialogs.calls[0].caption, Title);
    QCOMPARE(dialogs.calls[0].icon, Icon::Error);
    // The throw must not leave the button stuck in its pressed state.
    QVERIFY(!button.isDown());

    // The button still works, and the next error is shown again.
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicks, 2);
    QCOMPARE(dialogs.calls.size(), 2);
    QCOMPARE(dialogs.calls[1].text, QString::fromUtf8("Kayıt bulunamadı: Şoför 2"));
}

void TestErrorReport::exceptionFromTimerIsShown()
{
    ScriptedDialogs dialogs;
    QTimer::singleShot(0, [] { throwKind(3); });
    // QTRY_COMPARE spins the event loop until the zero-delay timer has fired and its error has
    // been reported.
    QTRY_COMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].text, QString::fromUtf8("Beklenmeyen bir hata oluştu."));
    QCOMPARE(dialogs.calls[0].caption, Title);
}

void TestErrorReport::errorWhileErrorBoxIsOpenGoesToLog()
{
    // A box that, while open, lets another error through (as a timer would
    // while the real box waits for OK).
    struct Nesting : ScriptedDialogs
    {
        // Records the box, and on the first call only reports a second error while that box still
        // counts as open.
        void message(QWidget *parent, const QString &text, const QString &caption,
                     Icon icon) override
        {
            ScriptedDialogs::message(parent, text, caption, icon);
            // Limited to the first call, so the later report of the third error does not trigger a
            // nested report again.
            if (calls.size() == 1)
                reportError(QStringLiteral("ikinci hata"));
        }
    } dialogs;

    // The nested error must appear as a critical log message instead of a second box; QTest fails
    // the test if that message never arrives.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("ikinci hata")));
    reportError(QStringLiteral("birinci hata"));
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].text, QStringLiteral("birinci hata"));

    // Once the box is closed, errors are shown again.
    reportError(QStringLiteral("üçüncü hata"));
    QCOMPARE(dialogs.calls.size(), 2);
}

void TestErrorReport::errorFromOtherThreadIsShownFromGuiThread()
{
    struct ThreadChecking : ScriptedDialogs
    {
        bool inGuiThread = true;
        void message(QWidget *parent, const QString &text, const QString &caption,
                     Icon icon) override
        {
            // && keeps the flag false once any call has run off the GUI thread.
            inGuiThread = inGuiThread && QThread::currentThread() == qApp->thread();
            ScriptedDialogs::message(parent, text, caption, icon);
        }
    } dialogs;

    std::unique_ptr<QThread> worker(
        QThread::create([] { reportError(QStringLiteral("arka plan hatası")); }));
    worker->start();
    // The GUI thread is blocked in wait() here, so the report can reach message() only once
    // QTRY_COMPARE runs the event loop.
    QVERIFY(worker->wait(5000));
    QTRY_COMPARE(dialogs.calls.size(), 1);
    QVERIFY(dialogs.inGuiThread);
    QCOMPARE(dialogs.calls[0].text, QStringLiteral("arka plan hatası"));
}

int main(int argc, char **argv)
{
    // Application rather than QTEST_MAIN's plain application, so the exceptions thrown from slots
    // meet the program's own handling.
    Application app(argc, argv);
    TestErrorReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorreport.moc"
