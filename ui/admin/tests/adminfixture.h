#pragma once

// Test helper for the administration windows: a data folder with the
// catalogue and the empty company template, a settings folder pointing at
// it, the catalogue module connected, and scripted message boxes.

#include "data/datamodul_firma.h"
#include "data/schema.h"
#include "data/testing/emptydatabases.h"
#include "fb/testing/tempdatabase.h"
#include "settings/settingspaths.h"
#include "ui/admin/listeditorwindow.h"
#include "widgets/dbpropertylist.h"
#include "widgets/testing/scripteddialogs.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace admin_testing {

struct Fixture
{
    QTemporaryDir dir;
    QString data = dir.filePath("data");
    QString settings = dir.filePath("Ayarlar");
    QString catalogue = firmDatabasePath(data);
    TFrm_DataModule_Firma module;
    ScriptedDialogs dialogs;

    // rows: statements run on the new catalogue.
    explicit Fixture(const QString &rows = {})
    {
        QDir().mkpath(data + "/Bos_Data");
        QDir().mkpath(settings);
        data::testing::copyCatalogueDatabase(catalogue);
        data::testing::copyCompanyDatabase(emptyTemplatePath(data));
        writeDataFolder(settings, data);
        module.connectCatalogue(catalogue);
        if (!rows.isEmpty())
            module.IBDatabase.executeScript(rows);
    }

    // What another attachment sees as committed.
    QVariant committed(const QString &sql) const
    {
        return fb::testing::committedValue(catalogue, sql);
    }
    // The data folder's database files, without the catalogue.
    QStringList databases() const
    {
        QStringList out = QDir(data).entryList({"*.FDB"}, QDir::Files);
        out.removeAll("FIRMA.FDB");
        return out;
    }
    // The messages shown, as "caption|text".
    QStringList messages() const
    {
        QStringList out;
        for (const auto &c : dialogs.callsOf(ScriptedDialogs::Kind::Message))
            out << c.caption + "|" + c.text;
        return out;
    }
};

// Types text into a widget a character at a time (Turkish letters included).
inline void type(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Drives a window by named steps, for tables of cases: a command's name
// clicks its button, "row=text" types text into that row of the property
// list, "wmclose" closes the window as the window system would, "escape"
// presses Escape in the list, "yes" and "no" answer the next question.
struct Steps
{
    ListEditorWindow *window;
    ScriptedDialogs *dialogs;
    QHash<QString, QAbstractButton *> commands;
    QHash<QString, int> rows;
    QList<const QWidget *> flags; // what state() reports, in order

    void run(const QStringList &steps) const
    {
        for (const QString &step : steps) {
            const QString row = step.section('=', 0, 0);
            if (commands.contains(step))
                commands[step]->click();
            else if (step == "wmclose")
                window->close();
            else if (step == "escape")
                QTest::keyClick(window->cxGrid1->view(), Qt::Key_Escape);
            else if (step == "yes" || step == "no")
                dialogs->answers << (step == "yes" ? Dialogs::Answer::Yes : Dialogs::Answer::No);
            else if (step.contains('=') && rows.contains(row))
                setRow(rows[row], step.section('=', 1));
            else
                QFAIL(qPrintable("unknown step " + step));
        }
    }

    void setRow(int row, const QString &text) const
    {
        auto *editor = qobject_cast<QLineEdit *>(window->cxDBVerticalGrid1->editorWidget(row));
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        type(editor, text);
    }

    // "L" or "E" for the page shown, ':', then '1' or '0' for each of flags
    // enabled; "closed" once the window is gone.
    QString state() const
    {
        if (!window->isVisible())
            return "closed";
        QString s = window->cxPageControl1->currentWidget() == window->cxTabSheet1 ? "L:" : "E:";
        for (const QWidget *w : flags)
            s += w->isEnabled() ? '1' : '0';
        return s;
    }
};

} // namespace admin_testing
