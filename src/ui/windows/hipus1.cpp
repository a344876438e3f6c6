#include "ui/windows/hipus1.h"

#include "ui/FormBuilder.h"

namespace velmora::ui {
namespace {

const ControlDef kControls[] = {
    {Kind::List, "Comboh1", nullptr, 120, 600, 4815, 315, kWindowFont},
    {Kind::Button, "Commandh1", u"לבחור", 240, 1320, 1455, 615, kPt9},
    {Kind::TextBox, "Texth1", nullptr, 5040, 600, 735, 285, kWindowFont},
    {Kind::Label, "Label1", u"בחירת  פרויקטים", 240, 120, 3735, 255, kPt9},
    {Kind::Button, "Command1", u"Help עזרה", 1920, 1320, 1215, 615, kWindowFont},
};

const SelectionWindow::Design kDesign{history::SearchKey::Project,
                                      u"חיפוש  Ver 1.1.",
                                      kCreditLine,
                                      5835,
                                      3195,
                                      kControls,
                                      "Comboh1",
                                      "Commandh1",
                                      "Texth1",
                                      3};

} // namespace

hipus1::hipus1(WindowRegistry& registry, QWidget* parent)
    : SelectionWindow(registry, kDesign, parent)
    , Comboh1(m_list)
    , Commandh1(m_choose)
    , Texth1(m_box) {}

} // namespace velmora::ui
