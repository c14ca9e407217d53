// The standard boxes: the shortcuts every window uses give the right caption
// and icon, the scripted stand-in behaves as tests rely on, and the real boxes
// and file dialogs show exactly what they are asked to.

#include "widgets/dialogs.h"
#include "widgets/qttexts.h"
#include "widgets/testing/scripteddialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

using Icon = Dialogs::Icon;
using Answer = Dialogs::Answer;
using Kind = ScriptedDialogs::Kind;

// Registers these enums with the meta-type system so the data-driven tests can hold them in
// addColumn columns and read them back with QFETCH.
Q_DECLARE_METATYPE(Dialogs::Icon)
Q_DECLARE_METATYPE(Dialogs::Answer)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// Expected caption of every box that is not given one of its own; the shortcut rows and the
// real-message test both compare against it.
const QString Title = QString::fromUtf8("ORV Personel Araç Takip 5.0.1");

// Runs f on the next modal window once it is open (the real boxes block in
// exec()); gives up after a few seconds so a test fails instead of hanging.
void whenModal(std::function<void(QWidget *)> f)
{
    // Heap-allocated because whenModal returns at once, while the timer must outlive it and keep
    // firing inside the dialog's blocking exec().
    auto *timer = new QTimer;
    // Shared tick counter, so every copy of the lambda counts the same ticks; 500 ticks at 10 ms
    // is about five seconds before giving up.
    auto deadline = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, f] {
        // Polled from the timer because the dialog under test blocks the test in exec(); these
        // ticks are delivered by the dialog's own event loop.
        QWidget *modal = QApplication::activeModalWidget();
        // Stops on the first tick that finds a modal window, or on tick 501 without one; in that
        // case f never runs and the caller's QVERIFY(seen) fails.
        if (modal || ++*deadline > 500) {
            timer->stop();
            // deleteLater rather than delete, because this code is running inside the timer's own
            // timeout signal.
            timer->deleteLater();
            if (modal)
                f(modal);
        }
    });
    // Started before the caller makes its blocking call, so the first tick comes only after the
    // dialog's event loop is running.
    timer->start(10);
}

} // namespace

// Two groups of tests: the shortcut and askYesNo tests run against a ScriptedDialogs that records
// calls, while the real* tests drive the real Qt boxes through whenModal.
class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shortcuts_data();
    void shortcuts();
    void askYesNo_data();
    void askYesNo();
    void scriptedInstallsAndRestores();

    void realMessage_data();
    void realMessage();
    void realQuestion_data();
    void realQuestion();
    void realSaveFileNameAddsSuffix_data();
    void realSaveFileNameAddsSuffix();

    void realFileDialogIsTurkish();
};

void TestDialogs::initTestCase()
{
    // Installed once, before any test, so the real boxes' buttons and the file dialog's columns
    // read Turkish; realQuestion and realFileDialogIsTurkish compare those texts.
    installQtTurkishTexts(*qApp);
}

void TestDialogs::shortcuts_data()
{
    // Picks the case in shortcuts()'s switch, 0 to 4, so each row calls one shortcut.
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Icon>("icon");

    // Only showInfo brings its own caption; showWarning uses Title unless a caption is passed, as
    // row 3 does.
    QTest::newRow("showPlain") << 0 << Title << Icon::None;
    QTest::newRow("showInfo") << 1 << QStringLiteral("Bilgi") << Icon::Information;
    QTest::newRow("showWarning") << 2 << Title << Icon::Warning;
    QTest::newRow("showWarning with caption") << 3 << QString::fromUtf8("Uyarı") << Icon::Warning;
    QTest::newRow("showError") << 4 << Title << Icon::Error;
}

void TestDialogs::shortcuts()
{
    QFETCH(int, which);
    QFETCH(QString, caption);
    QFETCH(Icon, icon);

    // Constructing it makes it Dialogs::instance() for its lifetime, so the free shortcuts record
    // a Call instead of opening a box.
    ScriptedDialogs dialogs;
    const QString text = QString::fromUtf8("Bilgiler Kayıt Edildi.");
    switch (which) {
    case 0:
        showPlain(text);
        break;
    case 1:
        showInfo(text);
        break;
    case 2:
        showWarning(text);
        break;
    case 3:
        showWarning(text, QString::fromUtf8("Uyarı"));
        break;
    case 4:
        showError(text);
        break;
    }
    // Each shortcut must reach the dialogs exactly once, as a single Message call.
    QCOMPARE(dialogs.calls.size(), 1);
    const ScriptedDialogs::Call &call = dialogs.calls.first();
    QCOMPARE(call.kind, Kind::Message);
    QCOMPARE(call.text, text);
    QCOMPARE(call.caption, caption);
    QCOMPARE(call.icon, icon);
}

void TestDialogs::askYesNo_data()
{
    // The queued answers are handed out to questions in order; unanswered counts questions asked
    // after the queue ran out.
    QTest::addColumn<QList<Answer>>("queued");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("unanswered");

    QTest::newRow("yes") << QList<Answer>{Answer::Yes} << true << 0;
    QTest::newRow("no") << QList<Answer>{Answer::No} << false << 0;
    QTest::newRow("cancel is not yes") << QList<Answer>{Answer::Cancel} << false << 0;
    // With an empty queue, askYesNo still records the question, answers false, and unanswered goes
    // from 0 to 1.
    QTest::newRow("nothing queued") << QList<Answer>{} << false << 1;
}

void TestDialogs::askYesNo()
{
    QFETCH(QList<Answer>, queued);
    QFETCH(bool, yes);
    QFETCH(int, unanswered);

    ScriptedDialogs dialogs;
    dialogs.answers = queued;
    // Qualified with :: because the test slot of the same name would otherwise hide the free
    // function.
    QCOMPARE(::askYesNo(QString::fromUtf8("Kayıt silinsin mi?"), QStringLiteral("Sil")), yes);
    QCOMPARE(dialogs.unanswered, unanswered);
    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].kind, Kind::Question);
    QCOMPARE(dialogs.calls[0].caption, QStringLiteral("Sil"));
    // askYesNo always asks with the Question icon, whatever answer comes back.
    QCOMPARE(dialogs.calls[0].icon, Icon::Question);
}

void TestDialogs::scriptedInstallsAndRestores()
{
    // With no ScriptedDialogs alive nothing is installed, and instance() then yields the real
    // boxes that the real* tests use.
    QCOMPARE(Dialogs::installed(), nullptr);
    {
        ScriptedDialogs outer;
        QCOMPARE(&Dialogs::instance(), &outer);
        {
            // The inner instance takes over from outer, so the saveFileName call below reaches
            // inner only.
            ScriptedDialogs inner;
            // Queued file names answer saveFileName calls, the way answers serve questions.
            inner.fileNames << QStringLiteral("/tmp/a.xls");
            QCOMPARE(Dialogs::instance().saveFileName(nullptr, "Kaydet", "*.xls", "xls"),
                     QStringLiteral("/tmp/a.xls"));
            QCOMPARE(inner.calls[0].defaultSuffix, QStringLiteral("xls"));
        }
        // Destroying inner puts outer back rather than clearing, so installations nest like a
        // stack.
        QCOMPARE(&Dialogs::instance(), &outer);
        QCOMPARE(outer.calls.size(), 0);
    }
    // Once outer is gone, the state is the same as at the start of the test.
    QCOMPARE(Dialogs::installed(), nullptr);
}

void TestDialogs::realMessage_data()
{
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<QMessageBox::Icon>("boxIcon");

    // Maps each Dialogs::Icon to the QMessageBox icon the real box must show; Error becomes
    // Critical.
    QTest::newRow("none") << Icon::None << QMessageBox::NoIcon;
    QTest::newRow("information") << Icon::Information << QMessageBox::Information;
    QTest::newRow("warning") << Icon::Warning << QMessageBox::Warning;
    QTest::newRow("error") << Icon::Error << QMessageBox::Critical;
    QTest::newRow("question") << Icon::Question << QMessageBox::Question;
}

void TestDialogs::realMessage()
{
    QFETCH(Icon, icon);
    QFETCH(QMessageBox::Icon, boxIcon);

    // Proves the callback ran; if no box opens within whenModal's deadline, QVERIFY(seen) fails.
    bool seen = false;
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // Inside the lambda a failing QVERIFY only returns from the lambda; QTest still records
        // the failure.
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->windowTitle(), Title);
        QCOMPARE(box->text(), QString::fromUtf8("Şirket kaydedildi."));
        QCOMPARE(box->icon(), boxIcon);
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        // Clicking OK ends the box's exec(), so message() returns and the test goes on.
        box->button(QMessageBox::Ok)->click();
    });
    // No ScriptedDialogs exists here, so this opens a real QMessageBox.
    Dialogs::instance().message(nullptr, QString::fromUtf8("Şirket kaydedildi."), Title, icon);
    QVERIFY(seen);
}

void TestDialogs::realQuestion_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Answer>("answer");

    // The action tells the callback which button to click or key to press.
    QTest::newRow("Evet") << "Evet" << Answer::Yes;
    QTest::newRow("Hayır") << QString::fromUtf8("Hayır") << Answer::No;
    // Escape on this Yes/No box is expected to answer No.
    QTest::newRow("Escape") << "Escape" << Answer::No;
}

void TestDialogs::realQuestion()
{
    QFETCH(QString, action);
    QFETCH(Answer, answer);

    bool seen = false;
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->windowTitle(), QStringLiteral("Sil"));
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        // The '&' accelerator markers are stripped, so only the Turkish button texts are compared.
        QCOMPARE(box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&')),
                 QStringLiteral("Evet"));
        QCOMPARE(box->button(QMessageBox::No)->text().remove(QLatin1Char('&')),
                 QString::fromUtf8("Hayır"));
        if (action == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (action == QLatin1String("Evet"))
            box->button(QMessageBox::Yes)->click();
        else
            box->button(QMessageBox::No)->click();
    });
    QCOMPARE(Dialogs::instance().question(nullptr, QString::fromUtf8("Kayıt silinsin mi?"),
                                          QStringLiteral("Sil"), Icon::Warning),
             answer);
    QVERIFY(seen);
}

// A name typed without an extension takes the chosen filter's; the caller
// learns which filter was chosen.
void TestDialogs::realSaveFileNameAddsSuffix_data()
{
    // An empty value means the combo is left as offered, so the first filter applies.
    QTest::addColumn<QString>("chosen"); // empty: the first, as offered
    QTest::addColumn<QString>("file");
    QTest::newRow("first filter") << QString() << "personel.xls";
    QTest::newRow("second filter") << "Excel Çalışma Kitabı (*.xlsx)"
                                   << "personel.xlsx";
}

void TestDialogs::realSaveFileNameAddsSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, file);
    // A fresh directory, so the accepted path is predictable and nothing is left behind.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString filters = QStringLiteral("Excel (*.xls);;Excel Çalışma Kitabı (*.xlsx)");

    bool seen = false;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        seen = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Excel Dosyası Kaydet"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Points the dialog at the temporary directory, so the accepted name resolves inside it.
        dialog->setDirectory(dir.path());
        if (!chosen.isEmpty()) {
            // Looked up by the object name of the file-type combo inside Qt's own file dialog.
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            types->setCurrentIndex(types->findText(chosen));
            // As a user's choice signals it.
            emit types->activated(types->currentIndex());
            emit types->textActivated(types->currentText());
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        // A bare name with no extension, so any suffix in the result must come from the dialog.
        name->setText(QStringLiteral("personel"));
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog's own accept()
    });
    QString filter;
    // Default suffix "xls", no starting directory, and &filter receives the filter that was
    // finally chosen.
    const QString path =
        Dialogs::instance().saveFileName(nullptr, QStringLiteral("Excel Dosyası Kaydet"), filters,
                                         QStringLiteral("xls"), QString(), &filter);
    QVERIFY(seen);
    // For the second row, "personel" under the (*.xlsx) filter becomes personel.xlsx: the chosen
    // filter's extension wins over the default "xls".
    QCOMPARE(path, dir.filePath(file));
    QCOMPARE(filter, chosen.isEmpty() ? QStringLiteral("Excel (*.xls)") : chosen);
}

// Every text of the open dialog's file list is Turkish: the type of a folder
// and the program's date format, whatever the desktop's locale.
void TestDialogs::realFileDialogIsTurkish()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One folder and one file, so both the type column and the date column have a known row to
    // read.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("resimler")));
    QFile file(dir.filePath(QStringLiteral("foto1.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A fixed modification time, so the text of the date column is known in advance.
    const QDateTime stamp(QDate(2026, 3, 9), QTime(17, 45));
    QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();

    bool seen = false;
    QString folderType, fileDate;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return;
        seen = true;
        dialog->setDirectory(dir.path());
        // The detail view is needed for the type and date columns to exist.
        dialog->setViewMode(QFileDialog::Detail);
        auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        // Returns the text in the given column of the row whose first column equals name, or an
        // empty string while that row is not listed yet.
        auto cell = [&](const QString &name, int column) {
            const QModelIndex root = list->rootIndex();
            for (int r = 0; r < list->model()->rowCount(root); ++r) {
                const QModelIndex first = list->model()->index(r, 0, root);
                if (first.data().toString() == name)
                    return list->model()->index(r, column, root).data().toString();
            }
            return QString();
        };
        // The list is filled in the background: wait for both rows.
        for (int i = 0; list && i < 300 && (folderType.isEmpty() || fileDate.isEmpty()); ++i) {
            QTest::qWait(10);
            // Column 2 holds the type and column 3 the modification date in the detail view.
            folderType = cell(QStringLiteral("resimler"), 2);
            fileDate = cell(QStringLiteral("foto1.jpg"), 3);
        }
        // Rejecting ends the dialog's exec(), so openFileName returns; its result is not used.
        static_cast<QDialog *>(dialog)->reject();
    });
    Dialogs::instance().openFileName(nullptr, QStringLiteral("Resim Seç"),
                                     QStringLiteral("Resimler (*.jpg)"));
    QVERIFY(seen);
    QCOMPARE(folderType, QStringLiteral("Klasör"));
    // The program's format: day, month and four-digit year separated by dots, then hours and
    // minutes.
    QCOMPARE(fileDate, QStringLiteral("09.03.2026 17:45"));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
