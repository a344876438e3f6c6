#include "ui/ProgramNames.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace velmora::ui {

void setProgramNames() {
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    QCoreApplication::setOrganizationName(QStringLiteral("velmora"));
    // The desktop entry velmora.desktop: a Wayland compositor takes the windows' icon and name
    // from it.
    QGuiApplication::setDesktopFileName(QStringLiteral("velmora"));
}

} // namespace velmora::ui
