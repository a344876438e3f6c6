/*
 * Sets up the print-shop search window and its template request. The constructor builds the
 * controls, makes a transfer and a ShopTemplateRequest over it, and wires the buttons, Enter keys,
 * filter and transfer state changes. It then clears the filter, removes the shop-list scratch file
 * and loads the shops. Commandh_Click checks the choice, finds the shop's previous orders and
 * fetches its template with failover between servers. It then opens tavla.
 */
#include "ui/windows/hipus.h"

#include "data/Cp1255.h"
#include "history/JournalSearch.h"
#include "history/SearchTemplate.h"
#include "history/SelectionList.h"
#include "platform/Inet.h"
#include "ui/CaptionButton.h"
#include "ui/FormBuilder.h"
#include "ui/HistorySearch.h"
#include "ui/WindowRegistry.h"
#include "ui/components/Dialogs.h"
#include "ui/components/EditCombo.h"
#include "ui/windows/tavla.h"

#include <QPointer>

#include <QLabel>
#include <QLineEdit>

namespace velmora::ui {
namespace {

// The object names here are the ones control<> and setTabChain look the widgets up by.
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
    Inet1 = registry.makeTransfer(this);
    m_templateRequest = new history::ShopTemplateRequest(*Inet1, registry.dataDir(), this);
    setTabChain(this, {"Comboh", "Commandh", "Texth1", "Command1"});

    connect(Commandh, &QPushButton::clicked, this, &hipus::Commandh_Click);
    // Enter in the type-ahead box or in the list's edit line searches, as "לבחור" does.
    pressOnEnter(Texth1, Commandh);
    pressOnEnter(Comboh->lineEdit(), Commandh);
    connect(Command1, &QPushButton::clicked, this, &hipus::Command1_Click);
    connect(Texth1, &QLineEdit::textChanged, this, &hipus::Texth1_Change);
    connect(Inet1, &platform::Inet::StateChanged, this, &hipus::Inet1_StateChanged);

    // The loading step: an empty filter, the scratch file ruf25.htm gone, the shops listed.
    Texth1->clear();
    (void)history::removeShopListScratch(registry.dataDir());
    loadSelectionList(registry, this, Comboh, history::SearchKey::PrintShop);
}

bool hipus::isWaitingForTemplate() const {
    return m_templateRequest->isWaiting();
}

void hipus::Commandh_Click() {
    // A second search is refused while a shop template request is still waiting.
    if (refuseWhileShopSearchWaits(m_registry, this))
        return;
    const QString selection = Comboh->Text();
    const QByteArray selectionBytes = data::toCp1255(selection);
    // The check runs on the CP1255 bytes, the same bytes the template request is sent later.
    if (!history::namesPrintShop(selectionBytes)) {
        Dialogs::message(this, QStringLiteral(u"לא נבחר מכון העתקות!"));
        return;
    }
    findPreviousOrders(m_registry, this, history::SearchKey::PrintShop, selection);

    // The shop's template from the server the selector names, as the submission asks it (and,
    // when that server gives no answer, from the other one, which then serves the run).
    WindowRegistry& registry = m_registry; // this window may be closed during the wait
    const QString selector = registry.serverSelector();
    const std::optional<startup::Server> server = startup::selectedServer(selector);
    // A selector that names no server is reported; no template is fetched, but tavla still opens
    // below.
    if (!server) {
        Dialogs::message(this, history::selectorProblem(selector));
    } else {
        // runWithFailover can wait on the network and return after this window is gone. The
        // QPointer tells, and from then on only the registry reference is used.
        const QPointer<hipus> alive(this);
        const history::ShopTemplateRequest::Outcome outcome =
            m_templateRequest->runWithFailover(*server, registry.servers(), selectionBytes);
        // Closed during the wait: the table still opens, and nothing of this window is touched.
        if (!alive) {
            registry.open<tavla>();
            return;
        }
        // When the other server answered, the registry uses it for the rest of the run.
        if (const std::optional<startup::Server> switched = m_templateRequest->switchedTo())
            registry.useServer(*switched);
        // Only a failed request or a file error is reported; every other outcome passes without a
        // message.
        if (outcome == history::ShopTemplateRequest::Outcome::Failed ||
            outcome == history::ShopTemplateRequest::Outcome::FileError)
            Dialogs::message(this, m_templateRequest->message());
    }
    registry.open<tavla>();
}

void hipus::Command1_Click() {
    m_registry.showHelp(m_registry.helpPage(2));
}

void hipus::Texth1_Change() {
    narrowSelectionList(m_registry, Comboh, history::SearchKey::PrintShop, Texth1->text());
}

// Every state change of the transfer is passed on, so the request can follow it while it waits.
void hipus::Inet1_StateChanged(int state) {
    m_templateRequest->onStateChanged(state);
}

} // namespace velmora::ui
