// velmora-screenshots: the program, unattended, taking pictures of its windows for the screenshot
// script and the demo without a display. Not installed.
//
//   velmora-screenshots [the program's options] --screenshots DIR       every window
//   velmora-screenshots [the program's options] --demo-screenshots DIR  Start pressed, then the
//                                                                       start window and the pad
#include "ProgramStart.h"
#include "Screenshots.h"

#include "ui/ProgramNames.h"
#include "ui/WindowRegistry.h"
#include "ui/components/DialogHooks.h"

#include <QApplication>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// As for the program: the distribution's QtWebEngine trips this one check on its own objects.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

QString takeDirectoryOption(QStringList& arguments, const QString& option) {
    const qsizetype at = arguments.indexOf(option);
    if (at < 1 || at + 1 >= arguments.size())
        return {};
    const QString directory = arguments.at(at + 1);
    arguments.remove(at, 2);
    return directory;
}

} // namespace

int main(int argc, char** argv) {
    velmora::ui::setProgramNames();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const QString everyWindow = takeDirectoryOption(arguments, QStringLiteral("--screenshots"));
    const QString demo = takeDirectoryOption(arguments, QStringLiteral("--demo-screenshots"));
    if (everyWindow.isEmpty() == demo.isEmpty()) {
        std::fprintf(stderr, "velmora-screenshots: give either --screenshots DIR or --demo-screenshots DIR\n");
        return 2;
    }
    // Unattended, nobody could close a message box: messages are collected and printed instead.
    velmora::ui::DialogHooks::setActive(true);
    auto registry = velmora::app::startProgram(arguments);
    if (!registry) {
        std::fprintf(stderr, "%s\n", qPrintable(registry.error()));
        return 2;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    velmora::app::ScreenshotTour tour(everyWindow.isEmpty() ? demo : everyWindow);
    bool demoSucceeded = false;
    if (demo.isEmpty())
        velmora::app::addEveryWindow(tour, **registry);
    else
        velmora::app::addStartDemo(tour, **registry, demoSucceeded);
    QObject::connect(&tour, &velmora::app::ScreenshotTour::finished, &app, [&](int failures) {
        const bool ok = failures == 0 && (demo.isEmpty() || demoSucceeded);
        QCoreApplication::exit(ok ? 0 : 1);
    });
    tour.start();
    return QApplication::exec();
}
