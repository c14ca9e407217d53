/*
 * Builds a register tab in its constructor: an editor area holding the panel, a fixed-width grid
 * of the five protocol buttons and a right-hand column for the tab's own buttons and the export
 * button, with the data grid below. An EditorPanelUnit is then made over the panel and buttons,
 * and each button's clicked signal is connected to its command. A subclass adds editors through
 * form(), columns through column(), and buttons and strips through addOwnButton and addStrip.
 * finishBuilding, which fixes the editor area's height and applies the protocol's start state,
 * comes last.
 */
#include "protocol/registertab.h"

#include "widgets/errorreport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace protocol {

QPushButton *RegisterTab::makeButton(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, pressing Enter does not click a focused button the way a dialog's
    // default button would be clicked.
    b->setAutoDefault(false);
    return b;
}

RegisterTab::RegisterTab(ds::DataSet *dataSet, const Names &names, QWidget *parent)
    : QWidget(parent), m_dataSet(dataSet), m_viewName(QLatin1String(names.view)),
      m_exportGrid(names.exportGrid)
{
    // 1. The editor area: the panel, the protocol buttons, the tab's own
    // buttons and the export button at the right end.
    m_editorArea = new QWidget(this);
    auto *area = new QHBoxLayout(m_editorArea);
    area->setContentsMargins(4, 4, 4, 4);
    m_panel = new QWidget(m_editorArea);
    m_panel->setObjectName(QLatin1String(names.panel));
    m_form = std::make_unique<FormBuilder>(m_panel, dataSet);
    area->addWidget(m_panel);

    auto *commands = new QGridLayout;
    // names.buttons and names.captions are indexed in Role order: Add, Edit, Delete, Save, Cancel.
    for (size_t i = 0; i < 5; ++i)
        m_buttons[i] = makeButton(names.buttons[i], names.captions[i], m_editorArea);
    // Add, Edit and Delete span both columns in rows 0 to 2, Save and Cancel share row 3, and the
    // stretch in row 4 keeps them at the top.
    for (int i = 0; i < 3; ++i) {
        m_buttons[size_t(i)]->setMinimumHeight(34);
        commands->addWidget(m_buttons[size_t(i)], i, 0, 1, 2);
    }
    commands->addWidget(m_buttons[Save], 3, 0);
    commands->addWidget(m_buttons[Cancel], 3, 1);
    commands->setRowStretch(4, 1);
    auto *commandBox = new QWidget(m_editorArea);
    commandBox->setLayout(commands);
    commandBox->setFixedWidth(190);
    area->addWidget(commandBox);

    area->addStretch(1);

    // At the right end: the tab's own buttons at the top, the export button
    // at the bottom.
    m_ownButtons = new QVBoxLayout;
    m_ownButtons->setContentsMargins(0, 0, 0, 0);
    // The column starts as [stretch, export]; addOwnButton relies on these two items being last.
    m_ownButtons->addStretch(1);
    m_export = makeButton(names.exportButton, QStringLiteral("Listeyi Excel'e \nAktar >>"), this);
    QFont bold = m_export->font();
    bold.setBold(true);
    m_export->setFont(bold);
    m_export->setMinimumSize(120, 44);
    m_ownButtons->addWidget(m_export, 0, Qt::AlignRight);
    area->addLayout(m_ownButtons);

    // 2. The register's grid: read-only rows, a filter row, a footer.
    m_grid = new DataGrid(dataSet, this);
    m_grid->setObjectName(QLatin1String(names.grid));
    // The view's name is also the stem that column() puts in front of each field name.
    m_grid->view()->setObjectName(m_viewName);
    m_grid->setRowHeight(25);
    m_grid->setHeaderHeight(23);
    m_grid->setFilterRowVisible(true);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_editorArea);
    // Stretch factor 1 gives the grid all the height the fixed editor area leaves.
    m_layout->addWidget(m_grid, 1);

    // 3. The record editing protocol.
    m_unit = new EditorPanelUnit(
        dataSet, m_panel,
        {m_buttons[Add], m_buttons[Edit], m_buttons[Delete], m_buttons[Save], m_buttons[Cancel]},
        this);
    connect(m_buttons[Add], &QPushButton::clicked, this, &RegisterTab::addClick);
    connect(m_buttons[Edit], &QPushButton::clicked, this, &RegisterTab::editClick);
    connect(m_buttons[Delete], &QPushButton::clicked, this, &RegisterTab::deleteClick);
    connect(m_buttons[Save], &QPushButton::clicked, this, &RegisterTab::saveClick);
    connect(m_buttons[Cancel], &QPushButton::clicked, this, &RegisterTab::cancelClick);
    connect(m_export, &QPushButton::clicked, this, &RegisterTab::exportClick);
    // The grid's focused-row change is what turns Edit and Delete on or off after the start state.
    connect(m_grid, &DataGrid::focusedRowChanged, this, &RegisterTab::focusedRecordChanged);
}

RegisterTab::~RegisterTab() = default;

void RegisterTab::exportClick()
{
    // With no exportGrid the button does nothing; export errors go through guarded instead of
    // propagating.
    if (m_exportGrid)
        guarded(this, [&] { m_exportGrid(*m_grid, this); });
}

// For a view named "View1" and the field "ADI", the column is named "View1ADI". Register columns
// can be neither focused nor edited.
GridColumn RegisterTab::column(const char *field, const QString &caption, int width) const
{
    GridColumn c;
    c.name = m_viewName + QLatin1String(field);
    c.field = QLatin1String(field);
    c.caption = caption;
    c.width = width;
    c.focusable = false;
    c.editable = false;
    return c;
}

QPushButton *RegisterTab::addOwnButton(const char *name, const QString &caption)
{
    auto *b = makeButton(name, caption, m_editorArea);
    b->setMinimumHeight(28);
    // Below the ones added before, above the stretch and the export button.
    m_ownButtons->insertWidget(m_ownButtons->count() - 2, b);
    return b;
}

void RegisterTab::addStrip(QWidget *strip)
{
    // Index 1 sits between the editor area and the grid: [area, grid] becomes [area, s1, grid],
    // and a second strip gives [area, s2, s1, grid].
    m_layout->insertWidget(1, strip);
}

void RegisterTab::finishBuilding(QWidget *firstEditor, int editorAreaHeight)
{
    // The form is finished before the height is taken, so the size hint includes its editors.
    m_form->finish();
    if (editorAreaHeight > 0)
        m_editorArea->setFixedHeight(editorAreaHeight);
    else
        m_editorArea->setFixedHeight(m_editorArea->sizeHint().height());
    m_unit->setFirstEditor(firstEditor);
    // Without this call Edit, Delete, Save and Cancel keep their initial enabled state and the
    // panel stays enabled.
    m_unit->applyStartState();
}

} // namespace protocol
