#include "ProgramStart.h"

#include "data/AppConfig.h"
#include "data/DataDir.h"
#include "data/FreshDataDir.h"
#include "order/PendingOrder.h"
#include "platform/TlsTrust.h"
#include "ui/ProgramIcon.h"
#include "ui/QtTranslation.h"
#include "ui/WindowRegistry.h"
#include "ui/components/Dialogs.h"

#include <QProcessEnvironment>

namespace velmora::app {

Result<std::unique_ptr<ui::WindowRegistry>> startProgram(const QStringList& arguments) {
    using Started = Result<std::unique_ptr<ui::WindowRegistry>>;
    // Before the first window: Qt's own texts in Hebrew, and the icon every window shows.
    ui::installQtTranslation();
    ui::setProgramIcon();

    const Result<data::AppConfig> config =
        data::AppConfig::load(arguments, QProcessEnvironment::systemEnvironment());
    if (!config)
        return Started::failure(config.error() + QStringLiteral("\n\n") + data::AppConfig::usage());

    // A missing or empty data directory gets the files of a fresh installation.
    const data::DataDir dataDir(config->dataDir);
    if (const Result<QStringList> seeded = data::seedDataDirectory(dataDir); !seeded)
        ui::Dialogs::message(nullptr, seeded.error());
    // A submission cut short by a crash is settled before anything reads the files: the user is
    // told whether that order was saved.
    for (const QString& message : order::settleDataDirectory(dataDir))
        ui::Dialogs::message(nullptr, message);
    QStringList warnings = config->warnings;
    // Before the first request: every HTTPS request of the run takes the trusted set as it is.
    if (!config->trustedCertificates.isEmpty()) {
        if (const Result<int> trusted = platform::trustCertificatesFrom(config->trustedCertificates); !trusted)
            warnings.append(trusted.error());
    }
    if (!warnings.isEmpty())
        ui::Dialogs::message(nullptr, warnings.join(u'\n'));

    ui::WindowContext context;
    context.dataDir = dataDir;
    context.primaryServer = config->primaryServer;
    context.fallbackServer = config->fallbackServer;
    context.viewer = config->viewer;
    context.requestTimeoutMs = config->requestTimeoutMs;
    context.maxBodyBytes = config->maxBodyBytes;
    return std::make_unique<ui::WindowRegistry>(context);
}

} // namespace velmora::app
