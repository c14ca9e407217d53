#pragma once

// For tests: a Dialogs that shows nothing, records every call and answers
// from queues. Creating one installs it; destroying it puts back whatever was
// installed before.
//
//   ScriptedDialogs dialogs;
//   dialogs.answers << Dialogs::Answer::Yes;
//   window.deleteButton()->click();
//   QCOMPARE(dialogs.calls.size(), 2);
//   QCOMPARE(dialogs.calls[1].text, "Kayıt silindi.");
//
// A question or file dialog asked with an empty queue answers No or an empty
// path and counts in unanswered, so a test can tell it asked more than
// expected.

#include "widgets/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind { Message, Question, OpenFile, SaveFile };

    struct Call
    {
        Kind kind;
        QWidget *parent;
        QString text; // empty for file dialogs
        QString caption;
        Icon icon; // Icon::None for file dialogs
        QString filter;
        QString defaultSuffix;
        QString selectedFile; // the name a save dialog offered
    };

    ScriptedDialogs() : m_previous(Dialogs::installed()) { Dialogs::install(this); }
    ~ScriptedDialogs() override { Dialogs::install(m_previous); }
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    QList<Call> calls;
    QList<Answer> answers; // for question(), first first
    QStringList fileNames; // for openFileName() and saveFileName(), first first
    // The filter each saveFileName() chose, first first; with an empty queue
    // the first one offered.
    QStringList saveFilters;
    int unanswered = 0;

    // Only the calls of one kind, e.g. callsOf(Kind::Message).
    QList<Call> callsOf(Kind kind) const
    {
        QList<Call> out;
        for (const Call &c : calls) {
            if (c.kind == kind)
                out.append(c);
        }
        return out;
    }

    void message(QWidget *parent, const QString &text, const QString &caption, Icon icon) override
    {
        calls.append({Kind::Message, parent, text, caption, icon, {}, {}, {}});
    }

    Answer question(QWidget *parent, const QString &text, const QString &caption,
                    Icon icon) override
    {
        calls.append({Kind::Question, parent, text, caption, icon, {}, {}, {}});
        if (answers.isEmpty()) {
            ++unanswered;
            return Answer::No;
        }
        return answers.takeFirst();
    }

    // Asked with an empty queue, it answers Cancel.
    Answer questionWithCancel(QWidget *parent, const QString &text, const QString &caption,
                              Icon icon) override
    {
        calls.append({Kind::Question, parent, text, caption, icon, {}, {}, {}});
        if (answers.isEmpty()) {
            ++unanswered;
            return Answer::Cancel;
        }
        return answers.takeFirst();
    }

    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override
    {
        calls.append({Kind::OpenFile, parent, {}, caption, Icon::None, filter, {}, {}});
        return nextFileName();
    }

    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &defaultSuffix, const QString &selectedFile = {},
                         QString *selectedFilter = nullptr) override
    {
        calls.append(
            {Kind::SaveFile, parent, {}, caption, Icon::None, filter, defaultSuffix, selectedFile});
        const QString chosen = saveFilters.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0)
                                                     : saveFilters.takeFirst();
        if (selectedFilter)
            *selectedFilter = chosen;
        return nextFileName();
    }

private:
    QString nextFileName()
    {
        if (fileNames.isEmpty()) {
            ++unanswered;
            return QString();
        }
        return fileNames.takeFirst();
    }

    Dialogs *m_previous;
};
