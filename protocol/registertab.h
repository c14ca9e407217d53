#pragma once

// The frame of a register tab of the main window (personnel, vehicles, job
// cards): an editor panel over the current record with the five buttons of
// the record editing protocol beside it, the export button at the right end,
// and below them the register's grid, all over one data set. The frame wires
// the buttons and the grid's focused-row event to the protocol and the
// export button to the spreadsheet export of the grid; a tab adds its
// editors (through form()), its columns and its own buttons.

#include "dataset/dataset.h"
#include "protocol/editprotocol.h"
#include "widgets/datagrid.h"
#include "widgets/formbuilder.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace protocol {

class RegisterTab : public QWidget
{
    Q_OBJECT
public:
    struct Names
    {
        const char *panel; // "Panel4"
        const char *grid;  // "cxGrid1"
        const char *view;  // "cxGridDBBandedTableView1", and the stem of the column names
        // Add, Edit, Delete, Save, Cancel: object names and captions.
        std::array<const char *, 5> buttons;
        std::array<QString, 5> captions;
        const char *exportButton; // "cxButton25"
        // Writes the grid to a spreadsheet file (the lists' export).
        std::function<void(DataGrid &, QWidget *)> exportGrid;
    };

    RegisterTab(ds::DataSet *dataSet, const Names &names, QWidget *parent = nullptr);
    ~RegisterTab() override;

    ds::DataSet *dataSet() const { return m_dataSet; }
    EditorPanelUnit *unit() const { return m_unit; }
    DataGrid *grid() const { return m_grid; }
    QWidget *panel() const { return m_panel; }
    QPushButton *button(int role) const { return m_buttons[size_t(role)]; }
    QPushButton *exportButton() const { return m_export; }

    enum Role { Add, Edit, Delete, Save, Cancel };

    // The commands of the five buttons, the export and the focused-row rule.
    bool addClick() { return m_unit->add(); }
    bool editClick() { return m_unit->edit(); }
    bool deleteClick() { return m_unit->remove(); }
    bool saveClick() { return m_unit->save(); }
    bool cancelClick() { return m_unit->cancel(); }
    void exportClick();
    void focusedRecordChanged() { m_unit->focusedRowChanged(); }

    // A grid column of the field, named after the view and the field.
    GridColumn column(const char *field, const QString &caption, int width) const;

protected:
    // The editors of the panel, laid out in columns.
    FormBuilder &form() { return *m_form; }
    // A button of the tab's own, between the protocol buttons and the export
    // button (stacked top down in the order added).
    QPushButton *addOwnButton(const char *name, const QString &caption);
    // A strip of the tab's own between the editor area and the grid.
    void addStrip(QWidget *strip);
    // Ends the building: the form's Tab order, the editor that takes the focus
    // on Add and Edit, and the layout's start state. editorAreaHeight 0 lets
    // the panel decide.
    void finishBuilding(QWidget *firstEditor, int editorAreaHeight = 0);

    static QPushButton *makeButton(const char *name, const QString &caption, QWidget *parent);

private:
    ds::DataSet *m_dataSet;
    QString m_viewName;
    QWidget *m_panel;
    QWidget *m_editorArea;
    QVBoxLayout *m_ownButtons;
    QVBoxLayout *m_layout;
    std::array<QPushButton *, 5> m_buttons{};
    QPushButton *m_export;
    DataGrid *m_grid;
    EditorPanelUnit *m_unit;
    std::function<void(DataGrid &, QWidget *)> m_exportGrid;
    std::unique_ptr<FormBuilder> m_form;
};

} // namespace protocol
