/*
 * Runs keyboard::CapitalLetters as an application-wide event filter against a table of editors.
 * Each row builds one editor, types "istanbul" into it as key clicks that carry only text, and
 * compares the editor's content with the expected string. Plain line and multi-line editors expect
 * the capitalised text. A held Shift, a password echo mode, the file dialog's name field and the
 * keepCase property each expect the letters unchanged.
 */
#include "protocol/keyboard.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

// Typing "istanbul" with the program's capitals: which editors get
// "İSTANBUL" and which get exactly what was typed.
class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void capitalsOnlyInDataEditors_data();
    void capitalsOnlyInDataEditors();
};

namespace {

QString typeInto(QWidget *w, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Each click uses Qt::Key_unknown and carries the character as its text, so the outcome
    // depends on how the event's text is handled, not on a key code.
    for (const QChar c : QStringLiteral("istanbul"))
        QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(c), modifiers);
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    // Any widget that is not a QLineEdit is taken as a QPlainTextEdit; the test only ever passes
    // one of these two.
    return static_cast<QPlainTextEdit *>(w)->toPlainText();
}

} // namespace

void TestKeyboard::capitalsOnlyInDataEditors_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("expected");
    QTest::newRow("line editor") << "line" << false << "İSTANBUL";
    QTest::newRow("memo") << "memo" << false << "İSTANBUL";
    QTest::newRow("shift keeps the letter") << "line" << true << "istanbul";
    QTest::newRow("password box") << "password" << false << "istanbul";
    QTest::newRow("file dialog's name") << "file dialog" << false << "istanbul";
    QTest::newRow("marked to keep case") << "keep case" << false << "istanbul";
}

void TestKeyboard::capitalsOnlyInDataEditors()
{
    QFETCH(QString, editor);
    QFETCH(bool, shift);
    QFETCH(QString, expected);
    keyboard::CapitalLetters capitals;
    qApp->installEventFilter(&capitals);

    QWidget window;
    QFileDialog dialog(&window);
    // A non-native dialog builds its own Qt widgets, so its name field can be found below by its
    // object name.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QWidget *target = nullptr;
    if (editor == QLatin1String("memo")) {
        target = new QPlainTextEdit(&window);
    } else if (editor == QLatin1String("file dialog")) {
        target = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(target);
    } else {
        auto *line = new QLineEdit(&window);
        if (editor == QLatin1String("password"))
            line->setEchoMode(QLineEdit::Password);
        if (editor == QLatin1String("keep case"))
            line->setProperty("keepCase", true);
        target = line;
    }
    QCOMPARE(typeInto(target, shift ? Qt::ShiftModifier : Qt::NoModifier), expected);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
