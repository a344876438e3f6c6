/*
 * Builds a selection window from a Design. The controls are laid out from its definitions, and the
 * list, choose button and type-ahead box are found by the names it gives. The list is then loaded
 * for the Design's search key. Choosing finds previous orders for the list's text, copies the
 * search template and opens tavla; typing narrows the list; help shows the Design's page. The
 * Design is held by reference, so it must outlive the window.
 */
#include "ui/windows/SelectionWindow.h"

#include "ui/CaptionButton.h"
#include "ui/FormBuilder.h"
#include "ui/HistorySearch.h"
#include "ui/WindowRegistry.h"
#include "ui/components/EditCombo.h"
#include "ui/windows/tavla.h"

#include <QLabel>
#include <QLineEdit>

namespace velmora::ui {

SelectionWindow::SelectionWindow(WindowRegistry& registry, const Design& design, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_design(design) {
    setWindowTitle(QString::fromUtf16(design.title) + QString::fromUtf16(design.credit));
    setUpWindow(this, design.widthTwips, design.heightTwips);
    buildControls(this, design.controls);
    m_list = control<EditCombo>(this, design.list);
    m_choose = control<CaptionButton>(this, design.choose);
    m_box = control<QLineEdit>(this, design.box);
    Label1 = control<QLabel>(this, "Label1");
    Command1 = control<CaptionButton>(this, "Command1");
    setTabChain(this, {design.list, design.choose, design.box, "Command1"});

    connect(m_choose, &QPushButton::clicked, this, &SelectionWindow::choose);
    // Enter in the type-ahead box or in the list's edit line searches, as "לבחור" does.
    pressOnEnter(m_box, m_choose);
    pressOnEnter(m_list->lineEdit(), m_choose);
    connect(Command1, &QPushButton::clicked, this, &SelectionWindow::help);
    connect(m_box, &QLineEdit::textChanged, this, &SelectionWindow::narrow);

    // The loading step: an empty filter, then the list.
    m_box->clear();
    loadSelectionList(registry, this, m_list, design.key);
}

void SelectionWindow::choose() {
    // The list's edit text is what gets searched, so a typed name counts as much as a picked one.
    findPreviousOrders(m_registry, this, m_design.key, m_list->Text());
    copySearchTemplate(m_registry, this);
    // tavla opens only after the search and the template copy, so it shows their result.
    m_registry.open<tavla>();
}

void SelectionWindow::help() {
    m_registry.showHelp(m_registry.helpPage(m_design.helpPage));
}

void SelectionWindow::narrow() {
    narrowSelectionList(m_registry, m_list, m_design.key, m_box->text());
}

} // namespace velmora::ui
