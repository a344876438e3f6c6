#pragma once

#include "startup/StartStep.h"
#include "startup/StartStepWindow.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace velmora::ui {

class BrowserPane;
class CaptionButton;
class WindowRegistry;

// The start window: the start page, the server selector and the Start button. Its small box shows
// the run's server in use (startup::ServerInUse) and takes what the user types into it. The
// Start button runs the start step (startup/StartStep.h), which downloads the print-shop
// directory and then shows the order pad; the button stays disabled until the step's end.
// Closing the window while the step waits ends the step: no order pad follows.
class start1 : public QWidget, private startup::StartStepWindow {
    Q_OBJECT
public:
    explicit start1(WindowRegistry& registry, QWidget* parent = nullptr);
    ~start1() override;

    CaptionButton* start0;
    BrowserPane* WebBrowser1;
    QLineEdit* Text1; // the server selector, tiny but visible and editable
    QLabel* Label1;   // banner: the two server addresses

    void start0_Click();
    void Text1_Change(); // the user's selector

    // What the window has printed on its own surface ("WAIT.........." once a start step ran).
    QString printedText() const { return m_printed; }
    // Where that text stands, in the window's coordinates.
    static QRect printArea();
    bool startStepRunning() const { return m_startStep->isRunning(); }
    // How the last start step ended.
    const startup::StartOutcome& lastStartOutcome() const { return m_lastOutcome; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadStep();

    void showServerInUse();

    // The start step's view of the window.
    void beginWait() override;
    void endWait() override;
    void showMessage(const QString& text) override;
    void showMainWindow() override;

    WindowRegistry& m_registry;
    startup::StartStep* m_startStep;
    startup::StartOutcome m_lastOutcome;
    QString m_printed;
};

} // namespace velmora::ui
