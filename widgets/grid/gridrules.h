#pragma once

// What every part of the data grid shares: its texts and layout-file keys, the
// cache of displayed texts the filter runs over, and the filter's rules.

#include "dataset/dataset.h"
#include "dataset/formats.h"

#include <QLineEdit>
#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gridimpl {

const QString FilterHint = QStringLiteral("Arama ve filtreleme için buraya tıklayın.");
const QString AllValuesText = QStringLiteral("(Tümü)");
const QString EmptyValueText = QStringLiteral("(Boş)");

// The grid whose criteria the data set's filter holds (data sets can be shared).
constexpr char FilterOwnerProperty[] = "dataGridFilterOwner";

const QString ViewSection = QStringLiteral("View");
const QString ColumnSectionPrefix = QStringLiteral("Column.");
const QString LayoutVersion = QStringLiteral("1");

constexpr int DropDownWidth = 16;

// Displayed texts of the data set's rows, by source row, worked out once and
// kept until the rows change: the filter runs over them on every keystroke.
class TextCache
{
public:
    // Cleared when the grid is gone: the filter it left on the data set then
    // works the texts out each time instead of trusting a cache nobody keeps.
    bool live = true;

    const QString &text(const ds::DataSet &d, int field, int src)
    {
        return get(m_text, d, field, src, false);
    }
    const QString &folded(const ds::DataSet &d, int field, int src)
    {
        return get(m_folded, d, field, src, true);
    }
    void clear()
    {
        m_text.clear();
        m_folded.clear();
    }
    void invalidate(int src)
    {
        for (Map *m : {&m_text, &m_folded})
            for (auto &[field, slot] : *m)
                if (src >= 0 && size_t(src) < slot.ok.size())
                    slot.ok[size_t(src)] = 0;
    }
    void erase(int src)
    {
        for (Map *m : {&m_text, &m_folded})
            for (auto &[field, slot] : *m)
                if (src >= 0 && size_t(src) < slot.ok.size()) {
                    slot.values.erase(slot.values.begin() + src);
                    slot.ok.erase(slot.ok.begin() + src);
                }
    }

private:
    struct BytesHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    struct Slot
    {
        std::vector<QString> values;
        std::vector<char> ok;
        // The stored bytes of a value -> the text kept for it.
        std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> seen;
    };
    using Map = std::unordered_map<int, Slot>;

    const QString &get(Map &m, const ds::DataSet &d, int field, int src, bool fold)
    {
        if (!live) {
            m_scratch = d.sourceDisplayText(src, field);
            if (fold)
                m_scratch = ds::formats::fold(m_scratch);
            return m_scratch;
        }
        Slot &s = m[field];
        const size_t n = size_t(d.sourceRowCount());
        if (s.ok.size() > n) { // rows went away behind our back
            s.values.clear();
            s.ok.clear();
            s.seen.clear();
        }
        if (s.ok.size() < n) {
            s.values.resize(n);
            s.ok.resize(n, 0);
        }
        if (!s.ok[size_t(src)]) {
            // Rows repeat their texts (a plate, a date, a job type): a text
            // seen before is folded once and shares its memory with the rows
            // that hold it.
            const QByteArrayView bytes = d.sourceValueBytes(src, field);
            const std::string_view key(bytes.data(), size_t(bytes.size()));
            const auto seen = bytes.isEmpty() ? s.seen.end() : s.seen.find(key);
            if (seen != s.seen.end()) {
                s.values[size_t(src)] = seen->second;
            } else {
                QString t = d.sourceDisplayText(src, field);
                QString value = fold ? ds::formats::fold(t) : std::move(t);
                if (!bytes.isEmpty() && s.seen.size() < MaxSeenTexts)
                    s.seen.emplace(std::string(key), value);
                s.values[size_t(src)] = std::move(value);
            }
            s.ok[size_t(src)] = 1;
        }
        return s.values[size_t(src)];
    }

    // Texts remembered per field for sharing; a field whose texts hardly
    // repeat stops being remembered there.
    static constexpr size_t MaxSeenTexts = 65536;

    Map m_text, m_folded;
    QString m_scratch;
};

// The criteria of a grid: folded needles the folded text must contain, and
// texts the displayed text must equal; all must hold. Each names its field,
// so that a criterion left on a data set that has since been re-opened with
// other fields lets every row through instead of filtering a stranger.
struct Criterion
{
    int field;
    QString fieldName;
    QString text;
};

struct FilterSpec
{
    std::vector<Criterion> contains;
    std::vector<Criterion> equals;
    bool empty() const { return contains.empty() && equals.empty(); }
};

inline bool stale(const ds::DataSet &d, const Criterion &c)
{
    return c.field >= d.fieldCount() || d.field(c.field).name != c.fieldName;
}

inline bool passes(TextCache &cache, const ds::DataSet &d, int src, const FilterSpec &rules)
{
    for (const Criterion &c : rules.equals)
        if (!stale(d, c) && cache.text(d, c.field, src) != c.text)
            return false;
    for (const Criterion &c : rules.contains)
        if (!stale(d, c) && !cache.folded(d, c.field, src).contains(c.text))
            return false;
    return true;
}

inline QString alignmentName(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("Right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("Center");
    return QStringLiteral("Left");
}

inline std::optional<Qt::Alignment> alignmentFromName(const QString &name)
{
    if (name.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0)
        return Qt::AlignLeft;
    if (name.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        return Qt::AlignRight;
    if (name.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0)
        return Qt::AlignHCenter;
    return std::nullopt;
}

// Text of a date or time editor: its mask's separators alone mean "empty".
inline QString editorText(const QLineEdit *e)
{
    const QString t = e->text();
    if (e->inputMask().isEmpty())
        return t;
    for (const QChar c : t)
        if (c.isLetterOrNumber())
            return t;
    return QString();
}

} // namespace gridimpl
