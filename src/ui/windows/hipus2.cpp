#include "ui/windows/hipus2.h"

#include "ui/FormBuilder.h"

namespace velmora::ui {
namespace {

const ControlDef kControls[] = {
    {Kind::List, "Comboh2", nullptr, 120, 600, 4575, 315, kWindowFont},
    {Kind::Button, "Commandh2", u"לבחור", 120, 1560, 1575, 615, kPt9},
    {Kind::TextBox, "Texth2", nullptr, 4800, 600, 615, 285, kWindowFont},
    {Kind::Label, "Label1", u"בחירת  על  חשבון", 240, 120, 3735, 255, kPt9},
    {Kind::Button, "Command1", u"Help עזרה", 1920, 1560, 1335, 615, kWindowFont},
};

const SelectionWindow::Design kDesign{history::SearchKey::Account,
                                      u"חיפוש Ver 1.1.",
                                      kCreditLineNoPhone,
                                      6165,
                                      3195,
                                      kControls,
                                      "Comboh2",
                                      "Commandh2",
                                      "Texth2",
                                      4};

} // namespace

hipus2::hipus2(WindowRegistry& registry, QWidget* parent)
    : SelectionWindow(registry, kDesign, parent)
    , Comboh2(m_list)
    , Commandh2(m_choose)
    , Texth2(m_box) {}

} // namespace velmora::ui
