/*
 * Shows the print-shop directory in a read-only, right-to-left table. The constructor sets each
 * column's heading and width from kColumns and adds a copy shortcut. showDirectory fills one row
 * per shop with sorting off, then turns sorting on with no column chosen and shows the note only
 * when there is one. Clicking a heading sorts, and the code column sorts by number through
 * CodeItem. Copy puts the selected rows on the clipboard as tab-separated lines, top to bottom.
 */
#include "ui/windows/meida.h"

#include "data/Cp1255.h"
#include "data/Numbers.h"
#include "tools/ShopDirectory.h"
#include "ui/FormBuilder.h"
#include "ui/components/TextDirection.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <array>

namespace velmora::ui {
namespace {

const ControlDef kControls[] = {
    {Kind::Label, "Label1", u"מידע על מכוני העתקות", 6000, 120, 5160, 375, kPt12Underline},
    {Kind::Table, "Table1", nullptr, 120, 600, 11040, 4200},
    {Kind::Label, "Label2", nullptr, 120, 4920, 11040, 420, kPt8},
};

// The enum values are the column indexes and ColumnCount is their number, so kColumns and the
// texts array in showDirectory must list the columns in this order.
enum Column { Name, Code, Telephone, Fax, Email, Address, ColumnCount };

struct ColumnDef {
    const char16_t* heading;
    int width; // twips
};
constexpr std::array<ColumnDef, ColumnCount> kColumns{{
    {u"שם המכון", 2700},
    {u"קוד", 600},
    {u"טלפון", 1500},
    {u"פקס", 1500},
    {u"דואר אלקטרוני", 2400},
    {u"כתובת", 2000},
}};

// A shop's code sorts as the number it is, as the program matches codes («7» with «007»).
class CodeItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    // Both codes are read as leading numbers. Equal numbers fall back to the text, so «007» and
    // «7» (both 7) still sort the same way each time: «007» first.
    bool operator<(const QTableWidgetItem& other) const override {
        const double mine = data::leadingNumber(data::toCp1255(text()));
        const double theirs = data::leadingNumber(data::toCp1255(other.text()));
        return mine != theirs ? mine < theirs : text() < other.text();
    }
};

} // namespace

meida::meida(WindowRegistry&, QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral(u"מידע על מכוני העתקות    Ver.1.1") + QString::fromUtf16(kCreditLine));
    setUpWindow(this, 11280, 5460);
    buildControls(this, kControls);
    Label1 = control<QLabel>(this, "Label1");
    Table1 = control<QTableWidget>(this, "Table1");
    Label2 = control<QLabel>(this, "Label2");

    // A Hebrew table: the first column at the right, the headings read from the right.
    Table1->setLayoutDirection(Qt::RightToLeft);
    Table1->setColumnCount(ColumnCount);
    for (int col = 0; col < ColumnCount; ++col) {
        const ColumnDef& def = kColumns.at(static_cast<std::size_t>(col));
        Table1->setHorizontalHeaderItem(col, new QTableWidgetItem(QString::fromUtf16(def.heading)));
        // The widths are in twips and are turned into pixels by twips().
        Table1->setColumnWidth(col, twips(def.width));
    }
    Table1->horizontalHeader()->setStretchLastSection(true);
    Table1->horizontalHeader()->setSortIndicatorShown(true);
    Table1->horizontalHeader()->setSectionsClickable(true);
    Table1->verticalHeader()->hide();
    // Rows fit one line of text plus 6 pixels; wrapping is turned off below to match.
    Table1->verticalHeader()->setDefaultSectionSize(Table1->fontMetrics().height() + 6);
    Table1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Table1->setWordWrap(false);
    // Each cell reads in its own text's direction: an e-mail address left to right.
    Table1->setItemDelegate(new ReadingDirectionDelegate(Table1));

    auto* copy = new QAction(Table1);
    copy->setShortcut(QKeySequence::Copy);
    // The copy key works while the focus is in the table or any of its children, and nowhere else
    // in the window.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Table1->addAction(copy);
    connect(copy, &QAction::triggered, this, &meida::Table1_Copy);

    setTabChain(this, {"Table1"});
}

void meida::showDirectory(const tools::ShopDirectory& directory) {
    // Filled unsorted, then shown in the directory's order until the user clicks a heading.
    Table1->setSortingEnabled(false);
    Table1->clearContents();
    Table1->setRowCount(static_cast<int>(directory.shops.size()));
    for (int row = 0; row < Table1->rowCount(); ++row) {
        const tools::ShopInfo& shop = directory.shops.at(row);
        const std::array<const QString*, ColumnCount> texts{&shop.name, &shop.code,  &shop.telephone,
                                                            &shop.fax,  &shop.email, &shop.address};
        for (int col = 0; col < ColumnCount; ++col) {
            const QString& text = *texts.at(static_cast<std::size_t>(col));
            auto* item = col == Code ? new CodeItem(text) : new QTableWidgetItem(text);
            // A text longer than its column reads whole in its tooltip. The cells are to read and
            // to copy, not to change.
            item->setToolTip(text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            Table1->setItem(row, col, item);
        }
    }
    // Indicator -1 marks no column as sorted, so turning sorting on keeps the directory's order.
    Table1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    Table1->setSortingEnabled(true);
    Label2->setText(directory.note);
    // An empty note hides the label, so no blank line is left under the table.
    Label2->setVisible(!directory.note.isEmpty());
}

QString meida::chosenRowsText() const {
    QList<int> rows;
    for (const QModelIndex& index : Table1->selectionModel()->selectedRows())
        rows.append(index.row());
    // selectedRows gives the rows in no set order; sorting puts them top to bottom as the table
    // shows them.
    std::sort(rows.begin(), rows.end());
    QString text;
    for (const int row : rows) {
        QStringList cells;
        for (int col = 0; col < ColumnCount; ++col) {
            const QTableWidgetItem* item = Table1->item(row, col);
            // A missing item copies as an empty cell, which keeps the columns aligned.
            cells.append(item ? item->text() : QString());
        }
        // Two selected rows give two lines, each with six tab-separated cells and a closing
        // newline.
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

void meida::Table1_Copy() {
    const QString text = chosenRowsText();
    // With nothing selected the text is empty, and the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

} // namespace velmora::ui
