/*
 * Sets up the account search window, for the party the orders were charged to. It follows the same
 * layout and flow as the project window, with its own controls and SearchKey::Account for loading,
 * narrowing and searching.
 */
#include "ui/windows/hipus2.h"

#include "ui/CaptionButton.h"
#include "ui/FormBuilder.h"
#include "ui/HistorySearch.h"
#include "ui/WindowRegistry.h"
#include "ui/components/EditCombo.h"
#include "ui/windows/tavla.h"

#include <QLabel>
#include <QLineEdit>

namespace velmora::ui {
namespace {

const ControlDef kControls[] = {
    {Kind::List, "Comboh2", nullptr, 120, 600, 4575, 315, kWindowFont},
    {Kind::Button, "Commandh2", u"לבחור", 120, 1560, 1575, 615, kPt9},
    {Kind::TextBox, "Texth2", nullptr, 4800, 600, 615, 285, kWindowFont},
    {Kind::Label, "Label1", u"בחירת  על  חשבון", 240, 120, 3735, 255, kPt9},
    {Kind::Button, "Command1", u"Help עזרה", 1920, 1560, 1335, 615, kWindowFont},
};

} // namespace

hipus2::hipus2(WindowRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry) {
    // This title ends with kCreditLineNoPhone, where the other search windows use kCreditLine.
    setWindowTitle(QStringLiteral(u"חיפוש Ver 1.1.") + QString::fromUtf16(kCreditLineNoPhone));
    setUpWindow(this, 6165, 3195);
    buildControls(this, kControls);
    Comboh2 = control<EditCombo>(this, "Comboh2");
    Commandh2 = control<CaptionButton>(this, "Commandh2");
    Texth2 = control<QLineEdit>(this, "Texth2");
    Label1 = control<QLabel>(this, "Label1");
    Command1 = control<CaptionButton>(this, "Command1");
    setTabChain(this, {"Comboh2", "Commandh2", "Texth2", "Command1"});

    connect(Commandh2, &QPushButton::clicked, this, &hipus2::Commandh2_Click);
    // Enter in the type-ahead box or in the list's edit line searches, as "לבחור" does.
    pressOnEnter(Texth2, Commandh2);
    pressOnEnter(Comboh2->lineEdit(), Commandh2);
    connect(Command1, &QPushButton::clicked, this, &hipus2::Command1_Click);
    connect(Texth2, &QLineEdit::textChanged, this, &hipus2::Texth2_Change);

    // The loading step: an empty filter, then the list.
    Texth2->clear();
    // The list is loaded for the account key once the filter is empty.
    loadSelectionList(registry, this, Comboh2, history::SearchKey::Account);
}

void hipus2::Commandh2_Click() {
    // As in the other search windows, a search is refused while a shop template request is
    // waiting.
    if (refuseWhileShopSearchWaits(m_registry, this))
        return;
    findPreviousOrders(m_registry, this, history::SearchKey::Account, Comboh2->Text());
    // The search template is copied only after the orders are found, and tavla opens last to show
    // them.
    copySearchTemplate(m_registry, this);
    m_registry.open<tavla>();
}

void hipus2::Command1_Click() {
    // The account window names its help page by the fixed path of the data directory.
    m_registry.showHelp(m_registry.helpPage(4));
}

void hipus2::Texth2_Change() {
    // Narrowing reads the whole filter text on every change.
    narrowSelectionList(m_registry, Comboh2, history::SearchKey::Account, Texth2->text());
}

} // namespace velmora::ui
