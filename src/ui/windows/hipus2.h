#pragma once

#include "ui/windows/SelectionWindow.h"

namespace velmora::ui {

// Choose a party the orders were charged to ("על חשבון"), then search its previous orders.
class hipus2 : public SelectionWindow {
    Q_OBJECT
public:
    explicit hipus2(WindowRegistry& registry, QWidget* parent = nullptr);

    EditCombo* Comboh2;
    CaptionButton* Commandh2;
    QLineEdit* Texth2; // type-ahead filter for the list

    void Commandh2_Click() { choose(); }
    // The account window names its help page by the fixed path of the data directory.
    void Command1_Click() { help(); }
    void Texth2_Change() { narrow(); }
};

} // namespace velmora::ui
