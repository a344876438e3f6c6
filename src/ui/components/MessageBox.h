#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;

namespace velmora::ui {

// The program's message box: the text and an OK button, right to left, the program's name as its
// title. The text comes as rich text whose lines are broken already (Dialogs::messageMarkup) and
// is never wrapped again, so that no path or address in it breaks over two lines; it can be
// selected and copied. (QMessageBox wraps its text itself once it passes a width of its own,
// anywhere, inside paths too.)
class MessageBox : public QDialog {
    Q_OBJECT
public:
    MessageBox(const QString& markup, QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    QLabel* m_text;
    QDialogButtonBox* m_buttons;
};

} // namespace velmora::ui
