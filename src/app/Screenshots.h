#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace velmora::ui {
class WindowRegistry;
}

namespace velmora::app {

// Pictures of windows, one after the other, driven by timers: each step opens a window, which is
// given time to paint and its web panes time to load (a bounded wait), and is then saved as
// DIR/<name>.png and hidden, so that no window covers another in its picture. finished() tells
// how many pictures could not be saved (each one reported on the error output).
class ScreenshotTour : public QObject {
    Q_OBJECT
public:
    // Opens the window to take (nullptr: it did not open). A step may also wait for something of
    // its own first: it is then given `ready`, to call when the window is there.
    using Open = std::function<QWidget*()>;
    using OpenLater = std::function<void(std::function<void(QWidget*)> ready)>;

    explicit ScreenshotTour(QString directory, QObject* parent = nullptr);

    void add(const QString& name, Open open);
    void addLater(const QString& name, OpenLater open);
    void start();

    // The longest wait for a window's web panes.
    static constexpr int kSettleMs = 8000;

signals:
    void finished(int failures);

private:
    void next();
    void settle(QWidget* window, int waitedMs);
    void take(QWidget* window);

    QString m_directory;
    std::vector<std::pair<QString, OpenLater>> m_steps;
    std::size_t m_next = 0;
    int m_failures = 0;
};

// Every window of the program, as the screenshot script takes them.
void addEveryWindow(ScreenshotTour& tour, ui::WindowRegistry& registry);

// The unattended demo run: the start window; "Click here - Start!" pressed (the start step
// downloads the addresses and the print-shop directory from the web service and opens the order
// pad); then the start window and the order pad, as DIR/start1.png and DIR/velmora.png.
// `succeeded` tells, at the end, whether the order pad came up with print shops and no message was
// needed.
void addStartDemo(ScreenshotTour& tour, ui::WindowRegistry& registry, bool& succeeded);

} // namespace velmora::app
