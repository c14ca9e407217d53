#include "widgets/dbeditor.h"

#include "dataset/dataset.h"
#include "widgets/errorreport.h"

#include <QKeyEvent>
#include <QWidget>

DbEditor::DbEditor(QWidget *self) : m_widget(self), m_binding(new DbBinding(this)) {}

// Destroying the binding drops its connections and the flush registered with
// the data set.
DbEditor::~DbEditor() = default;

void DbEditor::setDataField(ds::DataSet *dataSet, const QString &field)
{
    if (m_dataSet)
        QObject::disconnect(m_dataSet, nullptr, m_binding.get(), nullptr);
    m_dataSet = dataSet;
    m_fieldName = field;
    m_field = -1;
    m_pending = false;
    m_changed = false;
    m_reported = false;
    if (m_dataSet)
        connectDataSet();
    fieldBound();
    showCurrent();
}

void DbEditor::connectDataSet()
{
    ds::DataSet *set = m_dataSet;
    DbBinding *b = m_binding.get();
    QObject::connect(set, &ds::DataSet::reset, b, [this] { onReset(); });
    QObject::connect(set, &ds::DataSet::currentChanged, b, [this] {
        if (m_writing)
            return;
        m_changed = false;
        showCurrent();
    });
    QObject::connect(set, &ds::DataSet::fieldChanged, b, [this](int f) { onFieldChanged(f); });
    QObject::connect(set, &ds::DataSet::rowChanged, b, [this](int row) { onRowChanged(row); });

    // One flush per data set, however often the editor is bound to it again;
    // it acts only while the editor is bound to that data set.
    m_flushRegistered.removeIf([](const QPointer<ds::DataSet> &p) { return p.isNull(); });
    if (!m_flushRegistered.contains(set)) {
        m_flushRegistered.append(set);
        set->addEditorFlush(b, [this, set] {
            if (m_dataSet == set)
                flush();
        });
    }
}

int DbEditor::fieldIndex() const
{
    if (!m_dataSet)
        return -1;
    if (m_field < 0 || m_field >= m_dataSet->fieldCount())
        m_field = m_dataSet->fieldIndex(m_fieldName);
    return m_field;
}

int DbEditor::currentRow() const
{
    return m_dataSet ? m_dataSet->currentIndex() : -1;
}

bool DbEditor::canEdit() const
{
    return m_dataSet && !isReadOnly() && m_widget->isEnabled();
}

void DbEditor::onReset()
{
    m_field = -1;
    m_changed = false;
    fieldBound();
    showCurrent();
}

void DbEditor::onFieldChanged(int field)
{
    if (m_writing)
        return;
    if (field == -1 || field == fieldIndex())
        showCurrent();
}

void DbEditor::onRowChanged(int row)
{
    // Writes into other fields of the record come here too: typed text that
    // is still pending stays.
    if (m_writing || m_pending || !m_dataSet || row != m_dataSet->currentIndex())
        return;
    showCurrent();
}

void DbEditor::showCurrent()
{
    if (m_writing)
        return;
    m_pending = false;
    m_reported = false;
    QScopedValueRollback<bool> guard(m_showing, true);
    guarded(m_widget, [this] { showValue(); });
}

void DbEditor::refresh()
{
    m_changed = false;
    showCurrent();
}

bool DbEditor::ensureEditing()
{
    if (!m_dataSet)
        return false;
    if (m_dataSet->isEditing())
        return true;
    // On an empty data set this begins a new record; the text typed so far
    // stays in the editor and is written into it.
    QScopedValueRollback<bool> guard(m_writing, true);
    return guarded(m_widget, [this] { m_dataSet->edit(); });
}

bool DbEditor::write()
{
    bool ok;
    {
        QScopedValueRollback<bool> guard(m_writing, true);
        ok = guarded(m_widget, [this] { writeValue(); });
    }
    if (ok) {
        m_pending = false;
        emit m_binding->edited();
    }
    return ok;
}

void DbEditor::userTyped()
{
    if (m_showing || !m_dataSet)
        return;
    m_changed = true;
    m_pending = true;
    m_reported = false;
    if (!ensureEditing()) {
        showCurrent(); // the record cannot be edited: take the keystroke back
        return;
    }
    if (canWriteNow())
        write();
}

void DbEditor::userChanged()
{
    if (m_showing || !canEdit())
        return;
    m_pending = true;
    m_reported = false;
    if (!ensureEditing() || !write()) {
        showCurrent();
        return;
    }
    m_changed = false;
    emit m_binding->accepted();
}

void DbEditor::userFinished()
{
    if (m_showing || !m_dataSet)
        return;
    if (m_pending) {
        if (m_reported)
            return; // told once already; the text waits for the user
        try {
            QScopedValueRollback<bool> guard(m_writing, true);
            writeValue();
        } catch (...) {
            m_reported = true;
            reportCurrentException(m_widget);
            if (m_widget->isVisible())
                m_widget->setFocus(); // back to the text to correct it
            return;
        }
        m_pending = false;
        emit m_binding->edited();
    }
    if (m_changed) {
        m_changed = false;
        showCurrent(); // the value as the field keeps it ("007" becomes "7")
        emit m_binding->accepted();
    }
}

void DbEditor::userCleared()
{
    if (m_showing || !canEdit())
        return;
    m_changed = true;
    m_pending = false;
    m_reported = false;
    if (!ensureEditing()) {
        showCurrent();
        return;
    }
    bool ok;
    {
        QScopedValueRollback<bool> guard(m_writing, true);
        ok = guarded(m_widget, [this] { m_dataSet->setFieldValue(fieldIndex(), QVariant()); });
    }
    if (ok)
        emit m_binding->edited();
    else
        showCurrent();
}

bool DbEditor::clearOnDelete(QKeyEvent *event)
{
    if (!m_deleteClears || event->key() != Qt::Key_Delete ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !canEdit())
        return false;
    showing([this] { clearDisplay(); });
    userCleared();
    return true;
}

void DbEditor::flush()
{
    if (!m_pending || !m_dataSet)
        return;
    {
        QScopedValueRollback<bool> guard(m_writing, true);
        writeValue(); // a bad text throws and stops the post
    }
    m_pending = false;
    emit m_binding->edited();
}
