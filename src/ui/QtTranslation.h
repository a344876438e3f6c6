#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

namespace velmora::ui {

// Qt's own texts in Hebrew: the buttons of its dialogs, its file and print dialogs, and the
// reasons it gives for network and file errors ("חיבור נדחה" for "Connection refused"), which the
// program's messages quote. They come from Qt's translation qtbase_he.qm, installed with the
// program:
//   Linux:   <prefix>/share/velmora/translations/qtbase_he.qm (beside the help pages);
//   Windows: translations\qtbase_he.qm beside velmora.exe (where windeployqt puts Qt's own).
// A program run from its build tree takes the file from Qt's translations folder.

// The file name of the translation.
inline constexpr char16_t kQtTranslationFile[] = u"qtbase_he.qm";

// The folders searched for the translation of a program in `programDir`, first to last.
QStringList qtTranslationFolders(const QString& programDir);

// The translation for a program in `programDir`: the file in the first of the folders that holds
// it, or empty when none does.
QString qtTranslationFile(const QString& programDir);

// Loads the running program's translation and installs it into the application. Returns the
// translator (the application owns it), or nullptr when there is no file or it cannot be loaded:
// Qt's texts then stay English and the program runs all the same. Call it once the application
// object exists and before the first window.
//
// The application keeps laying out from left to right: the translation would otherwise turn
// every window around, and the windows place their controls themselves, each with the direction
// its text reads in. Qt's dialogs that the program opens are laid out right to left on their own.
QTranslator* installQtTranslation();

} // namespace velmora::ui
