#pragma once

#include "data/Result.h"

#include <QStringList>

#include <memory>

namespace velmora::ui {
class WindowRegistry;
}

namespace velmora::app {

// What the program does once the application object exists, before its first window: Qt's own
// texts in Hebrew and the program's icon; the settings (from the arguments, the environment and
// the INI file); a fresh data directory where there is none, a submission cut short or a torn
// journal settled, the trusted certificates taken in, each with its message to the user; and the
// window registry of the run. The program itself (main.cpp) and the screenshot tool share it.
// An error is a settings problem, with the usage text: the program ends with exit code 2.
Result<std::unique_ptr<ui::WindowRegistry>> startProgram(const QStringList& arguments);

} // namespace velmora::app
