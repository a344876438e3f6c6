#pragma once

#include "ui/windows/SelectionWindow.h"

namespace velmora::ui {

// Choose a project, then search its previous orders.
class hipus1 : public SelectionWindow {
    Q_OBJECT
public:
    explicit hipus1(WindowRegistry& registry, QWidget* parent = nullptr);

    EditCombo* Comboh1;
    CaptionButton* Commandh1;
    QLineEdit* Texth1; // type-ahead filter for the list

    void Commandh1_Click() { choose(); }
    void Command1_Click() { help(); }
    void Texth1_Change() { narrow(); }
};

} // namespace velmora::ui
