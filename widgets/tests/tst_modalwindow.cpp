/*
 * Tests a ModalWindow subclass run modally over a shown parent. For both rows, one Escape press
 * must close it as rejected, whether focus is in the line edit or in a grid cell's editor. It must
 * also open centred on the parent, stay on top, have no close button and keep a fixed size.
 */
#include "widgets/modalwindow.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// A window whose controls would keep Escape to themselves: an editor open in
// a grid cell cancels its edit on Escape, a line edit may swallow it.
class Window : public ModalWindow
{
public:
    explicit Window(QWidget *parent) : ModalWindow(parent, QSize(300, 200))
    {
        grid = new QTableWidget(2, 2, this);
        grid->setGeometry(0, 0, 300, 150);
        edit = new QLineEdit(this);
        edit->setGeometry(0, 160, 300, 30);
    }
    QTableWidget *grid;
    QLineEdit *edit;
    int escapes = 0;

protected:
    // Counts each Escape before passing it to the base, so the test can require exactly one
    // delivery.
    void escapePressed() override
    {
        ++escapes;
        ModalWindow::escapePressed();
    }
};

class TestModalWindow : public QObject
{
    Q_OBJECT
private slots:
    void escapeFromAnyControlClosesCentred_data()
    {
        QTest::addColumn<bool>("inGridEditor");
        QTest::newRow("line edit") << false;
        QTest::newRow("cell editor") << true;
    }
    void escapeFromAnyControlClosesCentred()
    {
        QFETCH(bool, inGridEditor);
        QWidget main;
        main.setGeometry(100, 100, 800, 600);
        main.show();
        Window w(&main);
        QPoint shownAt;
        bool shown = false;
        // A zero-delay timer fires only once run() spins the event loop, so the window is visible
        // and placed when it is inspected and the key is sent.
        QTimer::singleShot(0, &w, [&] {
            shown = w.isVisible();
            shownAt = w.geometry().center();
            QWidget *target = w.edit;
            if (inGridEditor) {
                w.grid->setCurrentCell(0, 0);
                w.grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("x")));
                w.grid->editItem(w.grid->item(0, 0));
                // editItem opens a QLineEdit inside the viewport, and Escape is sent to that
                // editor rather than to the grid.
                target = w.grid->viewport()->findChild<QLineEdit *>();
                QVERIFY(target);
            } else {
                w.edit->setFocus();
            }
            QTest::keyClick(target, Qt::Key_Escape);
        });
        // If Escape never closes the window, done(42) ends run() so the Rejected check fails
        // instead of blocking.
        QTimer::singleShot(2000, &w, [&] { w.done(42); }); // never hang the suite
        const int result = w.run();
        QVERIFY(shown);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(w.escapes, 1);
        // Allows up to 4 pixels of rounding between the window centre and the parent frame's
        // centre.
        QVERIFY2((shownAt - main.frameGeometry().center()).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("%1,%2 against %3,%4")
                                .arg(shownAt.x())
                                .arg(shownAt.y())
                                .arg(main.frameGeometry().center().x())
                                .arg(main.frameGeometry().center().y())));
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w.minimumSize(), w.maximumSize());
    }
};

QTEST_MAIN(TestModalWindow)
#include "tst_modalwindow.moc"
