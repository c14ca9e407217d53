/*
 * Concrete data-aware widgets, each a Qt widget joined with DbTextEditor. The widget's user
 * signals (textEdited, clicked, textActivated) reach userTyped or userChanged through the binding.
 * Enter, or a focus-out that really leaves the editor, calls userFinished. The widget's text is
 * converted through valueText and setEditorText. canWriteNow runs the field's parser so half-typed
 * text stays pending. fieldBound turns the field's character length into an input limit. The
 * lookup combo rebuilds its item list lazily from a second data set whenever that set reports a
 * change.
 */
#include "widgets/dbedits.h"

#include "dataset/dataset.h"
#include "dataset/formats.h"
#include "widgets/calendarpopup.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCompleter>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Leaving the editor for good: not for a popup of its own (calendar, list,
// completion) and not for another window coming up (a message box).
bool leavesEditor(const QFocusEvent *event)
{
    // Popup and active-window focus changes return false: opening the calendar, or the message box
    // that userFinished itself shows for a bad text, must not start another userFinished. Tab, a
    // click elsewhere and other reasons count as leaving.
    return event->reason() != Qt::PopupFocusReason &&
           event->reason() != Qt::ActiveWindowFocusReason;
}

bool isEnter(const QKeyEvent *event)
{
    // Both the main Return key and the keypad Enter finish the input.
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// The longest text a text field takes, or 0 for no limit known.
int textLimit(const DbEditor &editor)
{
    // -1 when unbound or when no field has that name, so no limit applies.
    const int f = editor.fieldIndex();
    if (f < 0)
        return 0;
    const ds::Field &field = editor.dataSet()->field(f);
    // Only Text fields give a limit: a Text field of charLength 40 gives 40, while an Integer
    // field gives 0.
    return field.kind == fb::Kind::Text ? field.charLength : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// DbTextEditor

void DbTextEditor::showValue()
{
    // Unbound or unknown field: an empty text is shown.
    QString text;
    const int f = fieldIndex();
    if (f >= 0)
        text = dataSet()->displayText(currentRow(), f);
    // An unchanged value leaves the widget alone, so its cursor and selection survive a re-show.
    if (text != valueText())
        setEditorText(text);
}

void DbTextEditor::writeValue()
{
    // The data set converts the text for the field; a text that does not convert throws, and the
    // callers in DbEditor report it or stop the post.
    dataSet()->setFieldText(fieldIndex(), valueText());
}

bool DbTextEditor::canWriteNow() const
{
    const int f = fieldIndex();
    // An unknown field, or a text not yet complete (blanks left in a mask), stays pending.
    if (f < 0 || !isTextComplete())
        return false;
    const QString text = valueText();
    try {
        // The parser for the field's kind is run only to see whether it throws; its result is
        // dropped. Kinds not listed here, text among them, can be written at once.
        switch (dataSet()->field(f).kind) {
        case fb::Kind::Integer:
            ds::formats::parseInteger(text);
            break;
        case fb::Kind::Decimal:
        case fb::Kind::Float:
            ds::formats::parseDecimal(text);
            break;
        case fb::Kind::Date:
            ds::formats::parseDate(text);
            break;
        case fb::Kind::Time:
            ds::formats::parseTime(text);
            break;
        default:
            break;
        }
    } catch (const ds::InputError &) {
        // The text stays pending until userFinished or flush tries it and reports the error.
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// DbLineEdit

DbLineEdit::DbLineEdit(QWidget *parent) : QLineEdit(parent), DbTextEditor(this)
{
    // The widgets' signals reach the editor through its binding, so none
    // arrives once the editor part of the widget is gone.
    connect(this, &QLineEdit::textEdited, binding(), [this] { userTyped(); });
}

void DbLineEdit::setEditorText(const QString &text)
{
    // setText moves the cursor to the end, so it is called only on a real difference.
    if (QLineEdit::text() != text) {
        setText(text);
        // A text longer than the box shows its beginning, not its end.
        if (!hasFocus())
            setCursorPosition(0);
    }
}

void DbLineEdit::fieldBound()
{
    const int limit = textLimit(*this);
    // 32767 is QLineEdit's default, so a field without a limit gets the default back.
    setMaxLength(limit > 0 ? limit : 32767);
}

void DbLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Delete that clears the value is used up here and never reaches the line edit.
    if (clearOnDelete(event))
        return;
    // The pending text is written, or reported, before QLineEdit sees Enter; the key is passed on
    // in either case.
    if (isEnter(event))
        userFinished();
    QLineEdit::keyPressEvent(event);
}

void DbLineEdit::focusOutEvent(QFocusEvent *event)
{
    // The base handling runs first; only a focus-out that truly leaves the editor finishes the
    // input.
    QLineEdit::focusOutEvent(event);
    if (leavesEditor(event))
        userFinished();
}

// ---------------------------------------------------------------------------
// DbMemo

DbMemo::DbMemo(QWidget *parent) : QPlainTextEdit(parent), DbTextEditor(this)
{
    // Tab moves the focus instead of inserting a tab, so leaving the memo (and so userFinished)
    // can be done from the keyboard.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, binding(), [this] {
        // Cutting the text inside keepToLimit fires textChanged again, and that inner call has
        // already passed the shortened text to userTyped. Programmatic changes are ignored by
        // userTyped while a value is being shown.
        if (!keepToLimit()) // otherwise the shortened text has been taken already
            userTyped();
    });
}

void DbMemo::fieldBound()
{
    // QPlainTextEdit has no maximum length, so keepToLimit enforces it; 0 means no limit.
    m_maxLength = textLimit(*this);
    keepToLimit();
}

bool DbMemo::keepToLimit()
{
    // Example: limit 10 and 13 characters give an excess of 3. With the cursor at 8, characters 5
    // to 8 go. With the cursor at 1, one character goes before it and the other 2 come off the
    // end.
    const qsizetype excess = toPlainText().size() - m_maxLength;
    if (m_maxLength <= 0 || excess <= 0)
        return false;
    // What went over is what was just typed or pasted: the text before the
    // cursor; what is still over (the cursor near the start) goes at the end.
    QTextCursor c = textCursor();
    const int end = c.position();
    const int start = std::max(0, end - int(excess));
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // What removing before the cursor could not take.
    const qsizetype left = toPlainText().size() - m_maxLength;
    if (left > 0) {
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(left));
        c.removeSelectedText();
    }
    // The cursor stays where the removal ended.
    setTextCursor(c);
    // True tells the caller that the text was shortened here.
    return true;
}

void DbMemo::setEditorText(const QString &text)
{
    // setPlainText resets the cursor and the undo history, so it runs only when the text differs.
    if (toPlainText() != text)
        setPlainText(text);
}

void DbMemo::keyPressEvent(QKeyEvent *event)
{
    // Enter is not handled: in a memo it inserts a line break, so only leaving the memo finishes
    // the input.
    if (clearOnDelete(event))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (leavesEditor(event))
        userFinished();
}

// ---------------------------------------------------------------------------
// DbMaskedEdit, DbDateEdit, DbTimeEdit

DbMaskedEdit::DbMaskedEdit(const QString &mask, QWidget *parent)
    : DbLineEdit(parent), m_mask(mask + QStringLiteral(";_"))
{
}

void DbMaskedEdit::showMask(bool on)
{
    // The mask is on exactly when inputMask() is not empty; nothing is done when it is already as
    // wanted.
    if (on == !inputMask().isEmpty())
        return;
    // Setting or removing the mask rewrites the text, so user signals are ignored meanwhile.
    showing([&] {
        // m_mask ends in ";_", so blanks show as underscores.
        setInputMask(on ? m_mask : QString());
        // Typing then starts at the first position of the mask.
        if (on)
            setCursorPosition(0);
    });
}

QString DbMaskedEdit::valueText() const
{
    // Without a mask the text is taken as it stands.
    if (inputMask().isEmpty())
        return text();
    // text() leaves out the blanks; nothing but separators is no value.
    const QString typed = text();
    // With nothing typed, text() holds only separators (".." for a date) and gives an empty value.
    // A partly typed "12.05.____" gives the display text with its underscores, which
    // isTextComplete then rejects.
    const bool any = std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); });
    return any ? displayText() : QString();
}

void DbMaskedEdit::setEditorText(const QString &text)
{
    // An empty editor without focus shows no mask, so an empty date looks blank instead of showing
    // underscores.
    showMask(!text.isEmpty() || hasFocus());
    DbLineEdit::setEditorText(text);
}

bool DbMaskedEdit::isTextComplete() const
{
    // Complete when every required blank is filled, or when nothing at all is typed.
    return hasAcceptableInput() || valueText().isEmpty();
}

void DbMaskedEdit::mousePressEvent(QMouseEvent *event)
{
    DbLineEdit::mousePressEvent(event);
    if (valueText().isEmpty())
        setCursorPosition(0); // typing starts with the day, wherever the click was
}

void DbMaskedEdit::focusInEvent(QFocusEvent *event)
{
    // The mask goes on before the base handling, so the focus-in cursor placement applies to the
    // masked text.
    showMask(true);
    DbLineEdit::focusInEvent(event);
}

void DbMaskedEdit::focusOutEvent(QFocusEvent *event)
{
    DbLineEdit::focusOutEvent(event);
    // The focus may be back already (userFinished sets it after a bad text); the mask then stays.
    if (!hasFocus() && valueText().isEmpty())
        showMask(false);
}

// Day, month and year as required digits, separated by dots.
DbDateEdit::DbDateEdit(QWidget *parent) : DbMaskedEdit(QStringLiteral("99.99.9999"), parent)
{
    // The calendar button sits at the trailing end of the line edit.
    QAction *open = addAction(CalendarPopup::icon(palette()), QLineEdit::TrailingPosition);
    open->setToolTip(QStringLiteral("Takvim"));
    connect(open, &QAction::triggered, this, &DbDateEdit::showCalendar);
}

void DbDateEdit::keyPressEvent(QKeyEvent *event)
{
    // F4 or Alt+Down opens the calendar, as in a combo box; the key goes no further.
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    DbMaskedEdit::keyPressEvent(event);
}

void DbDateEdit::showCalendar()
{
    // A disabled or read-only editor opens no calendar.
    if (!isEnabled() || isReadOnly())
        return;
    // The popup is made on first use and kept for later openings.
    if (!m_popup)
        m_popup = new CalendarPopup(this, [this](QDate d) { pick(d); });
    // The current text is parsed with the data set's date format for the date to open at.
    m_popup->openAt(QDate::fromString(valueText(), ds::formats::dateFormat));
}

QCalendarWidget *DbDateEdit::calendar() const
{
    // Null until the calendar has been opened once.
    return m_popup ? m_popup->calendar() : nullptr;
}

void DbDateEdit::pick(const QDate &date)
{
    // A picked date is a whole change: it is written at once and accepted() follows.
    setValueText(ds::formats::date(date));
    userChanged();
}

// Hours and minutes as required digits.
DbTimeEdit::DbTimeEdit(QWidget *parent) : DbMaskedEdit(QStringLiteral("99:99"), parent) {}

// ---------------------------------------------------------------------------
// DbComboBox

DbComboBox::DbComboBox(QWidget *parent) : QComboBox(parent), DbTextEditor(this)
{
    // Editable, so that text can be typed as in a line edit.
    setEditable(true);
    // Enter does not add the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // what is typed stays as typed
    // Typing in the line edit is handled like typing in DbLineEdit.
    connect(lineEdit(), &QLineEdit::textEdited, binding(), [this] { userTyped(); });
    connect(this, &QComboBox::textActivated, binding(), [this](const QString &text) {
        // Choosing from the list is a whole change and is written at once; nothing is done while a
        // value is being shown.
        if (isShowing())
            return;
        setValueText(text);
        userChanged();
    });
}

void DbComboBox::setItems(const QStringList &items)
{
    // clear() and addItems() change the current text, so this runs with user signals ignored, and
    // the text is put back afterwards.
    showing([&] {
        const QString text = currentText();
        clear();
        addItems(items);
        setEditorText(text);
    });
}

QStringList DbComboBox::items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(itemText(i));
    return out;
}

void DbComboBox::setEditorText(const QString &text)
{
    // The entry of the list that the text is, so that the list opens on it.
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // For a text that is not in the list, findText gives -1 and the selection is cleared before
    // the free text is set.
    if (currentIndex() != index)
        setCurrentIndex(index);
    if (currentText() != text)
        setEditText(text);
}

void DbComboBox::fieldBound()
{
    const int limit = textLimit(*this);
    // The limit goes on the combo's line edit, as in DbLineEdit.
    lineEdit()->setMaxLength(limit > 0 ? limit : 32767);
}

void DbComboBox::setReadOnly(bool readOnly)
{
    // QComboBox has no read-only state. It is kept here and enforced on the line edit, the popup,
    // the keys and the wheel.
    m_readOnly = readOnly;
    lineEdit()->setReadOnly(readOnly);
}

void DbComboBox::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}

void DbComboBox::keyPressEvent(QKeyEvent *event)
{
    if (clearOnDelete(event))
        return;
    if (m_readOnly) {
        // Keys that would change the current item are ignored while read only and so go on to the
        // parent.
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_F4:
            event->ignore();
            return;
        default:
            break;
        }
    }
    // Enter writes or reports pending text before the combo handles the key.
    if (isEnter(event))
        userFinished();
    QComboBox::keyPressEvent(event);
}

void DbComboBox::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    if (leavesEditor(event))
        userFinished();
}

void DbComboBox::wheelEvent(QWheelEvent *event)
{
    // A read-only combo lets wheel events pass on, so scrolling the form does not change its
    // value.
    if (m_readOnly)
        event->ignore();
    else
        QComboBox::wheelEvent(event);
}

// ---------------------------------------------------------------------------
// DbLookupCombo

DbLookupCombo::DbLookupCombo(QWidget *parent) : DbComboBox(parent)
{
    // The completer works over the combo's own model, so it completes only list items, ignoring
    // case. It replaces the null completer set by DbComboBox.
    auto *completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    setCompleter(completer);
}

void DbLookupCombo::setListSource(ds::DataSet *list, const QString &field)
{
    // The old list's signals must stop marking this list dirty.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_listField = field;
    if (m_list) {
        // Any change to the list source only marks the items stale; they are rebuilt when next
        // needed.
        const auto dirty = [this] { m_listDirty = true; };
        connect(m_list, &ds::DataSet::reset, this, dirty);
        connect(m_list, &ds::DataSet::rowInserted, this, dirty);
        connect(m_list, &ds::DataSet::rowRemoved, this, dirty);
        connect(m_list, &ds::DataSet::rowChanged, this, dirty);
    }
    m_listDirty = true;
    updateList();
}

void DbLookupCombo::updateList() const
{
    // Nothing to do until the source has changed.
    if (!m_listDirty)
        return;
    m_listDirty = false;
    QStringList values;
    // The field is looked up by name on each rebuild, so a reopened source with a new layout still
    // works.
    const int f = m_list ? m_list->fieldIndex(m_listField) : -1;
    if (f >= 0) {
        QSet<QString> seen;
        for (int row = 0; row < m_list->recordCount(); ++row) {
            const QString text = m_list->displayText(row, f);
            // Empty and repeated texts are left out, keeping the first order: rows "A", "", "B",
            // "A" give A and B.
            if (!text.isEmpty() && !seen.contains(text)) {
                seen.insert(text);
                values.append(text);
            }
        }
    }
    // items() is const but has to refresh the list, and setItems is not const.
    auto *self = const_cast<DbLookupCombo *>(this);
    // An unchanged list is not rebuilt, so the current edit text is not disturbed.
    if (values != DbComboBox::items())
        self->setItems(values);
}

QStringList DbLookupCombo::items() const
{
    updateList();
    return DbComboBox::items();
}

void DbLookupCombo::showPopup()
{
    updateList();
    DbComboBox::showPopup();
}

void DbLookupCombo::focusInEvent(QFocusEvent *event)
{
    updateList();
    DbComboBox::focusInEvent(event);
}

void DbLookupCombo::writeValue()
{
    // Blanks around the text are dropped; an empty text writes a null value.
    const QString text = valueText().trimmed();
    if (text.isEmpty()) {
        dataSet()->setFieldValue(fieldIndex(), QVariant());
        return;
    }
    const QStringList listed = items();
    QString chosen;
    // An exact match wins; otherwise the first item that is equal after ds::formats::fold on both
    // sides is taken.
    if (listed.contains(text)) {
        chosen = text;
    } else {
        const QString folded = ds::formats::fold(text);
        for (const QString &item : listed)
            if (ds::formats::fold(item) == folded) {
                chosen = item;
                break;
            }
    }
    // A text matching no item throws: userFinished reports it and returns the focus, while flush
    // lets the error stop the post.
    if (chosen.isNull())
        throw ds::InputError(
            QStringLiteral("\"%1\" listede yok. Lütfen listeden bir değer seçiniz.").arg(text));
    // The list's own spelling of the item is written, not the typed one.
    dataSet()->setFieldText(fieldIndex(), chosen);
}

// ---------------------------------------------------------------------------
// DbCheckBox

DbCheckBox::DbCheckBox(QWidget *parent) : DbCheckBox(QString(), parent) {}

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), DbTextEditor(this)
{
    setTristate(true); // to show no value; clicks only check and uncheck
    // The box starts showing no value.
    setCheckState(Qt::PartiallyChecked);
    // clicked comes only from the user, and a click is written at once.
    connect(this, &QCheckBox::clicked, binding(), [this] { userChanged(); });
}

void DbCheckBox::setStoredValues(const QString &checked, const QString &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    // The current value is shown again with the new texts, and pending input is dropped.
    refresh();
}

QString DbCheckBox::valueText() const
{
    switch (checkState()) {
    case Qt::Checked:
        return m_checked;
    case Qt::Unchecked:
        return m_unchecked;
    default:
        return QString();
    }
}

void DbCheckBox::setEditorText(const QString &text)
{
    Qt::CheckState state = Qt::PartiallyChecked;
    // Matching ignores case, and an empty text never matches, so an empty stored text cannot turn
    // no value into a state.
    if (!text.isEmpty() && text.compare(m_checked, Qt::CaseInsensitive) == 0)
        state = Qt::Checked;
    else if (!text.isEmpty() && text.compare(m_unchecked, Qt::CaseInsensitive) == 0)
        state = Qt::Unchecked;
    setCheckState(state);
}

void DbCheckBox::showValue()
{
    const int f = fieldIndex();
    if (f < 0) {
        setEditorText(QString());
        return;
    }
    const QVariant v = dataSet()->value(currentRow(), f);
    // A non-null Boolean field is shown through the stored texts. A null value, or any other kind,
    // goes through the display text and may leave the box partial.
    if (dataSet()->field(f).kind == fb::Kind::Boolean && !v.isNull())
        setEditorText(v.toBool() ? m_checked : m_unchecked);
    else
        setEditorText(dataSet()->displayText(currentRow(), f));
}

void DbCheckBox::writeValue()
{
    const int f = fieldIndex();
    // Boolean fields take a bool, or null for the partial state; other kinds take the stored text.
    if (f >= 0 && dataSet()->field(f).kind == fb::Kind::Boolean) {
        const Qt::CheckState state = checkState();
        dataSet()->setFieldValue(f, state == Qt::PartiallyChecked ? QVariant()
                                                                  : QVariant(state == Qt::Checked));
        return;
    }
    DbTextEditor::writeValue();
}

void DbCheckBox::nextCheckState()
{
    // A read-only box keeps its state when clicked.
    if (m_readOnly)
        return;
    // The box moves only between checked and unchecked: partial goes to checked.
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void DbCheckBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Without focus the keyboard cannot toggle a read-only box.
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

// ---------------------------------------------------------------------------
// DbSpinEdit

DbSpinEdit::DbSpinEdit(QWidget *parent) : QAbstractSpinBox(parent), DbTextEditor(this)
{
    // Typing in the spin box's line edit is handled like typing in DbLineEdit.
    connect(lineEdit(), &QLineEdit::textEdited, binding(), [this] { userTyped(); });
}

void DbSpinEdit::setRange(qint64 minimum, qint64 maximum)
{
    m_min = minimum;
    // The maximum is never below the minimum.
    m_max = std::max(minimum, maximum);
}

QString DbSpinEdit::valueText() const
{
    return lineEdit()->text().trimmed();
}

void DbSpinEdit::setEditorText(const QString &text)
{
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

QValidator::State DbSpinEdit::validate(QString &input, int &) const
{
    const QString text = input.trimmed();
    // An empty text is allowed while typing.
    if (text.isEmpty())
        return QValidator::Acceptable;
    // A lone minus sign may go on to a number only when negatives are in range.
    if (text == QLatin1String("-") && m_min < 0)
        return QValidator::Intermediate;
    qint64 n;
    try {
        n = ds::formats::parseInteger(text).toLongLong();
    } catch (const ds::InputError &) {
        return QValidator::Invalid;
    }
    // With a range of 10 to 99, "5" is Intermediate (it can still become 50), while "100" is
    // Invalid. With a range of -50 to -10, "-5" is Intermediate and "-60" is Invalid.
    if (n >= m_min && n <= m_max)
        return QValidator::Acceptable;
    // Too small may still grow into range while typing; too large cannot.
    return (n > m_max && n > 0) || (n < m_min && n < 0) ? QValidator::Invalid
                                                        : QValidator::Intermediate;
}

void DbSpinEdit::stepBy(int steps)
{
    if (!canEdit())
        return;
    // An empty or unparsable text starts from 0 pulled into range, and the steps are not added: a
    // range of 5 to 20 gives 5.
    qint64 n = std::clamp<qint64>(0, m_min, m_max);
    if (!valueText().isEmpty()) {
        try {
            n = std::clamp(ds::formats::parseInteger(valueText()).toLongLong() + steps, m_min,
                           m_max);
        } catch (const ds::InputError &) {
        }
    }
    setValueText(ds::formats::integer(n));
    // The new number is selected and passes through userTyped as if it had been typed.
    lineEdit()->selectAll();
    userTyped();
}

QAbstractSpinBox::StepEnabled DbSpinEdit::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    // From an empty text both directions are offered, matching the start value used by stepBy.
    if (valueText().isEmpty())
        return StepUpEnabled | StepDownEnabled;
    // An unparsable text offers no step.
    StepEnabled out = StepNone;
    try {
        const qint64 n = ds::formats::parseInteger(valueText()).toLongLong();
        if (n < m_max)
            out |= StepUpEnabled;
        if (n > m_min)
            out |= StepDownEnabled;
    } catch (const ds::InputError &) {
    }
    return out;
}

QSize DbSpinEdit::sizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    // The width fits the longer of the minimum and maximum as text, sign included, at most 10
    // digits, plus a small margin.
    const int digits = int(std::max(QString::number(m_min).size(), QString::number(m_max).size()));
    const int width = fm.horizontalAdvance(QString(std::min(digits, 10), QLatin1Char('9'))) + 4;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(width, lineEdit()->sizeHint().height());
    // The style adds the frame and the buttons around the text width.
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

void DbSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (clearOnDelete(event))
        return;
    // Enter writes or reports pending text before the spin box handles the key.
    if (isEnter(event))
        userFinished();
    QAbstractSpinBox::keyPressEvent(event);
}

void DbSpinEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractSpinBox::focusOutEvent(event);
    // Only a focus-out that truly leaves the editor finishes the input.
    if (leavesEditor(event))
        userFinished();
}
