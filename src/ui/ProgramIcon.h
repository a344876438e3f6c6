#pragma once

#include <QIcon>

namespace velmora::ui {

// The program's icon, the order pad's sheet with its plotted line (packaging/velmora.svg, built
// into the program), drawn by Qt's SVG icon engine at any size. Where that engine is missing (a
// Qt without its SVG module), renditions of it at 16, 32, 48 and 256 pixels, also built in.
QIcon programIcon();

// Sets the icon as the application's window icon, which every window and message box shows in
// its title bar and the window system in its task list. Call it once the application object
// exists.
void setProgramIcon();

} // namespace velmora::ui
