#include "ProgramStart.h"

#include "data/AppConfig.h"
#include "ui/ProgramNames.h"
#include "ui/WindowRegistry.h"
#include "ui/windows/start1.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The distribution's QtWebEngine (Chromium, not built for AddressSanitizer) frees some of its own
// objects with a sized delete of another size; ASan reports that inside libQt6WebEngineCore as
// new-delete-type-mismatch and aborts. That one check is off for this program only; every other
// check stays on.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

namespace {

// --help and --version are answered on standard output before anything needs a window system,
// so both work without a display. The other options are read once the application exists.
// Returns the exit code, or -1 when the program is to start.
int answerInformationOptions(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    // Other options are unknown to this parser; their errors are reported later.
    (void)parser.parse(arguments);
    if (parser.isSet(help)) {
        std::fputs(qPrintable(velmora::data::AppConfig::usage()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("velmora %s\n", VELMORA_VERSION);
        std::fflush(stdout);
        return 0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    velmora::ui::setProgramNames();
    if (const int answered = answerInformationOptions(argc, argv); answered >= 0)
        return answered;

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication app(argc, argv);
    auto registry = velmora::app::startProgram(QCoreApplication::arguments());
    if (!registry) {
        std::fprintf(stderr, "%s\n", qPrintable(registry.error()));
        return 2;
    }
    // The program ends when its last window closes.
    QApplication::setQuitOnLastWindowClosed(true);
    (*registry)->open<velmora::ui::start1>();
    return QApplication::exec();
}
