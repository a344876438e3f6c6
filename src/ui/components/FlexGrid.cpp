/*
 * Wraps a QTableView around its own FlexGridModel and converts the callers' numbering, where row 0
 * is the heading and data row r is model row r-1. m_row and m_col hold the chosen cell:
 * syncCurrentCell pushes them into the selection model, and onCurrentChanged pulls the user's
 * moves back. m_internal is raised around model changes and around syncCurrentCell, so
 * current-index changes made by code leave m_row and m_col as the caller set them. Column widths
 * are kept in pixels and converted at 15 twips per pixel.
 */
#include "ui/components/FlexGrid.h"

#include "ui/components/FlexGridModel.h"
#include "ui/components/TextDirection.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace velmora::ui {
FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new FlexGridModel(this)) {
    setModel(m_model);
    // Each cell reads in its own text's direction.
    setItemDelegate(new ReadingDirectionDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setSortingEnabled(false);
    // Every row has the same height, so the view never measures rows to lay them out.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The font height plus 6 pixels of padding gives the fixed height shared by every row.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(64); // 960 twips
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Column 0 is drawn with the palette's button brushes; changeEvent sets them again when the
    // palette changes.
    m_model->setFixedColumnBrushes(palette().button(), palette().buttonText());
    // Two columns give the fixed column plus one data column, which matches m_col starting at 1.
    setCols(2);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onCurrentChanged(current); });
    connect(this, &QAbstractItemView::doubleClicked, this, &FlexGrid::onDoubleClicked);
}

int FlexGrid::dataRows() const {
    return m_model->rowCount();
}

int FlexGrid::Rows() const {
    return dataRows() + 1;
}

int FlexGrid::Cols() const {
    return m_model->columnCount();
}

void FlexGrid::setRows(int rows) {
    m_internal = true;
    // The count includes the heading, so the model keeps rows-1 data rows; setRows(0) and
    // setRows(1) both leave none.
    m_model->setRows(std::max(1, rows) - 1);
    m_internal = false;
    // If the chosen row was removed, the grid falls back to no chosen row.
    if (m_row > dataRows())
        m_row = 0;
    syncCurrentCell();
}

void FlexGrid::setCols(int cols) {
    cols = std::max(1, cols);
    m_internal = true;
    m_model->setColumns(cols);
    m_internal = false;
    // Shrinking the grid moves the current column to the last one that remains.
    if (m_col >= cols)
        m_col = cols - 1;
    syncCurrentCell();
}

void FlexGrid::setColWidth(int col, int twips) {
    if (col >= 0 && col < Cols())
        setColumnWidth(col, static_cast<int>(std::lround(std::max(0, twips) / 15.0)));
}

int FlexGrid::ColWidth(int col) const {
    // ColWidth reads 67 pixels back as 1005 twips, so a width does not always come back exactly as
    // it was set.
    return col >= 0 && col < Cols() ? columnWidth(col) * 15 : 0;
}

QString FlexGrid::TextMatrix(int row, int col) const {
    if (col < 0 || col >= Cols() || row < 0 || row > dataRows())
        return {};
    return row == 0 ? m_model->heading(col) : m_model->cell(row - 1, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    if (col < 0 || col >= Cols() || row < 0 || row > dataRows())
        return;
    if (row == 0)
        m_model->setHeading(col, text);
    else
        m_model->setCell(row - 1, col, text);
}

void FlexGrid::Clear() {
    m_model->clearTexts();
}

void FlexGrid::AddItem(const QString& text) {
    AddRows({text.split(QLatin1Char('\t'))});
}

void FlexGrid::AddRows(const QList<QStringList>& rows) {
    m_internal = true;
    m_model->appendRows(rows);
    m_internal = false;
}

void FlexGrid::AddRowCells(std::vector<QString>&& cells) {
    m_internal = true;
    m_model->appendCells(std::move(cells));
    m_internal = false;
}

void FlexGrid::setRow(int row) {
    // A row out of range, and row 0 itself, clears the choice.
    m_row = row >= 1 && row <= dataRows() ? row : 0;
    syncCurrentCell();
}

void FlexGrid::setCol(int col) {
    if (col < 0 || col >= Cols())
        return;
    m_col = col;
    syncCurrentCell();
}

void FlexGrid::syncCurrentCell() {
    m_internal = true;
    if (m_row >= 1) {
        // The Rows flag selects the whole model row m_row-1, with m_col as the current column.
        selectionModel()->setCurrentIndex(m_model->index(m_row - 1, m_col),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        clearSelection();
        selectionModel()->clearCurrentIndex();
    }
    m_internal = false;
}

void FlexGrid::setSort(int order) {
    // The sort also needs a valid current column, which it sorts by.
    if ((order != SortAscending && order != SortDescending) || m_col < 0 || m_col >= Cols())
        return;
    m_internal = true;
    m_model->sortRows(m_col, order == SortDescending);
    m_internal = false;
    // The model carried the current cell along with its row; the chosen position stays.
    syncCurrentCell();
}

void FlexGrid::sortByKey(int order, const CellKey& key) {
    if ((order != SortAscending && order != SortDescending) || m_col < 0 || m_col >= Cols())
        return;
    m_internal = true;
    m_model->sortRowsByKey(m_col, order == SortDescending, key);
    m_internal = false;
    syncCurrentCell();
}

void FlexGrid::setColToolTip(int col, bool on) {
    m_model->setToolTipColumn(col, on);
}

int FlexGrid::compareCells(const QString& a, const QString& b) {
    return FlexGridModel::compareCells(a, b);
}

void FlexGrid::focusInEvent(QFocusEvent* event) {
    // Qt makes the first cell current when a view without one gets the focus; here that would
    // look like a choice the user never made.
    const bool wasInternal = m_internal;
    // Saving and restoring the flag keeps a focus event that arrives during another internal
    // change from clearing it too early.
    m_internal = true;
    QTableView::focusInEvent(event);
    m_internal = wasInternal;
    // With no chosen row, this undoes any current cell that Qt just set.
    if (m_row == 0)
        syncCurrentCell();
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (m_row >= 1)
            emit KeyEnter();
        // The key is accepted even when no row is chosen, so the base class never acts on it.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FlexGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        m_model->setFixedColumnBrushes(palette().button(), palette().buttonText());
    QTableView::changeEvent(event);
}

void FlexGrid::onCurrentChanged(const QModelIndex& current) {
    // clearCurrentIndex reports an invalid index, and changes made by code are already reflected
    // in m_row and m_col.
    if (m_internal || !current.isValid())
        return;
    m_row = current.row() + 1;
    m_col = std::max(0, current.column());
}

void FlexGrid::onDoubleClicked(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // This sets the chosen row directly, so DblClick sees the clicked row even if currentChanged
    // has not updated it.
    m_row = index.row() + 1;
    emit DblClick();
}

} // namespace velmora::ui
