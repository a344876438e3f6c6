/*
 * Finds Qt's Hebrew translation file and installs it into the running application.
 * qtTranslationFolders gives the search order, qtTranslationFile takes the first folder that holds
 * the file, and installQtTranslation loads and installs it. Any missing file or failed step
 * returns nullptr and the program goes on in English.
 */
#include "ui/QtTranslation.h"

#include "data/InstalledFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace velmora::ui {

QStringList qtTranslationFolders(const QString& programDir) {
    QStringList folders;
    // An empty programDir skips the folder beside the program; Qt's own translations folder is
    // always appended last, so a build tree falls through to it.
    if (!programDir.isEmpty())
        folders.append(QDir::cleanPath(QDir(programDir).filePath(QStringLiteral("translations"))));
    if (const QString installed = data::installedFilesDirFor(programDir); !installed.isEmpty())
        folders.append(QDir(installed).filePath(QStringLiteral("translations")));
    folders.append(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return folders;
}

QString qtTranslationFile(const QString& programDir) {
    for (const QString& folder : qtTranslationFolders(programDir)) {
        const QString file = QDir(folder).filePath(QString::fromUtf16(kQtTranslationFile));
        if (QFileInfo(file).isFile())
            return file;
    }
    return {};
}

QTranslator* installQtTranslation() {
    auto* application = QCoreApplication::instance();
    if (application == nullptr)
        return nullptr;
    const QString file = qtTranslationFile(QCoreApplication::applicationDirPath());
    if (file.isEmpty())
        return nullptr;
    // Parented to the application, which then owns it; each failure path deletes it so no unused
    // translator stays attached.
    auto* translator = new QTranslator(application);
    if (!translator->load(file)) {
        delete translator;
        return nullptr;
    }
    // Set explicitly, the direction no longer follows the translation's own (right to left).
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // A failed install still leaves the left-to-right direction set just above.
    if (!QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace velmora::ui
