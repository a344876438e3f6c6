#pragma once

#include <QComboBox>
#include <QString>

namespace velmora::ui {

class EntryLineEdit;

// A drop-down list whose edit line also takes typed text, with the rules the program's lists
// rely on:
// - Text() is the edit text: the chosen entry or whatever was typed.
// - ListIndex() is the position of the chosen entry, or -1 whenever the edit text was typed or
//   changed by hand, even when the typed text equals an entry (no completion, no matching).
// - AddItem() appends at the end (entries keep the order in which they were added) and never
//   chooses an entry by itself; the edit text stays as it was.
// - Clear() removes every entry, empties the edit text and chooses nothing.
// - setListIndex(i) counts as a choice: the edit text becomes entry i and Click() is raised,
//   also when i is already the chosen index. setListIndex(-1) chooses nothing and empties the
//   edit text without Click(). An index out of range changes nothing and returns false.
// - A choice by the user from the drop-down (mouse, keyboard, wheel) raises Click() too.
// - setText() from the program counts like typing: the index becomes -1 and no Click() follows.
// - Whatever the program or a choice puts into the edit line shows from its start
//   (showProgramTextFromStart); typed text reads in its own direction.
// - The drop-down is at least as wide as its longest entry, so that every entry reads whole (it
//   may be wider than the box).
// - A list of print shops (setKeepsShopCode) shows an entry too long for the box with the start of
//   its name and its code in sight (EntryLineEdit), and the whole entry as the box's tooltip.
class EditCombo : public QComboBox {
    Q_OBJECT
public:
    explicit EditCombo(QWidget* parent = nullptr);

    QString Text() const;
    void setText(const QString& text);

    int ListIndex() const { return m_index; }
    bool setListIndex(int index);

    void AddItem(const QString& entry);
    void Clear();
    int ListCount() const { return count(); }
    // Entry i, or the empty text when there is no such entry.
    QString List(int index) const;

    // For lists of print-shop entries: see the class comment.
    void setKeepsShopCode(bool on);
    EntryLineEdit* entryLine() const { return m_line; }

    // The width the drop-down needs for its longest entry, in pixels.
    int popupWidthNeeded() const;
    void showPopup() override;

signals:
    // A choice from the list, by the user or by setListIndex.
    void Click();

private:
    void onActivated(int index);
    void onTextEdited();

    EntryLineEdit* m_line;
    int m_index = -1;
};

} // namespace velmora::ui
