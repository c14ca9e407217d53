/*
 * Lays out caption and editor pairs in a two-column grid inside a scroll area and binds each
 * editor to one field of a shared data set. addRow creates the editor for the requested kind and
 * stores it in m_rows both as a DbTextEditor and as a QWidget. It binds the editor at once if a
 * data set is already set; otherwise setDataSet binds it later. The list filters each editor's
 * events to turn Enter into Tab and to scroll the focused row into view. The per-row setters index
 * m_rows with at(), so an out-of-range row throws std::out_of_range.
 */
#include "widgets/dbpropertylist.h"

#include "widgets/dbedits.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor LineColor(0xc8, 0xc8, 0xc8);
const QColor CaptionBackground(0xf3, 0xf3, 0xf3);

} // namespace

DbPropertyList::DbPropertyList(QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus); // Tab goes straight to the rows
    setFrameShape(QFrame::StyledPanel);

    // The rows lie one pixel apart on a grid-coloured background, which
    // draws the lines between them; the rest of the area stays plain.
    auto *page = new QWidget;
    page->setBackgroundRole(QPalette::Base);
    page->setAutoFillBackground(true);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    // The grid's window colour shows only through the one-pixel spacing between cells, which draws
    // the lines. The extra bottom margin adds a line under the last row.
    m_grid = new QWidget(page);
    QPalette lines = m_grid->palette();
    lines.setColor(QPalette::Window, LineColor);
    m_grid->setPalette(lines);
    m_grid->setBackgroundRole(QPalette::Window);
    m_grid->setAutoFillBackground(true);
    m_layout = new QGridLayout(m_grid);
    m_layout->setContentsMargins(0, 0, 0, 1);
    m_layout->setHorizontalSpacing(1);
    m_layout->setVerticalSpacing(1);
    // The editor column takes all the extra width, and the captions keep their natural width.
    m_layout->setColumnStretch(1, 1);
    pageLayout->addWidget(m_grid);
    // The stretch keeps the rows at the top when the list is taller than its content.
    pageLayout->addStretch(1);
    setWidget(page);
}

void DbPropertyList::setDataSet(ds::DataSet *dataSet)
{
    m_dataSet = dataSet;
    for (const Row &r : m_rows)
        r.editor->setDataField(dataSet, r.field);
}

int DbPropertyList::addRow(const QString &caption, const QString &field, Editor kind)
{
    // The new row's index equals the row count taken before it is added.
    const int index = rowCount();
    auto *label = new QLabel(caption, m_grid);
    label->setContentsMargins(6, 0, 6, 0);
    QPalette captionPalette = label->palette();
    captionPalette.setColor(QPalette::Window, CaptionBackground);
    label->setPalette(captionPalette);
    label->setBackgroundRole(QPalette::Window);
    label->setAutoFillBackground(true);

    DbTextEditor *editor = nullptr;
    QWidget *widget = nullptr;
    // Every editor class here derives from both a Qt widget and DbTextEditor, so one pointer fills
    // both views of the row.
    const auto make = [&](auto *w) {
        editor = w;
        widget = w;
    };
    switch (kind) {
    case Editor::Text:
    case Editor::Password: {
        auto *e = new DbLineEdit(m_grid);
        e->setFrame(false);
        if (kind == Editor::Password)
            e->setEchoMode(QLineEdit::Password);
        make(e);
        break;
    }
    case Editor::Memo: {
        auto *e = new DbMemo(m_grid);
        e->setFrameShape(QFrame::NoFrame);
        // Three text lines tall, plus room for the margins.
        e->setFixedHeight(e->fontMetrics().lineSpacing() * 3 + 8);
        make(e);
        break;
    }
    case Editor::Date: {
        auto *e = new DbDateEdit(m_grid);
        e->setFrame(false);
        make(e);
        break;
    }
    case Editor::Time: {
        auto *e = new DbTimeEdit(m_grid);
        e->setFrame(false);
        make(e);
        break;
    }
    case Editor::Integer: {
        auto *e = new DbSpinEdit(m_grid);
        e->setFrame(false);
        make(e);
        break;
    }
    case Editor::Check: {
        auto *e = new DbCheckBox(m_grid);
        e->setContentsMargins(4, 0, 0, 0);
        make(e);
        break;
    }
    case Editor::Combo: {
        auto *e = new DbComboBox(m_grid);
        e->setFrame(false);
        make(e);
        break;
    }
    }
    styleValue(widget);
    // The filter gives every editor the Enter-as-Tab behaviour and scrolls the list when the
    // editor gains focus.
    widget->installEventFilter(this);
    label->setBuddy(widget);
    // Matches the caption's height to its editor so the line between rows is straight.
    label->setMinimumHeight(widget->sizeHint().height());

    m_layout->addWidget(label, index, 0);
    m_layout->addWidget(widget, index, 1);
    m_rows.push_back({field, label, editor, widget});
    if (m_dataSet)
        editor->setDataField(m_dataSet, field);
    return index;
}

void DbPropertyList::styleValue(QWidget *widget)
{
    widget->setBackgroundRole(QPalette::Base);
    widget->setAutoFillBackground(true);
    // With no valid value colour, only the background is set and the widget keeps its own text
    // colours.
    if (m_valueColor.isValid()) {
        QPalette p = widget->palette();
        p.setColor(QPalette::Active, QPalette::Text, m_valueColor);
        p.setColor(QPalette::Inactive, QPalette::Text, m_valueColor);
        p.setColor(QPalette::Active, QPalette::WindowText, m_valueColor);
        p.setColor(QPalette::Inactive, QPalette::WindowText, m_valueColor);
        // Disabled, the values stay readable: a paler shade of the same colour.
        QColor pale = m_valueColor;
        pale.setAlphaF(0.65f);
        p.setColor(QPalette::Disabled, QPalette::Text, pale);
        p.setColor(QPalette::Disabled, QPalette::WindowText, pale);
        widget->setPalette(p);
    }
}

int DbPropertyList::rowOfField(const QString &field) const
{
    for (int i = 0; i < rowCount(); ++i)
        if (m_rows[size_t(i)].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QLabel *DbPropertyList::captionLabel(int row) const
{
    return m_rows.at(size_t(row)).caption;
}

DbTextEditor *DbPropertyList::editor(int row) const
{
    return m_rows.at(size_t(row)).editor;
}

QWidget *DbPropertyList::editorWidget(int row) const
{
    return m_rows.at(size_t(row)).widget;
}

void DbPropertyList::setCaptionColor(int row, const QColor &color)
{
    QLabel *label = captionLabel(row);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void DbPropertyList::setRowReadOnly(int row, bool readOnly)
{
    Row &r = m_rows.at(size_t(row));
    r.readOnly = readOnly;
    r.editor->setReadOnly(readOnly);
    // With NoFocus, Tab and Enter skip the row, and focusRow remains the only way to focus it.
    r.widget->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

bool DbPropertyList::isRowReadOnly(int row) const
{
    return m_rows.at(size_t(row)).readOnly;
}

void DbPropertyList::setRowVisible(int row, bool visible)
{
    Row &r = m_rows.at(size_t(row));
    r.visible = visible;
    r.caption->setVisible(visible);
    r.widget->setVisible(visible);
}

bool DbPropertyList::isRowVisible(int row) const
{
    return m_rows.at(size_t(row)).visible;
}

void DbPropertyList::setValueColor(const QColor &color)
{
    m_valueColor = color;
    for (const Row &r : m_rows)
        styleValue(r.widget);
}

void DbPropertyList::focusRow(int row)
{
    QWidget *w = editorWidget(row);
    w->setFocus(Qt::OtherFocusReason);
    // Text is selected only in line edits and combo boxes. A check box or memo just receives the
    // focus.
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->lineEdit()->selectAll();
    ensureWidgetVisible(w);
}

bool DbPropertyList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Plain Enter and Shift+Enter are both turned into Tab, including in a memo row.
        // Ctrl+Enter and Alt+Enter reach the editor unchanged.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Enter moves on as Tab does.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(watched, &tab);
            // Returning true swallows the original Enter, so the editor never sees it.
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn) {
        if (auto *w = qobject_cast<QWidget *>(watched))
            ensureWidgetVisible(w);
    }
    return QScrollArea::eventFilter(watched, event);
}
