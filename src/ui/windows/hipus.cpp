#include "ui/windows/hipus.h"

#include "data/Cp1255.h"
#include "history/JournalSearch.h"
#include "history/SearchTemplate.h"
#include "history/SelectionList.h"
#include "ui/CaptionButton.h"
#include "ui/FormBuilder.h"
#include "ui/HistorySearch.h"
#include "ui/WindowRegistry.h"
#include "ui/components/Dialogs.h"
#include "ui/components/EditCombo.h"
#include "ui/windows/tavla.h"

#include <QLabel>
#include <QLineEdit>

namespace velmora::ui {
namespace {

const ControlDef kControls[] = {
    {Kind::List, "Comboh", nullptr, 360, 600, 5055, 315, kWindowFont},
    {Kind::Button, "Commandh", u"לבחור", 960, 1560, 2175, 735, kPt9},
    {Kind::Label, "Label1", u"בחירת  מכון  התקות", 1440, 120, 2535, 375, kPt12Underline},
    {Kind::TextBox, "Texth1", nullptr, 5640, 600, 495, 315, kWindowFont},
    {Kind::Button, "Command1", u"Help עזרה", 3360, 1560, 1095, 735, kWindowFont},
};

} // namespace

hipus::hipus(WindowRegistry& registry, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry) {
    setWindowTitle(QStringLiteral(u"  חיפוש   Ver.1.1") + QString::fromUtf16(kCreditLine));
    setUpWindow(this, 6435, 3195);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xFF, 0x00, 0xFF));
    setPalette(background);
    setAutoFillBackground(true);
    buildControls(this, kControls);
    Comboh = control<EditCombo>(this, "Comboh");
    Commandh = control<CaptionButton>(this, "Commandh");
    Label1 = control<QLabel>(this, "Label1");
    Texth1 = control<QLineEdit>(this, "Texth1");
    Command1 = control<CaptionButton>(this, "Command1");
    Comboh->setKeepsShopCode(true);
    Inet1 = &registry.shopTemplate();
    setTabChain(this, {"Comboh", "Commandh", "Texth1", "Command1"});

    connect(Commandh, &QPushButton::clicked, this, &hipus::Commandh_Click);
    // Enter in the type-ahead box or in the list's edit line searches, as "לבחור" does.
    pressOnEnter(Texth1, Commandh);
    pressOnEnter(Comboh->lineEdit(), Commandh);
    connect(Command1, &QPushButton::clicked, this, &hipus::Command1_Click);
    connect(Texth1, &QLineEdit::textChanged, this, &hipus::Texth1_Change);
    // The button stays disabled while the search's template is on its way.
    connect(Inet1, &history::ShopTemplateRequest::finished, this, [this] { Commandh->setEnabled(true); });
    connect(Inet1, &history::ShopTemplateRequest::dropped, this, [this] { Commandh->setEnabled(true); });

    // The loading step: an empty filter, the scratch file ruf25.htm gone, the shops listed.
    Texth1->clear();
    (void)history::removeShopListScratch(registry.dataDir());
    loadSelectionList(registry, this, Comboh, history::SearchKey::PrintShop);
}

void hipus::Commandh_Click() {
    const QString selection = Comboh->Text();
    const QByteArray selectionBytes = data::toCp1255(selection);
    if (!history::namesPrintShop(selectionBytes)) {
        Dialogs::message(this, QStringLiteral(u"לא נבחר מכון העתקות!"));
        return;
    }
    findPreviousOrders(m_registry, this, history::SearchKey::PrintShop, selection);
    // The shop's template from the server in use, as the submission asks it; the table comes
    // when it is in (also when this window was closed meanwhile).
    Commandh->setEnabled(false);
    requestShopTemplate(m_registry, selectionBytes);
}

void hipus::Command1_Click() {
    m_registry.showHelp(m_registry.helpPage(2));
}

void hipus::Texth1_Change() {
    narrowSelectionList(m_registry, Comboh, history::SearchKey::PrintShop, Texth1->text());
}

} // namespace velmora::ui
