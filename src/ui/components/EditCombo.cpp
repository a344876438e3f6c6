#include "ui/components/EditCombo.h"

#include "ui/components/EntryLineEdit.h"
#include "ui/components/TextDirection.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace velmora::ui {

EditCombo::EditCombo(QWidget* parent)
    : QComboBox(parent)
    , m_line(new EntryLineEdit(this)) {
    setLineEdit(m_line);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setDuplicatesEnabled(true);
    // QComboBox turns an edit line whose text equals an entry into a choice of that entry when
    // editing finishes (Enter, focus leaving). Here typed text stays typed text, so that link goes.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &EditCombo::onTextEdited);
    // A chosen entry shows from its start, like every text the program puts into a box; the
    // entries of the drop-down read each in its own direction.
    showProgramTextFromStart(lineEdit());
    setItemDelegate(new ReadingDirectionDelegate(this));
    // The drop-down is made wide enough for its entries (showPopup); should the screen be
    // narrower, an entry loses its end, never its middle, where a shop's name meets its code.
    view()->setTextElideMode(Qt::ElideRight);
    connect(this, &QComboBox::activated, this, &EditCombo::onActivated);
}

QString EditCombo::Text() const {
    return lineEdit()->text();
}

void EditCombo::setText(const QString& text) {
    m_index = -1;
    if (lineEdit()->text() != text)
        setEditText(text);
}

bool EditCombo::setListIndex(int index) {
    if (index < -1 || index >= count())
        return false;
    m_index = index;
    setCurrentIndex(index);
    const QString entry = index >= 0 ? itemText(index) : QString();
    // setCurrentIndex leaves hand-typed text alone when the index does not change.
    if (lineEdit()->text() != entry)
        setEditText(entry);
    if (index >= 0)
        emit Click();
    return true;
}

void EditCombo::AddItem(const QString& entry) {
    const QString text = lineEdit()->text();
    const bool wasEmpty = count() == 0;
    addItem(entry);
    // QComboBox makes the first entry of an empty list the current one; here adding never chooses.
    if (wasEmpty)
        setCurrentIndex(-1);
    if (lineEdit()->text() != text)
        setEditText(text);
}

void EditCombo::Clear() {
    clear();
    m_index = -1;
    if (!lineEdit()->text().isEmpty())
        setEditText(QString());
}

QString EditCombo::List(int index) const {
    return index >= 0 && index < count() ? itemText(index) : QString();
}

void EditCombo::setKeepsShopCode(bool on) {
    m_line->setKeepsShopCode(on);
    if (on) {
        setToolTip(m_line->text());
        connect(m_line, &QLineEdit::textChanged, this, &QWidget::setToolTip, Qt::UniqueConnection);
    } else {
        disconnect(m_line, &QLineEdit::textChanged, this, &QWidget::setToolTip);
        setToolTip(QString());
    }
}

int EditCombo::popupWidthNeeded() const {
    const QAbstractItemView* list = view();
    const QFontMetrics metrics(list->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    // The item's own margins (as the item views draw text), the list's frame and, when the list
    // scrolls, its scroll bar.
    const int textMargin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    int needed = widest + 2 * textMargin + 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    if (count() > maxVisibleItems())
        needed += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    return needed;
}

void EditCombo::showPopup() {
    // Measured at each opening: the program refills and narrows its lists all the time.
    view()->setMinimumWidth(popupWidthNeeded());
    QComboBox::showPopup();
}

void EditCombo::onActivated(int index) {
    if (index < 0 || index >= count())
        return;
    m_index = index;
    if (lineEdit()->text() != itemText(index))
        setEditText(itemText(index));
    emit Click();
}

void EditCombo::onTextEdited() {
    m_index = -1;
}

} // namespace velmora::ui
