#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QFontMetrics;
class QPrinter;
class QWidget;

namespace velmora::ui {

class MessageBox;

// The one way the windows show message boxes and the file dialog, so that tests can answer them
// (DialogHooks).
class Dialogs {
public:
    // The title of every message box: the program's name.
    static constexpr char16_t kMessageTitle[] = u"Velmora";

    // A modal message box: the text, an OK button, kMessageTitle as title, laid out right to left
    // for the Hebrew texts.
    static void message(QWidget* parent, const QString& text);

    // The box message() shows, not yet shown (the screenshots show one without waiting for it).
    static std::unique_ptr<MessageBox> messageBox(QWidget* parent, const QString& text);

    // The rich text the message box shows for a message: the text itself, with every web address,
    // path, file name and e-mail address in it isolated left to right (U+2066 … U+2069, so that
    // it reads whole, its slashes where they belong), and broken into lines of at most `width`
    // pixels between words only, so that no piece is ever broken over two lines. Pieces the
    // message already isolates are taken as they are.
    static QString messageMarkup(const QString& text, const QFontMetrics& metrics, int width);

    // The width of a message's lines.
    static constexpr int kMessageWidth = 460;

    // The open-file dialog for plot files (FileDialog): the chosen full paths, or an empty list
    // when the user cancels.
    static QStringList openFiles(QWidget* parent,
                                 const QString& filterList = QStringLiteral("Plot file|*.plt|All files|*.*"));

    // The save-file dialog (FileDialog::showSave): the chosen full path, or an empty text when
    // the user cancels.
    static QString saveFile(QWidget* parent, const QString& suggested, const QString& filterList,
                            const QString& suffix);

    // The system's print dialog for the printer: true when the user chose to print (the printer
    // then holds the choice), false on cancel.
    static bool choosePrinter(QWidget* parent, QPrinter& printer);
};

} // namespace velmora::ui
