#pragma once

// A property list: labelled rows, caption on the left and an editor on the
// right, in a grid with lines, all bound to the current record of one data
// set (the company and user definition windows). The rows are the editors of
// widgets/dbedits.h; Enter moves to the next row as Tab does. The list shows
// only the current record and offers no way to move to another.

#include <QColor>
#include <QScrollArea>

class QGridLayout;
class QLabel;
class DbTextEditor;

namespace ds {
class DataSet;
}

class DbPropertyList : public QScrollArea
{
    Q_OBJECT
public:
    enum class Editor {
        Text,     // one line
        Password, // one line, typed characters shown as mask characters
        Memo,     // several lines
        Date,
        Time,
        Integer, // whole number with up and down steps
        Check,   // "True"/"False" check box
        Combo,   // text offered from a list (fill it through editor())
    };

    explicit DbPropertyList(QWidget *parent = nullptr);

    // Binds every row, those added before and after, to the data set.
    void setDataSet(ds::DataSet *dataSet);
    ds::DataSet *dataSet() const { return m_dataSet; }

    // Adds a row at the end and returns its index.
    int addRow(const QString &caption, const QString &field, Editor editor = Editor::Text);
    int rowCount() const { return int(m_rows.size()); }
    // The row of a field (ignoring case), or -1.
    int rowOfField(const QString &field) const;

    QLabel *captionLabel(int row) const;
    DbTextEditor *editor(int row) const;
    QWidget *editorWidget(int row) const;

    void setCaptionColor(int row, const QColor &color);
    // A read-only row shows its value and never takes the focus.
    void setRowReadOnly(int row, bool readOnly);
    bool isRowReadOnly(int row) const;
    void setRowVisible(int row, bool visible);
    bool isRowVisible(int row) const;
    // The colour of the values.
    void setValueColor(const QColor &color);

    // Puts the focus into the row's editor with its text selected.
    void focusRow(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QString field;
        QLabel *caption;
        DbTextEditor *editor;
        QWidget *widget;
        bool readOnly = false;
        bool visible = true;
    };
    void styleValue(QWidget *widget);

    ds::DataSet *m_dataSet = nullptr;
    QWidget *m_grid;
    QGridLayout *m_layout;
    std::vector<Row> m_rows;
    QColor m_valueColor;
};
