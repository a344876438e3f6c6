/*
 * Builds the message dialog: a rich-text label that never wraps, above an OK button that accepts
 * the dialog.
 */
#include "ui/components/MessageBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora::ui {

MessageBox::MessageBox(const QString& markup, QWidget* parent)
    : QDialog(parent)
    , m_text(new QLabel(this))
    , m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok, this)) {
    setObjectName(QStringLiteral("MessageBox"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(false);
    m_text->setText(markup);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_buttons);
    // SetFixedSize fits the dialog to the label's unwrapped lines, so a long line widens the
    // dialog instead of breaking.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace velmora::ui
