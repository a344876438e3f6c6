#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;

namespace velmora::tools {
struct ShopDirectory;
}

namespace velmora::ui {

class WindowRegistry;

// "Information on print shops" (meida): every shop of the directory that the start step
// downloaded, one a row, with its name, code, telephone, fax, e-mail and address. A click on a
// column's heading sorts the rows by it (again: the other way round); Ctrl+C copies the chosen
// rows as text, a TAB between the cells and a line per row, for a spreadsheet or a letter.
class meida : public QWidget {
    Q_OBJECT
public:
    explicit meida(WindowRegistry& registry, QWidget* parent = nullptr);

    QLabel* Label1;       // title
    QTableWidget* Table1; // the shops
    QLabel* Label2;       // what the directory lacks, when it lacks something

    // Fills the table with the directory's shops in the directory's order.
    void showDirectory(const tools::ShopDirectory& directory);

    // The chosen rows as the clipboard receives them, in the order the table shows them.
    QString chosenRowsText() const;

    void Table1_Copy(); // Ctrl+C
};

} // namespace velmora::ui
