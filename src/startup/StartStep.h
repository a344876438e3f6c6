#pragma once

#include "data/DataDir.h"
#include "startup/DirectoryDownload.h"
#include "startup/ServerClient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace velmora::startup {

class StartStepWindow;

// Shown when neither server answers the address requests.
inline constexpr char kProblemsOfInternet[] = "Problems of Internet!!!";
// Written on the start window's surface while the step runs.
inline constexpr char kWaitText[] = "WAIT..........";

enum class StartEnding {
    MainWindow, // the main window was shown, after any messages
    Abandoned,  // the selector said 3, or named no server: no main window
    Busy,       // a start step was already running; this one did nothing
};

enum class DirectoryOutcome {
    NotRequested, // the step ended before the directory request
    Replaced,     // ruf25.dat and ruf27.dat rebuilt from the page just received
    KeptPrevious, // the request or the page failed; ruf25.dat and ruf27.dat are as they were
};

struct StartOutcome {
    StartEnding ending = StartEnding::MainWindow;
    bool noServer = false; // neither server answered an address request
    DirectoryOutcome directory = DirectoryOutcome::NotRequested;
    QStringList messages; // what the window showed, in order
};

// The start step behind the start window's "Click here - Start!" button:
//   1. "WAIT.........." and the button disabled;
//   2. the start-page address "/in1.html" into url00.dat, 3. the second address "/in3.html" into
//      url01.dat, each from the server in use; the primary server's silence (a reply under three
//      characters, failures included) switches the selector to "2" for the rest of the step, the
//      fallback server's silence ends the step with "Problems of Internet!!!", followed by each
//      server asked and why it gave no answer; a server whose HTTPS certificate is not accepted
//      is silent, and the reason is a message of its own;
//   4. the directory page into ruf29.dat: a primary server that gives no answer to it (refused,
//      reset, time-out; not an HTTP error) hands it to the fallback server, which then serves
//      the rest of the run;
//   5. the split into ruf25.dat and ruf27.dat;
//   6. the step's messages, each waiting for its OK while the Start button is still disabled;
//   7. the Start button enabled again and the main window shown.
// The step is a state machine driven by the replies: start() returns at once and finished()
// tells the end. A selector of 3 (typed by the user while the step waits) abandons it. The
// previous ruf29.dat, ruf25.dat and ruf27.dat stay whenever the directory request fails (no
// answer, time-out, an HTTP error, a transfer error, a body cut short) or the page holds no
// print shop: the user is told, and the order pad opens with the print shops it had. A good page
// replaces ruf29.dat in one rename, then ruf25.dat and ruf27.dat. Destroying the step (its window
// closed) drops the request under way; nothing more is written or shown.
class StartStep : public QObject {
    Q_OBJECT
public:
    StartStep(ServerClient& client, data::DataDir dataDir, StartStepWindow& window,
              QObject* parent = nullptr);

    // Starts the step; false (and nothing done) while one runs.
    bool start();
    bool isRunning() const { return m_running; }

signals:
    // Just before each request goes out (the URL as requested).
    void requesting(velmora::startup::StartRequest request, const QString& url);
    // ruf25.dat and ruf27.dat were just rebuilt from a new directory page: whatever shows the
    // print shops is to read them again.
    void directoryReplaced();
    // The step ended, after its messages and the main window.
    void finished(const velmora::startup::StartOutcome& outcome);

private:
    enum class Stage { Continue, Done, NoServer, Abandon, BadSelector };

    void requestAddress(StartRequest request);
    void onAddressAnswer(StartRequest request, const ServerAnswer& answer);
    void requestDirectory();
    void onDirectoryAnswer(const ServerAnswer& answer);
    // The server the selector names now, or the stage that ends the step.
    Stage currentServer(Server& server) const;
    ServerCall* startCall(StartRequest request, ServerRequest spec, Server from);
    void onSelectorChanged(const QString& text);
    void end(Stage stage);

    ServerClient& m_client;
    data::DataDir m_dataDir;
    StartStepWindow& m_window;

    bool m_running = false;
    StartOutcome m_outcome;
    QPointer<ServerCall> m_call;
    QStringList m_silentServers; // this step's servers that gave no answer, and why
};

} // namespace velmora::startup
