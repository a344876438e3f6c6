#include "order/OrderSubmitter.h"

#include "data/Cp1255.h"
#include "data/DataFiles.h"
#include "order/OrderDocument.h"
#include "order/PendingOrder.h"
#include "order/ServerExchange.h"
#include "order/ShopCode.h"
#include "order/Submission.h"
#include "order/SubmissionWriter.h"
#include "startup/ServerInUse.h"

#include <QDateTime>

namespace velmora::order {
namespace {

QString notSubmitted(const QString& what, const QString& detail) {
    QString text = what + QStringLiteral(u" ההזמנה לא נשמרה.");
    if (!detail.isEmpty())
        text += u'\n' + detail;
    return text;
}

QString selectorMessage(const QString& selector) {
    return notSubmitted(
        QStringLiteral(u"בורר השרתים בחלון הפתיחה מכיל \"%1\"; יש לרשום בו 1 (השרת הראשי) או 2 (השרת המשני).")
            .arg(selector),
        {});
}

} // namespace

OrderSubmitter::OrderSubmitter(SubmissionSetup setup, SubmissionWindow window, startup::ServerClient& client,
                               QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_window(std::move(window))
    , m_client(client) {}

// A request under way goes with the submitter (it is the call's parent), and so does a download
// target: sbl.htm keeps its old content.
OrderSubmitter::~OrderSubmitter() = default;

bool OrderSubmitter::submit() {
    // The disabled button is the user's guard; this one also holds when the handler is called
    // some other way while a submission waits for the server.
    if (m_running)
        return false;
    m_running = true;
    m_window.setSubmitEnabled(false);
    const data::DataDir& dir = m_setup.dataDir;

    // Read once: later changes to the fields do not reach this order.
    m_form = m_window.readForm();
    if (const OrderCheck check = checkOrder(m_form); check != OrderCheck::Passed) {
        m_window.showMessage(checkMessage(check));
        end(SubmissionOutcome::Refused);
        return true;
    }
    m_record = cleanRecord(buildRecord(m_form));

    // A submission cut short earlier (a crash, a full disk) and a torn journal are settled before
    // this one asks for a number: the user hears what became of them.
    const Result<QStringList> settled = settleJournal(dir, QDateTime::currentDateTime());
    if (!settled) {
        m_window.showMessage(notSubmitted(settled.error(), {}));
        end(SubmissionOutcome::Failed);
        return true;
    }
    for (const QString& message : *settled)
        m_window.showMessage(message);
    // An order that cannot be saved (a full disk, a read-only folder) must not take a number from
    // the shop's sequence: the files are checked before the server is asked anything.
    if (const Status writable =
            checkOrderCanBeWrittenBeforeRequest(dir, m_record, learnedEntries(m_record, m_form.indexes));
        !writable) {
        m_window.showMessage(writable.error());
        end(SubmissionOutcome::Failed);
        return true;
    }
    askOrderNumber();
    return true;
}

std::optional<startup::Server> OrderSubmitter::serverInUse() {
    const std::optional<startup::Server> server = m_client.inUse().server();
    if (!server) {
        m_window.showMessage(selectorMessage(m_client.inUse().selectorText()));
        end(SubmissionOutcome::Failed);
    }
    return server;
}

void OrderSubmitter::startCall(SubmissionRequest request, startup::ServerRequest spec, startup::Server from) {
    m_call = m_client.start(std::move(spec), from, this);
    connect(m_call, &startup::ServerCall::requesting, this,
            [this, request](const QString& url) { emit requestStarted(request, url); });
}

void OrderSubmitter::askOrderNumber() {
    const std::optional<startup::Server> server = serverInUse();
    if (!server)
        return;
    startup::ServerRequest spec;
    // The shop code as the print-shop list reads at the moment of each request.
    spec.path = [this](startup::Server on) {
        return orderNumberPath(on, shopCode(data::toCp1255(m_window.printShopText())));
    };
    startCall(SubmissionRequest::OrderNumber, std::move(spec), *server);
    connect(m_call, &startup::ServerCall::finished, this, &OrderSubmitter::onOrderNumber);
}

void OrderSubmitter::onOrderNumber(const startup::ServerAnswer& answer) {
    m_call->deleteLater();
    // A failure is not a page: it must not turn into order number 0.
    if (!answer.ok()) {
        m_window.showMessage(notSubmitted(QStringLiteral(u"לא התקבל מספר הזמנה מהשרת."), answer.errorText()));
        end(SubmissionOutcome::Failed);
        return;
    }
    const double number = parseOrderNumber(answer.result().body);
    if (number == kNotServed) {
        m_window.showMessage(notServedMessage());
        end(SubmissionOutcome::NotServed);
        return;
    }
    setOrderNumber(m_record, number);
    askTemplate();
}

void OrderSubmitter::askTemplate() {
    // From the server in use now (the other one when the order number came from there).
    const std::optional<startup::Server> server = serverInUse();
    if (!server)
        return;
    startup::ServerRequest spec;
    spec.path = [this](startup::Server on) {
        return templatePath(on, shopCode(data::toCp1255(m_window.printShopText())));
    };
    // The template goes into a file beside sbl.htm, which becomes sbl.htm only when the document
    // can be made from it.
    spec.downloadTo = m_setup.dataDir.file(data::files::kTemplate);
    spec.replace = startup::DownloadTarget::Replace::OnCommit;
    startCall(SubmissionRequest::Template, std::move(spec), *server);
    connect(m_call, &startup::ServerCall::finished, this, &OrderSubmitter::onTemplate);
}

void OrderSubmitter::onTemplate(const startup::ServerAnswer& answer) {
    startup::ServerCall* call = m_call;
    call->deleteLater();
    const data::DataDir& dir = m_setup.dataDir;
    if (!answer.ok()) {
        const QString what = answer.result().httpStatus == -1
                                 ? QStringLiteral(u"לא ניתן לכתוב את תבנית ההזמנה.")
                                 : QStringLiteral(u"תבנית ההזמנה של מכון ההעתקות לא התקבלה מהשרת.");
        m_window.showMessage(notSubmitted(what, answer.errorText()));
        end(SubmissionOutcome::Failed);
        return;
    }

    // The learning step reads the lists' indexes now: nothing runs between here and the writes.
    const SubmittedOrder order{m_record, answer.result().body, settingsValues(m_form),
                               learnedEntries(m_record, m_window.listIndexes())};
    const Result<QByteArray> document = prepareSubmittedOrder(dir, order);
    if (!document) {
        call->target().drop();
        m_window.showMessage(
            notSubmitted(QStringLiteral(u"לא ניתן להכין את מסמך ההזמנה."), document.error()));
        end(SubmissionOutcome::Failed);
        return;
    }
    // Before sbl.htm or the journal is touched: can every file of the order be written?
    if (const Status writable = checkOrderCanBeWritten(dir, order, *document); !writable) {
        call->target().drop();
        m_window.showMessage(writable.error());
        end(SubmissionOutcome::Failed);
        return;
    }
    if (const Status committed = call->target().commit(); !committed) {
        m_window.showMessage(
            notSubmitted(QStringLiteral(u"לא ניתן לכתוב את תבנית ההזמנה."), committed.error()));
        end(SubmissionOutcome::Failed);
        return;
    }

    const Result<WrittenOrder> written = writePreparedOrder(dir, order, *document);
    if (!written) {
        m_window.showMessage(written.error());
        end(SubmissionOutcome::Failed);
        return;
    }
    if (!written->archiveProblem.isEmpty())
        m_window.showMessage(written->archiveProblem);

    // The order is submitted; a viewer that cannot be started does not undo that.
    if (const Status shown = m_setup.launcher.openDocument(
            m_setup.viewer, documentPath(dir), data::fromCp1255(m_record.slot(Slot::OrderNumber)));
        !shown) {
        m_window.showMessage(
            QStringLiteral(u"ההזמנה נשמרה, אך לא ניתן לפתוח את מסמך ההזמנה:\n%1").arg(shown.error()));
    }
    end(SubmissionOutcome::Submitted);
}

void OrderSubmitter::end(SubmissionOutcome outcome) {
    m_running = false;
    m_window.setSubmitEnabled(true);
    emit finished(outcome);
}

} // namespace velmora::order
