#pragma once

#include <QFontMetrics>
#include <QLineEdit>
#include <QRect>
#include <QString>

namespace velmora::ui {

// The edit line of a list. It holds and edits its text as any QLineEdit does; what it can do
// besides is show a print-shop entry that is too long for the box so that the two ends a reader
// needs stay in sight: the start of the shop's name and the shop's code. «דפוס הצפון - שד' הנשיא
// 12 חיפה kod042» in a narrow box shows as «דפוס הצפון - שד' הנ… kod042»: the name is cut at its
// end with an ellipsis, the code stands whole at the end of the entry (the left end in Hebrew).
//
// The shortened form is only what the box paints while the user is not editing the text: after
// the program has put a text into the box or a choice from the list, until the user presses a key
// in it or clicks into it. From then until the box loses the focus it is a plain edit line with the
// whole text. text() is always the whole text.
class EntryLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit EntryLineEdit(QWidget* parent = nullptr);

    // Shows entries too long for the box shortened, keeping their code (off: a plain edit line).
    void setKeepsShopCode(bool on);
    bool keepsShopCode() const { return m_keepsShopCode; }

    // The text as the box shows it when the user is not editing: the whole text when it fits
    // into textArea(), otherwise the shortened form.
    QString shownText() const;
    // Where the box lays out its text, in its own coordinates.
    QRect textArea() const;
    // True while the box paints shownText() instead of the edit line.
    bool showsShortened() const;

    // The entry shortened to fit `width` pixels in the font: the whole entry when it fits;
    // otherwise the text before its first "kod" cut at its end with "…", then the blanks before
    // "kod" and everything from "kod" on, whole. An entry without "kod", or whose code part
    // alone does not leave room for a few letters of the name, is cut at its end.
    static QString shortenKeepingCode(const QString& entry, const QFontMetrics& metrics, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setEditing(bool editing);

    bool m_keepsShopCode = false;
    bool m_editing = false; // the user has pressed a key or clicked since the program set the text
    bool m_userChange = false;
};

} // namespace velmora::ui
