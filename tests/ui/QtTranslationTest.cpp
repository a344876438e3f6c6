// Qt's own texts in Hebrew once the program has loaded Qt's translation: the buttons and labels
// of Qt's file dialog, and the reason Qt gives for a refused connection, which the program's
// message quotes. And where the program finds the translation: beside it in a Windows
// installation, among its installed files on Linux, in Qt's own folder from the build tree.
#include "ui/QtTranslation.h"

#include "ui/components/Dialogs.h"

#include "ClosedPort.h"
#include "ModalDialogs.h"
#include "data/InstalledFiles.h"
#include "platform/Inet.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

using velmora::testing::whenModalShows;
using velmora::ui::Dialogs;

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

class QtTranslationTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_translator = velmora::ui::installQtTranslation();
        ASSERT_NE(m_translator, nullptr)
            << "no qtbase_he.qm in "
            << velmora::ui::qtTranslationFolders(QCoreApplication::applicationDirPath())
                   .join(QStringLiteral(", "))
                   .toStdString();
    }
    void TearDown() override {
        if (m_translator != nullptr) {
            QCoreApplication::removeTranslator(m_translator);
            delete m_translator;
        }
    }

private:
    QTranslator* m_translator = nullptr;
};

// What the user sees of Qt's file dialog, read when it is up.
struct FileDialogFace {
    bool seen = false;
    QString accept, cancel, lookIn;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

FileDialogFace readAndCancel(QFileDialog* dialog) {
    FileDialogFace face;
    face.seen = true;
    face.direction = dialog->layoutDirection();
    if (const auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                face.accept = button->text();
            if (buttons->buttonRole(button) == QDialogButtonBox::RejectRole)
                face.cancel = button->text();
        }
    }
    if (const auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel")))
        face.lookIn = label->text();
    dialog->reject();
    return face;
}

TEST_F(QtTranslationTest, theOpenDialogForPlotFilesIsHebrewAndRightToLeft) {
    FileDialogFace face;
    whenModalShows<QFileDialog>([&](QFileDialog* dialog) { face = readAndCancel(dialog); });
    EXPECT_TRUE(Dialogs::openFiles(nullptr).isEmpty());
    ASSERT_TRUE(face.seen);
    EXPECT_EQ(face.accept, QStringLiteral(u"&פתח"));
    EXPECT_EQ(face.cancel, QStringLiteral(u"ביטול"));
    EXPECT_EQ(face.lookIn, QStringLiteral(u"חפש בתוך:"));
    EXPECT_EQ(face.direction, Qt::RightToLeft);
}

TEST_F(QtTranslationTest, theSaveDialogIsHebrewAndRightToLeft) {
    QTemporaryDir dir;
    FileDialogFace face;
    whenModalShows<QFileDialog>([&](QFileDialog* dialog) { face = readAndCancel(dialog); });
    EXPECT_TRUE(Dialogs::saveFile(nullptr, dir.filePath(QStringLiteral("order.pdf")),
                                  QStringLiteral("PDF|*.pdf"), QStringLiteral("pdf"))
                    .isEmpty());
    ASSERT_TRUE(face.seen);
    EXPECT_EQ(face.accept, QStringLiteral(u"&שמור"));
    EXPECT_EQ(face.cancel, QStringLiteral(u"ביטול"));
    EXPECT_EQ(face.direction, Qt::RightToLeft);
}

// The program's message names what went wrong in Qt's words: Hebrew ones now.
TEST_F(QtTranslationTest, aRefusedConnectionIsReportedInHebrewWords) {
    const ClosedPort closed;
    velmora::platform::Inet inet;
    inet.setRequestTimeout(10000);
    const auto result = inet.fetch(QStringLiteral("http://%1/in1.html").arg(closed.hostPort()));
    ASSERT_FALSE(result.ok);
    EXPECT_TRUE(result.errorText.contains(QStringLiteral(u"חיבור נדחה"))) << result.errorText.toStdString();
    EXPECT_FALSE(result.errorText.contains(QStringLiteral("Connection refused")))
        << result.errorText.toStdString();
}

// The translation reads right to left; the windows, which place their controls themselves, keep
// their direction.
TEST_F(QtTranslationTest, theApplicationKeepsItsLeftToRightLayout) {
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QWidget window;
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
}

// Where the translation is found, for a program in a folder of a scratch installation.
struct LocationCase {
    const char* name;
    bool besideProgram;   // <root>/bin/translations (a Windows installation)
    bool installedFiles;  // <root>/share/velmora/translations (a Linux installation)
    const char* expected; // "beside", "installed" or "qt" (Qt's own folder)
};

void PrintTo(const LocationCase& c, std::ostream* os) {
    *os << c.name;
}

class TranslationLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(TranslationLocation, isBesideTheProgramThenAmongItsFilesThenQts) {
    const LocationCase& c = GetParam();
    QTemporaryDir root;
    const QString programDir = root.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(programDir));
    const QString beside = programDir + QStringLiteral("/translations/qtbase_he.qm");
    // The installed files lie where the build's installation puts them, relative to bin.
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("share/velmora"))));
    const QString installedDir = velmora::data::installedFilesDirFor(programDir);
    ASSERT_FALSE(installedDir.isEmpty());
    const QString installed = installedDir + QStringLiteral("/translations/qtbase_he.qm");
    for (const auto& [wanted, file] :
         {std::pair{c.besideProgram, beside}, std::pair{c.installedFiles, installed}}) {
        if (!wanted)
            continue;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const std::string expected = c.expected;
    QString wanted = expected == "beside" ? beside : expected == "installed" ? installed : QString();
    if (expected == "qt") {
        wanted =
            QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_he.qm"));
        if (!QFileInfo::exists(wanted))
            GTEST_SKIP() << "Qt's own folder holds no qtbase_he.qm";
    }
    EXPECT_EQ(velmora::ui::qtTranslationFile(programDir).toStdString(), wanted.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Table, TranslationLocation,
                         ::testing::Values(LocationCase{"windows_installation", true, false, "beside"},
                                           LocationCase{"linux_installation", false, true, "installed"},
                                           LocationCase{"beside_the_program_comes_first", true, true,
                                                        "beside"},
                                           LocationCase{"build_tree", false, false, "qt"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
