#include "startup/StartStep.h"

#include "data/DataFiles.h"
#include "data/MessageText.h"
#include "startup/ServerInUse.h"
#include "startup/StartStepWindow.h"

#include <QUrl>

namespace velmora::startup {
namespace {

const QString kKeptPrevious = QStringLiteral(u"רשימת מכוני ההעתקות הקודמת נשארה כפי שהייתה.");

QString transferFailed(const QString& url, const QString& why) {
    const QString reason = why.isEmpty() ? QStringLiteral(u"הבקשה \"%1\" נכשלה.").arg(url) : why;
    return QStringLiteral(u"לא ניתן היה להוריד את רשימת מכוני ההעתקות מהשרת.\n%1\n%2")
        .arg(reason, kKeptPrevious);
}

QString pageWithoutShops(const QString& url) {
    return QStringLiteral(u"הדף שהתקבל מ-\"%1\" אינו מכיל אף מכון העתקות.\n%2").arg(url, kKeptPrevious);
}

QString fileProblem(const QString& error) {
    return error + u'\n' + kKeptPrevious;
}

// One line of "Problems of Internet!!!": the server, its address and why it gave no answer.
QString triedServer(Server server, const QString& base, const QString& why) {
    const QString name =
        server == Server::Primary ? QStringLiteral(u"השרת הראשי") : QStringLiteral(u"שרת הגיבוי");
    if (base.isEmpty())
        return name + QStringLiteral(u": ") + why;
    return name + u' ' + data::isolatedPath(base) + QStringLiteral(u": ") + why;
}

QString shortReply(const QString& url, qsizetype size) {
    return QStringLiteral(u"התשובה לבקשה %1 קצרה מדי (%2 תווים).").arg(data::isolatedPath(url)).arg(size);
}

QString badSelector(const QString& selector) {
    return QStringLiteral(u"בורר השרת (התיבה הקטנה בפינה השמאלית התחתונה של החלון) צריך להכיל 1 (השרת "
                          u"הראשי) או 2 (שרת הגיבוי), ולא \"%1\".")
        .arg(selector);
}

// A reply of fewer than three characters, failures included, is no answer to an address request.
bool silentAddress(const platform::FetchResult& result) {
    return !result.ok || !isAnswer(result.body);
}

} // namespace

StartStep::StartStep(ServerClient& client, data::DataDir dataDir, StartStepWindow& window, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_dataDir(std::move(dataDir))
    , m_window(window) {
    connect(&m_client.inUse(), &ServerInUse::changed, this, &StartStep::onSelectorChanged);
}

bool StartStep::start() {
    if (m_running)
        return false;
    m_running = true;
    m_outcome = StartOutcome();
    m_silentServers.clear();
    m_window.beginWait();
    requestAddress(StartRequest::StartPage);
    return true;
}

StartStep::Stage StartStep::currentServer(Server& server) const {
    const QString selector = m_client.inUse().selectorText();
    if (selectorAbandonsStart(selector))
        return Stage::Abandon;
    const std::optional<Server> named = selectedServer(selector);
    if (!named)
        return Stage::BadSelector;
    server = *named;
    return Stage::Continue;
}

ServerCall* StartStep::startCall(StartRequest request, ServerRequest spec, Server from) {
    spec.path = [request](Server on) {
        return startRequestPath(request, on);
    };
    ServerCall* call = m_client.start(std::move(spec), from, this);
    connect(call, &ServerCall::requesting, this,
            [this, request](const QString& url) { emit requesting(request, url); });
    m_call = call;
    return call;
}

void StartStep::requestAddress(StartRequest request) {
    Server server = Server::Primary;
    if (const Stage stage = currentServer(server); stage != Stage::Continue) {
        end(stage);
        return;
    }
    ServerRequest spec;
    spec.silent = silentAddress;
    // The fallback server's silence is the end; it does not send the step back to the primary.
    spec.failover = ServerRequest::Failover::FromPrimary;
    ServerCall* call = startCall(request, std::move(spec), server);
    connect(call, &ServerCall::finished, this,
            [this, request](const ServerAnswer& answer) { onAddressAnswer(request, answer); });
}

void StartStep::onAddressAnswer(StartRequest request, const ServerAnswer& answer) {
    m_call->deleteLater();
    for (const ServerAttempt& attempt : answer.attempts) {
        // A server whose certificate is not accepted counts as silent, but the user is told why:
        // it is a server to be fixed, not a network that is down.
        if (attempt.result.certificateRejected && !m_outcome.messages.contains(attempt.result.errorText))
            m_outcome.messages.append(attempt.result.errorText);
        if (silentAddress(attempt.result)) {
            const QString why = attempt.url.isEmpty() ? noSuchServer(attempt.server).errorText
                                : attempt.result.ok   ? shortReply(attempt.url, attempt.result.body.size())
                                                      : attempt.result.errorText;
            m_silentServers.append(triedServer(attempt.server, m_client.url(attempt.server, {}), why));
        }
    }
    if (silentAddress(answer.result())) {
        // The primary server's silence switches the selector for the rest of the step, also when
        // the fallback server is silent too.
        if (answer.attempts.constFirst().server == Server::Primary)
            m_client.inUse().use(Server::Fallback);
        end(Stage::NoServer);
        return;
    }
    // A reply without an address leaves the file as it was; a file that cannot be written is
    // worth a word but does not stop the download.
    const QString fileName =
        request == StartRequest::StartPage ? data::files::kStartAddress : data::files::kSecondAddress;
    if (const Result<AddressUpdate> stored = storeAddress(m_dataDir, fileName, answer.result().body); !stored)
        m_outcome.messages.append(stored.error());
    if (request == StartRequest::StartPage)
        requestAddress(StartRequest::SecondAddress);
    else
        requestDirectory();
}

void StartStep::requestDirectory() {
    Server server = Server::Primary;
    if (const Stage stage = currentServer(server); stage != Stage::Continue) {
        end(stage);
        return;
    }
    // ruf29.dat receives the page, but like ruf25.dat and ruf27.dat it keeps the previous
    // directory until a whole page with print shops has arrived.
    m_outcome.directory = DirectoryOutcome::KeptPrevious;
    ServerRequest spec;
    spec.failover = ServerRequest::Failover::FromPrimary;
    spec.downloadTo = m_dataDir.file(data::files::kDirectoryPage);
    spec.replace = DownloadTarget::Replace::OnCommit;
    ServerCall* call = startCall(StartRequest::Directory, std::move(spec), server);
    connect(call, &ServerCall::finished, this, &StartStep::onDirectoryAnswer);
}

void StartStep::onDirectoryAnswer(const ServerAnswer& answer) {
    ServerCall* call = m_call;
    call->deleteLater();
    const QString url = answer.attempts.constLast().url;
    if (!answer.ok()) {
        m_outcome.messages.append(answer.result().httpStatus == -1 ? fileProblem(answer.result().errorText)
                                                                   : transferFailed(url, answer.errorText()));
        end(Stage::Done);
        return;
    }
    const DirectoryFiles files = splitDirectory(answer.result().body);
    if (files.records == 0) {
        call->target().drop();
        m_outcome.messages.append(pageWithoutShops(url));
        end(Stage::Done);
        return;
    }
    if (const Status committed = call->target().commit(); !committed) {
        m_outcome.messages.append(fileProblem(committed.error()));
        end(Stage::Done);
        return;
    }
    if (const Result<DirectoryUpdate> replaced = replaceDirectoryFiles(m_dataDir, files); !replaced) {
        m_outcome.messages.append(fileProblem(replaced.error()));
    } else {
        m_outcome.directory = DirectoryOutcome::Replaced;
        emit directoryReplaced();
    }
    end(Stage::Done);
}

void StartStep::onSelectorChanged(const QString& text) {
    // The user's "3" while the step waits: the request is dropped and the step ends.
    if (m_running && m_call && selectorAbandonsStart(text)) {
        delete m_call.data();
        end(Stage::Abandon);
    }
}

void StartStep::end(Stage stage) {
    switch (stage) {
    case Stage::Continue:
    case Stage::Done:
        break;
    case Stage::NoServer:
        m_outcome.noServer = true;
        // The step's own words first, then what the user can act on: each server asked and why
        // it gave no answer.
        m_outcome.messages.prepend(QString::fromLatin1(kProblemsOfInternet) + u'\n' +
                                   m_silentServers.join(u'\n'));
        break;
    case Stage::BadSelector:
        m_outcome.messages.append(badSelector(m_client.inUse().selectorText()));
        m_outcome.ending = StartEnding::Abandoned;
        break;
    case Stage::Abandon:
        m_outcome.ending = StartEnding::Abandoned;
        break;
    }
    // What the user must know comes first, while the step still holds the Start button; then the
    // ending: the button back and the order pad.
    for (const QString& message : std::as_const(m_outcome.messages))
        m_window.showMessage(message);
    m_running = false;
    m_window.endWait();
    const StartOutcome outcome = m_outcome;
    if (outcome.ending == StartEnding::MainWindow)
        m_window.showMainWindow();
    emit finished(outcome);
}

} // namespace velmora::startup
