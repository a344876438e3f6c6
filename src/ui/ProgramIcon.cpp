/*
 * Builds the program's icon from the built-in SVG, falling back to built-in PNGs when a 32-pixel
 * rendering of the SVG comes out null; setProgramIcon applies it application-wide.
 */
#include "ui/ProgramIcon.h"

#include <QApplication>
#include <QPixmap>

namespace velmora::ui {

QIcon programIcon() {
    QIcon drawn(QStringLiteral(":/velmora/velmora.svg"));
    if (!drawn.pixmap(QSize(32, 32)).isNull())
        return drawn;
    QIcon rendered;
    for (const int size : {16, 32, 48, 256})
        rendered.addFile(QStringLiteral(":/velmora/icons/velmora-%1.png").arg(size), QSize(size, size));
    return rendered;
}

void setProgramIcon() {
    QApplication::setWindowIcon(programIcon());
}

} // namespace velmora::ui
