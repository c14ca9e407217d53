#pragma once

// The program's data-aware editors for text, dates, times, numbers, lists and
// yes/no values. Each is a plain Qt widget bound to one field with
// setDataField(); see widgets/dbeditor.h for what every editor does. The
// picture editor is in widgets/dbimage.h, the property list in
// widgets/dbpropertylist.h.

#include "widgets/dbeditor.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <limits>

class CalendarPopup;
class QCalendarWidget;
class QFrame;

// An editor whose value is a text in the program's formats: dates
// "dd.MM.yyyy", times "HH:mm", numbers as the data set writes them, and the
// stored text of a check box ("True"/"False").
class DbTextEditor : public DbEditor
{
public:
    // The value as the editor holds it; empty for no value.
    virtual QString valueText() const = 0;
    // Shows text as the value without writing it into the record.
    void setValueText(const QString &text)
    {
        showing([&] { setEditorText(text); });
    }

protected:
    explicit DbTextEditor(QWidget *self) : DbEditor(self) {}

    virtual void setEditorText(const QString &text) = 0;
    // Whether the text is whole (a mask filled in); only whole text is
    // written while typing.
    virtual bool isTextComplete() const { return true; }

    void showValue() override;
    void writeValue() override;
    bool canWriteNow() const override;
    void clearDisplay() override { setEditorText(QString()); }
};

// One line of text. Written into the record at every keystroke; text that
// does not convert for the field (letters in a number field) is written when
// the editor is left, with the data set's message if it still does not.
// Text fields limit the length to the column's.
class DbLineEdit : public QLineEdit, public DbTextEditor
{
    Q_OBJECT
public:
    explicit DbLineEdit(QWidget *parent = nullptr);

    QString valueText() const override { return text(); }
    void setReadOnly(bool readOnly) override { QLineEdit::setReadOnly(readOnly); }
    bool isReadOnly() const override { return QLineEdit::isReadOnly(); }

protected:
    void setEditorText(const QString &text) override;
    void fieldBound() override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// Several lines of text. Tab moves the focus on unless setTabChangesFocus(false).
// Text fields limit the length to the column's, as the line edit does: what
// is typed or pasted beyond it is dropped.
class DbMemo : public QPlainTextEdit, public DbTextEditor
{
    Q_OBJECT
public:
    explicit DbMemo(QWidget *parent = nullptr);

    QString valueText() const override { return toPlainText(); }
    void setReadOnly(bool readOnly) override { QPlainTextEdit::setReadOnly(readOnly); }
    bool isReadOnly() const override { return QPlainTextEdit::isReadOnly(); }
    int maxLength() const { return m_maxLength; } // 0: no limit

protected:
    void setEditorText(const QString &text) override;
    void fieldBound() override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Drops what went beyond the limit; true when the text changed.
    bool keepToLimit();
    int m_maxLength = 0;
};

// Text typed through an input mask whose blanks show as "_". An untouched
// mask is no value (NULL); a filled one is written at once when it converts.
// Without a value and without the focus the editor shows nothing, not the
// mask's blanks.
class DbMaskedEdit : public DbLineEdit
{
    Q_OBJECT
public:
    DbMaskedEdit(const QString &mask, QWidget *parent = nullptr);

    // What the editor shows (blanks as "_"), or empty when nothing is typed.
    QString valueText() const override;

protected:
    void setEditorText(const QString &text) override;
    bool isTextComplete() const override;
    void fieldBound() override {}
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showMask(bool on);

    QString m_mask;
};

// A date "dd.MM.yyyy", typed or picked from a calendar that the button at the
// right end (or Alt+Down, F4) opens.
class DbDateEdit : public DbMaskedEdit
{
    Q_OBJECT
public:
    explicit DbDateEdit(QWidget *parent = nullptr);

    // Opens the calendar under the editor (does nothing while read-only or
    // disabled). Picking a day writes it and closes the calendar.
    void showCalendar();
    // The calendar, once it has been opened.
    QCalendarWidget *calendar() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pick(const QDate &date);

    CalendarPopup *m_popup = nullptr;
};

// A time of day "HH:mm".
class DbTimeEdit : public DbMaskedEdit
{
    Q_OBJECT
public:
    explicit DbTimeEdit(QWidget *parent = nullptr);
};

// Free text offered from a fixed list (setItems). What is typed is stored
// exactly as typed; picking an entry stores it at once.
class DbComboBox : public QComboBox, public DbTextEditor
{
    Q_OBJECT
public:
    explicit DbComboBox(QWidget *parent = nullptr);

    void setItems(const QStringList &items);
    virtual QStringList items() const;

    QString valueText() const override { return currentText(); }
    void setReadOnly(bool readOnly) override;
    bool isReadOnly() const override { return m_readOnly; }
    void showPopup() override;

protected:
    void setEditorText(const QString &text) override;
    void fieldBound() override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_readOnly = false;
};

// A choice among the values of a field of another data set (the plates of
// the vehicles, say). The list follows that data set: its filter, new,
// changed and deleted rows. Typing completes from the list; only a listed
// value (matched without regard to case, stored as listed) or nothing is
// written, when the user picks it or leaves the editor. Other text gets a
// message and is not written; a post with it pending fails.
class DbLookupCombo : public DbComboBox
{
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget *parent = nullptr);

    void setListSource(ds::DataSet *list, const QString &field);
    ds::DataSet *listDataSet() const { return m_list; }
    // The listed values: the list field's texts in the list data set's order,
    // each once, without empty ones.
    QStringList items() const override;
    void showPopup() override;

protected:
    bool canWriteNow() const override { return false; }
    void writeValue() override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void updateList() const;

    QPointer<ds::DataSet> m_list;
    QString m_listField;
    mutable bool m_listDirty = false;
};

// A yes/no value stored as two texts ("True" and "False" unless set) or in a
// boolean field. No value shows as a partly checked box; a click checks an
// unchecked or partly checked box and unchecks a checked one.
class DbCheckBox : public QCheckBox, public DbTextEditor
{
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget *parent = nullptr);
    explicit DbCheckBox(const QString &text, QWidget *parent = nullptr);

    void setStoredValues(const QString &checked, const QString &unchecked);
    const QString &checkedValue() const { return m_checked; }
    const QString &uncheckedValue() const { return m_unchecked; }

    QString valueText() const override;
    void setReadOnly(bool readOnly) override;
    bool isReadOnly() const override { return m_readOnly; }

protected:
    void setEditorText(const QString &text) override;
    void showValue() override;
    void writeValue() override;
    void nextCheckState() override;

private:
    QString m_checked = QStringLiteral("True");
    QString m_unchecked = QStringLiteral("False");
    bool m_readOnly = false;
};

// A whole number with up and down steps; empty is no value (NULL).
class DbSpinEdit : public QAbstractSpinBox, public DbTextEditor
{
    Q_OBJECT
public:
    explicit DbSpinEdit(QWidget *parent = nullptr);

    void setRange(qint64 minimum, qint64 maximum);
    qint64 minimum() const { return m_min; }
    qint64 maximum() const { return m_max; }

    QString valueText() const override;
    void setReadOnly(bool readOnly) override { QAbstractSpinBox::setReadOnly(readOnly); }
    bool isReadOnly() const override { return QAbstractSpinBox::isReadOnly(); }

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    QSize sizeHint() const override;

protected:
    void setEditorText(const QString &text) override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    qint64 m_min = std::numeric_limits<int>::min();
    qint64 m_max = std::numeric_limits<int>::max();
};
