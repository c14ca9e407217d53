#pragma once

// A data set: the rows of one select held in memory, a current record, and
// the insert, update, delete and re-read statements that write a record back.
//
// Behaviour every window relies on:
// - opening starts the transaction; posting and deleting run their statement
//   at once and commit nothing;
// - an update or delete that touches no row (another user changed or deleted
//   the row since it was read, or a rollback undid it) is refused with an
//   error, and the record stays in editing; another user's uncommitted change
//   of the row fails at once as a lock conflict, with a Turkish sentence;
// - a new record draws its key from the generator the moment it is begun, so
//   a cancelled record leaves a gap;
// - text that is empty once trimmed is written as NULL, in every column of
//   the record, and text comes back without trailing blanks;
// - a text too long for its column is refused with the field's caption;
// - a post re-reads the row, so values the database computes come back;
// - moving to another record posts a pending one, and drops a new record into
//   which nothing was entered; cancelling a new record returns to the record
//   that was current when it was begun;
// - a record posted under a filter that hides it stays in view until the
//   filter changes, so that the saved record stays the current one;
// - a detail data set re-runs when its master's current record changes;
// - a filter set from outside decides which rows are seen: record count,
//   moves and views follow it.
//
// Rows are kept packed (one byte string per row) and turned into values only
// when asked for, so large selects open quickly and take little memory.

#include "fb/connection.h"
#include "fb/statement.h"

#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace ds {

// Packed rows, back to back, in one growing block of memory that is not
// cleared before it is written.
class RowArena
{
public:
    RowArena() = default;
    RowArena(const RowArena &) = delete;
    RowArena &operator=(const RowArena &) = delete;
    ~RowArena() { std::free(m_data); }

    size_t size() const { return m_size; }
    const char *data() const { return m_data; }
    void clear() { m_size = 0; }
    void release();
    void shrinkToFit();
    // Room for n more bytes at the end; write them, then advance().
    char *reserveTail(size_t n)
    {
        if (m_size + n > m_capacity)
            grow(m_size + n);
        return m_data + m_size;
    }
    void advance(size_t n) { m_size += n; }
    void append(const char *bytes, size_t n)
    {
        std::memcpy(reserveTail(n), bytes, n);
        m_size += n;
    }

private:
    void grow(size_t needed);
    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

struct Field
{
    QString name;
    fb::Kind kind = fb::Kind::Null;
    int scale = 0;
    int charLength = 0;   // longest text, in characters (0: no limit known)
    bool grouped = false; // show whole numbers and decimals with thousands grouping
};

class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Insert, Edit };
    Q_ENUM(State)

    DataSet(fb::Connection *connection, fb::Transaction *transaction, QObject *parent = nullptr);
    ~DataSet() override;

    // Configuration. Parameters of the write statements are filled from the
    // record by name; "OLD_<FIELD>" takes the value as it was read.
    void setSelectSql(const QString &sql);
    const QString &selectSql() const { return m_selectSql; }
    void setInsertSql(const QString &sql) { m_insertSql = sql; }
    void setUpdateSql(const QString &sql) { m_updateSql = sql; }
    void setDeleteSql(const QString &sql) { m_deleteSql = sql; }
    void setRefreshSql(const QString &sql) { m_refreshSql = sql; }
    // The insert, update and re-read statements stay prepared while the
    // connection is open (a statement changed above is prepared anew):
    // preparing costs more than running them, and posts come one after another.
    void setKeyField(const QString &field) { m_keyField = field.toUpper(); }
    const QString &keyField() const { return m_keyField; }
    void setGenerator(const QString &generator) { m_generator = generator; }
    // Parameters of the select that neither the master nor the record supply.
    void setParameter(const QString &name, const QVariant &value);
    void clearParameters() { m_params.clear(); }
    // A detail takes the values of its select's parameters from the master's
    // current record, by field name, and re-runs when that record changes.
    void setMaster(DataSet *master);
    DataSet *master() const { return m_master; }

    fb::Connection *connection() const { return m_connection; }
    fb::Transaction *transaction() const { return m_transaction; }

    // Life cycle.
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Insert || m_state == State::Edit; }
    // Close, re-run the select and return to the record with the same key.
    void fullRefresh();
    // Re-read the current record only.
    void refreshRecord();

    // Fields.
    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const { return m_fields[size_t(index)]; }
    int fieldIndex(const QString &name) const;   // -1 when absent; ignores case
    int requireField(const QString &name) const; // throws when absent
    void setGrouped(const QString &field, bool grouped);
    // The name the user knows a field by ("Adı Soyadı"), for messages about
    // it; the field's own name when none is set. Kept across opens.
    void setCaption(const QString &field, const QString &caption);
    QString caption(int field) const;

    // Records as the filter lets them through, in the current order.
    int recordCount() const;
    int currentIndex() const { return m_current; }
    bool isEmpty() const { return recordCount() == 0; }
    // Moves post a pending record first (and drop an untouched new one).
    void setCurrentIndex(int row);
    void first() { setCurrentIndex(0); }
    void last() { setCurrentIndex(recordCount() - 1); }
    void next() { setCurrentIndex(m_current + 1); }
    void prior() { setCurrentIndex(m_current - 1); }
    bool locate(const QString &field, const QVariant &value);

    // Values. row is a visible row; the current record shows its pending edits.
    QVariant value(int row, int field) const;
    QString displayText(int row, int field) const;
    // Binary blobs are read from the database when asked for.
    QByteArray blob(int row, int field) const;
    QVariant fieldValue(const QString &name) const;
    QString fieldText(const QString &name) const;
    QByteArray fieldBlob(const QString &name) const;
    // Writing into the current record puts it into editing when browsing.
    void setFieldValue(const QString &name, const QVariant &value);
    void setFieldValue(int field, const QVariant &value);
    // Text in the program's formats; throws InputError when it does not convert.
    void setFieldText(const QString &name, const QString &text);
    void setFieldText(int field, const QString &text);
    QVariant keyValue() const; // key of the current record

    // Editing.
    void insert(); // begins a new record at the end, with its key drawn
    void edit();   // on an empty data set this begins a new record
    void post();
    void cancel();
    void remove(); // deletes the current record at once
    bool isModified() const { return m_modified; }
    // Editors bound to the set hand over text still being typed before a post
    // (a flush may throw InputError, and then nothing is posted). A flush is
    // dropped when its owner is destroyed.
    void addEditorFlush(QObject *owner, std::function<void()> flush);

    // Filtering and ordering, applied over the rows held.
    using Filter = std::function<bool(const DataSet &, int sourceRow)>;
    void setFilter(Filter filter);
    void clearFilter() { setFilter(nullptr); }
    bool isFiltered() const { return bool(m_filter); }
    const Filter &filter() const { return m_filter; }
    // Rows whose folded display text of each given field contains the folded
    // needle (Turkish-aware, ignoring case). Empty needles are ignored.
    void setTextFilter(const QList<QPair<int, QString>> &criteria);
    // Order by display text in Turkish collation; field -1 restores the select's order.
    void sortByDisplayText(int field, Qt::SortOrder order = Qt::AscendingOrder);
    int sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Rows held, whatever the filter (for exports and tests).
    int sourceRowCount() const { return int(m_rows.size()); }
    int sourceRow(int row) const;
    QVariant sourceValue(int sourceRow, int field) const;
    QString sourceDisplayText(int sourceRow, int field) const;

    // The stored bytes of a field of a held row: two rows hold the same value
    // exactly when these are equal, which lets a caller work a text out once
    // per value. Empty for the record being edited (its value is not stored).
    QByteArrayView sourceValueBytes(int sourceRow, int field) const;
    // Sum of a number field over the rows the filter lets through (empty
    // values count as nothing), read without making a value of each cell.
    double sum(int field) const;
    // The sums of several fields in one walk over the rows.
    std::vector<double> sums(const std::vector<int> &fields) const;

    // Text of a value in the program's formats, as this field shows it.
    QString formatValue(int field, const QVariant &value) const;

signals:
    void aboutToReset();
    void reset(); // opened, closed, re-read, filtered or sorted: read everything again
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(ds::DataSet::State state);
    void fieldChanged(int field); // a value of the current record changed
    void afterPost();

private:
    void fetchAll(fb::Statement &s);
    void packRow(const fb::Statement &s, RowArena &out, int firstColumn = 0) const;
    void packValues(const std::vector<QVariant> &values, std::vector<char> &out) const;
    QVariant unpack(int sourceRow, int field) const;
    const char *fieldPointer(int sourceRow, int field) const;
    void storeRow(int sourceRow, const std::vector<char> &bytes);
    int appendRow(const std::vector<char> &bytes);
    void removeSourceRow(int sourceRow);
    void rebuildView();
    // Applies a change of filter or order, staying on the same record.
    void reorder(const std::function<void()> &change);
    void moveToKey(const QVariant &key);
    int viewRowOf(int sourceRow) const;
    // Fills a statement's parameters: from the record (and "OLD_" from the
    // original) when given, then the set's own parameters, then the master.
    void bindParameters(fb::Statement &s, const std::vector<QVariant> *record,
                        const std::vector<QVariant> *original, bool masterFirst) const;
    bool reread(const std::vector<QVariant> &record, std::vector<char> &out);
    // Runs the insert or update; an error the user can act on gets its sentence.
    void executeWrite(fb::Statement &s, const std::vector<QVariant> &written) const;
    fb::Statement &prepared(std::unique_ptr<fb::Statement> &slot, const QString &sql);
    void setState(State s);
    void setCurrentInternal(int row, bool force = false);
    void masterChanged();
    void transactionRolledBack();
    QVariant normalized(int field, const QVariant &value) const;
    // The record as the insert and update write it: blank text as NULL.
    std::vector<QVariant> writtenValues(const std::vector<QVariant> &record) const;
    QVariant keyOf(const std::vector<QVariant> &record) const;
    std::vector<QVariant> loadRecord(int sourceRow) const;
    void requireOpen() const;
    QVariant masterKeySnapshot() const;
    QStringList masterParameterNames() const;

    fb::Connection *m_connection;
    fb::Transaction *m_transaction;
    QString m_selectSql, m_insertSql, m_updateSql, m_deleteSql, m_refreshSql;
    QString m_keyField = QStringLiteral("ID");
    QString m_generator;
    QHash<QString, QVariant> m_params;
    QHash<QString, QString> m_captions; // by upper-case field name
    DataSet *m_master = nullptr;
    QVariant m_masterSnapshot;

    std::vector<Field> m_fields;
    QHash<QString, int> m_fieldByName;
    RowArena m_arena;           // packed rows, back to back
    size_t m_rowBytes = 0;      // most bytes a fetched row packs to, blobs aside
    std::vector<size_t> m_rows; // offset of each source row in the arena
    std::vector<int> m_view;    // visible rows as source rows (identity when unused)
    bool m_viewIsIdentity = true;
    int m_current = -1;
    State m_state = State::Inactive;

    // The record being edited or inserted.
    std::vector<QVariant> m_buffer;
    std::vector<QVariant> m_original;
    bool m_modified = false;
    int m_insertSourceRow = -1;
    int m_sourceRowBeforeInsert = -1; // where a cancelled new record returns to
    bool m_changingRows = false;      // a row is being added or removed

    std::unique_ptr<fb::Statement> m_insertStatement, m_updateStatement, m_refreshStatement;

    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_flushes;
    Filter m_filter;
    // Keys of records posted under the current filter: they stay in view, even
    // where the filter would hide them, until the filter changes.
    QSet<QString> m_pinned;
    int m_sortField = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Folded texts per field for the text filter, rebuilt when the rows change.
    mutable QHash<int, std::vector<QString>> m_foldCache;
    quint64 m_generation = 0;
    mutable quint64 m_foldGeneration = ~0ull;
};

} // namespace ds
