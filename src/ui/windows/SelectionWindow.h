#pragma once

#include "history/SearchKey.h"

#include <QWidget>

#include <span>

class QLabel;
class QLineEdit;

namespace velmora::ui {

class CaptionButton;
class EditCombo;
struct ControlDef;
class WindowRegistry;

// What the project and the account windows (hipus1, hipus2) are made of: a list of known names
// loaded from its file, a type-ahead box that narrows it, "לבחור", which searches the journal for
// the chosen name, copies the local template into sbl.htm and shows the previous-orders table, and
// a help button. The two windows differ only in their design and their search key.
class SelectionWindow : public QWidget {
    Q_OBJECT
public:
    struct Design {
        history::SearchKey key;
        const char16_t* title; // the caption before the credit line
        const char16_t* credit;
        int widthTwips;
        int heightTwips;
        std::span<const ControlDef> controls;
        // The names of the list, the choose button and the type-ahead box among the controls.
        const char* list;
        const char* choose;
        const char* box;
        int helpPage; // help1.htm .. help5.htm
    };

    QLabel* Label1;
    CaptionButton* Command1; // help

protected:
    SelectionWindow(WindowRegistry& registry, const Design& design, QWidget* parent);

    void choose(); // search the previous orders of the chosen entry
    void help();
    void narrow(); // narrow the list to the typed beginning

    EditCombo* m_list;
    CaptionButton* m_choose;
    QLineEdit* m_box;

private:
    WindowRegistry& m_registry;
    const Design& m_design;
};

} // namespace velmora::ui
