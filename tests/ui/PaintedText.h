#pragma once

#include "ui/components/EntryLineEdit.h"

#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <utility>

namespace velmora::testing {

// The x range, in the edit line's coordinates, of the glyphs of `part` as the closed box paints
// its text: the text that the box shows laid out in its own reading direction, its start at the
// edge of the text area where its reading starts (a long text shown from its start reaches past
// the other edge). A part that is not shown gives a range wider than any box.
inline std::pair<qreal, qreal> paintedSpan(const ui::EntryLineEdit* line, const QString& part) {
    const QString shown = line->showsShortened() ? line->shownText() : line->text();
    QTextLayout layout(shown, line->font());
    QTextOption option;
    option.setTextDirection(shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine text = layout.createLine();
    layout.endLayout();
    const QRect area = line->textArea();
    const qreal origin = shown.isRightToLeft() ? area.right() + 1 - text.naturalTextWidth() : area.left();
    const qsizetype at = shown.indexOf(part);
    if (at < 0)
        return {-1e9, 1e9}; // not shown at all: nowhere inside the box
    qreal from = 1e9, to = -1e9;
    for (qsizetype i = at; i <= at + part.size(); ++i) {
        const qreal x = origin + text.cursorToX(static_cast<int>(i));
        from = std::min(from, x);
        to = std::max(to, x);
    }
    return {from, to};
}

} // namespace velmora::testing
