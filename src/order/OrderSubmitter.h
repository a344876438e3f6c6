#pragma once

#include "data/DataDir.h"
#include "order/OrderForm.h"
#include "order/OrderRecord.h"
#include "platform/ProgramLauncher.h"
#include "startup/ServerClient.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace velmora::order {

// What the submission needs from the order pad. The window supplies these; the submission never
// sees a widget.
struct SubmissionWindow {
    // Every field of the order, read once when the submission starts.
    std::function<OrderForm()> readForm;
    // The print-shop list's edit text, read again for each request (the shop code comes from it).
    std::function<QString()> printShopText;
    // The selected indexes of the account, project and recipient lists, read when the learning
    // step reaches them.
    std::function<ListIndexes()> listIndexes;
    // The submit button.
    std::function<void(bool enabled)> setSubmitEnabled;
    // A message box with the text and an OK button.
    std::function<void(const QString& text)> showMessage;
};

struct SubmissionSetup {
    data::DataDir dataDir;
    QString viewer; // empty: the program's document window (the launcher's)
    platform::ProgramLauncher launcher;
};

enum class SubmissionOutcome {
    Submitted, // in the journal and every file written (a viewer that did not start is reported)
    Refused,   // a check failed; nothing written
    NotServed, // the shop takes no orders through the program; nothing written
    Failed,    // a request or a file step failed and was reported
};

enum class SubmissionRequest { OrderNumber, Template };

// Submits the order on the order pad, from the checks to the document in the viewer:
//   1. the submit button is disabled for the whole run, and a second submit() while one runs
//      does nothing;
//   2. the fields are read once; the checks (status line, first file name, account, project)
//      stop at the first failure with its message;
//   3. the record is built and cleaned; a submission cut short earlier and a torn journal are
//      settled, and the files of the order are checked for writing and room (an order that could
//      not be saved must not take a number from the shop's sequence);
//   4. the order number is asked from the server in use, for the shop code of the print-shop
//      list as it reads at that moment; -25000 means the shop is not served;
//   5. the shop's template is downloaded into a file beside sbl.htm, which replaces it only
//      once the document can be made from it;
//   6. the journal record, the counter, vl1.html with its copy in the archive, const.dat, the
//      learned entries and vl.url are written (writePreparedOrder); a copy that cannot be
//      archived is reported and the order goes on;
//   7. the document viewer is started on vl1.html, not waited for (or, without one, the
//      document window shows it with the order number in its title);
//   8. the button is enabled again and finished() tells how it ended.
// It is a state machine driven by the server's replies (startup::ServerClient, with its failover
// to the other server): submit() returns at once, and the user interface keeps running.
// Destroying the submitter (its window closed) drops the request under way: nothing is written.
//
// Nothing is written unless the order can be submitted: a request that fails (no answer from
// either server, an HTTP error status) is reported and leaves every file as it was: a failed
// order-number request does not become order number 0, and a failed template download leaves
// sbl.htm as it was. A reply page that does arrive is taken as it is: a page without a number
// gives order number 0.
class OrderSubmitter : public QObject {
    Q_OBJECT
public:
    OrderSubmitter(SubmissionSetup setup, SubmissionWindow window, startup::ServerClient& client,
                   QObject* parent = nullptr);
    ~OrderSubmitter() override;

    // Starts a submission; false, and nothing done, while one runs.
    bool submit();
    bool isRunning() const { return m_running; }

signals:
    // Just before each request goes out, with its address.
    void requestStarted(velmora::order::SubmissionRequest request, const QString& url);
    // After the submit button is enabled again.
    void finished(velmora::order::SubmissionOutcome outcome);

private:
    void askOrderNumber();
    void onOrderNumber(const startup::ServerAnswer& answer);
    void askTemplate();
    void onTemplate(const startup::ServerAnswer& answer);
    // The server the selector names now; shows the message and ends when it names none.
    std::optional<startup::Server> serverInUse();
    void startCall(SubmissionRequest request, startup::ServerRequest spec, startup::Server from);
    void end(SubmissionOutcome outcome);

    SubmissionSetup m_setup;
    SubmissionWindow m_window;
    startup::ServerClient& m_client;
    bool m_running = false;

    OrderForm m_form;
    OrderRecord m_record;
    QPointer<startup::ServerCall> m_call;
};

} // namespace velmora::order
