#include "ui/components/EntryLineEdit.h"

#include "ui/components/TextDirection.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextOption>

#include <utility>

namespace velmora::ui {
namespace {

// QLineEdit keeps two pixels between its contents rectangle and its text on either side.
constexpr int kHorizontalMargin = 2;

} // namespace

EntryLineEdit::EntryLineEdit(QWidget* parent)
    : QLineEdit(parent) {
    // A change the program makes puts the box back into its shortened form; a change by the
    // user's keys (announced by textEdited just before textChanged) does not.
    connect(this, &QLineEdit::textEdited, this, [this] { m_userChange = true; });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!std::exchange(m_userChange, false))
            setEditing(false);
    });
}

void EntryLineEdit::setKeepsShopCode(bool on) {
    m_keepsShopCode = on;
    update();
}

QRect EntryLineEdit::textArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    area = area.marginsRemoved(textMargins());
    return area.adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
}

QString EntryLineEdit::shownText() const {
    return shortenKeepingCode(text(), fontMetrics(), textArea().width());
}

bool EntryLineEdit::showsShortened() const {
    return m_keepsShopCode && !m_editing && shownText() != text();
}

QString EntryLineEdit::shortenKeepingCode(const QString& entry, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(entry) <= width)
        return entry;
    const QString ellipsis(QChar(0x2026));
    const qsizetype kod = entry.indexOf(QLatin1StringView("kod"));
    qsizetype nameEnd = kod;
    while (nameEnd > 0 && entry.at(nameEnd - 1).isSpace())
        --nameEnd;
    if (nameEnd > 0) {
        const QString name = entry.left(nameEnd);
        const QString code = entry.mid(nameEnd);
        // Room for at least a few letters of the name, or the shortened entry would say nothing.
        const int room = width - metrics.horizontalAdvance(code);
        if (room >= metrics.horizontalAdvance(name.left(3) + ellipsis)) {
            // Mixed scripts may lay out a little wider than their parts: shorten until it fits.
            for (int nameWidth = room; nameWidth > 0; nameWidth -= 2) {
                const QString cut = metrics.elidedText(name, Qt::ElideRight, nameWidth);
                if (cut.isEmpty())
                    break;
                const QString shown = cut + code;
                if (metrics.horizontalAdvance(shown) <= width)
                    return shown;
            }
        }
    }
    return metrics.elidedText(entry, Qt::ElideRight, width);
}

void EntryLineEdit::paintEvent(QPaintEvent* event) {
    if (!showsShortened()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    // As the edit line lays out a text: from the edge where its reading starts.
    const QString shown = shownText();
    const Qt::LayoutDirection direction = readingDirection(shown);
    QTextOption option(Qt::AlignVCenter | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    painter.setPen(panel.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setFont(font());
    painter.drawText(QRectF(textArea()), shown, option);
}

void EntryLineEdit::keyPressEvent(QKeyEvent* event) {
    // Keys that leave the box or do nothing to it keep the shortened form.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        break;
    default:
        setEditing(true);
    }
    QLineEdit::keyPressEvent(event);
}

void EntryLineEdit::mousePressEvent(QMouseEvent* event) {
    setEditing(true);
    QLineEdit::mousePressEvent(event);
}

void EntryLineEdit::focusOutEvent(QFocusEvent* event) {
    setEditing(false);
    QLineEdit::focusOutEvent(event);
}

void EntryLineEdit::setEditing(bool editing) {
    if (m_editing == editing)
        return;
    m_editing = editing;
    update();
}

} // namespace velmora::ui
