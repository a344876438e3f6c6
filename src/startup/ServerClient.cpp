#include "startup/ServerClient.h"

#include "platform/HttpTransfer.h"
#include "platform/Inet.h"
#include "startup/ServerInUse.h"

#include <QTimer>
#include <QUrl>

namespace velmora::startup {

QString ServerAnswer::errorText() const {
    QStringList lines;
    for (const ServerAttempt& attempt : attempts) {
        if (!attempt.result.ok && !attempt.result.errorText.isEmpty())
            lines.append(attempt.result.errorText);
    }
    return lines.join(u'\n');
}

ServerClient::ServerClient(platform::Inet& inet, Servers servers, ServerInUse& inUse, QObject* parent)
    : QObject(parent)
    , m_inet(inet)
    , m_servers(std::move(servers))
    , m_inUse(&inUse) {}

QString ServerClient::url(Server server, const QByteArray& path) const {
    return serverUrl(m_servers.base(server), path).toString(QUrl::FullyEncoded);
}

ServerCall* ServerClient::start(ServerRequest request, Server from, QObject* owner) {
    return new ServerCall(m_inet, m_servers, *m_inUse, std::move(request), from, owner);
}

ServerCall::ServerCall(platform::Inet& inet, Servers servers, ServerInUse& inUse, ServerRequest request,
                       Server from, QObject* parent)
    : QObject(parent)
    , m_inet(inet)
    , m_servers(std::move(servers))
    , m_inUse(&inUse)
    , m_request(std::move(request)) {
    if (!m_request.downloadTo.isEmpty())
        m_target = std::make_unique<DownloadTarget>();
    // The first attempt from the event loop, as every later step: whoever started the call
    // connects to it first.
    QTimer::singleShot(0, this, [this, from] { attempt(from); });
}

// A call dropped on its way leaves a download's file as it was (OnCommit) or emptied (AtOpen).
ServerCall::~ServerCall() {
    if (m_transfer)
        delete m_transfer.data();
    if (m_target)
        m_target->drop();
}

bool ServerCall::silent(const platform::FetchResult& result) const {
    return m_request.silent ? m_request.silent(result) : gotNoAnswer(result);
}

bool ServerCall::mayTurnTo(Server other) const {
    switch (m_request.failover) {
    case ServerRequest::Failover::EitherWay:
        return m_servers.has(other);
    case ServerRequest::Failover::FromPrimary:
        return other == Server::Fallback && m_servers.has(other);
    case ServerRequest::Failover::None:
        return false;
    }
    return false;
}

void ServerCall::attempt(Server server) {
    ServerAttempt tried;
    tried.server = server;
    const QByteArray path = m_request.path ? m_request.path(server) : QByteArray();
    tried.url = serverUrl(m_servers.base(server), path).toString(QUrl::FullyEncoded);
    m_answer.attempts.append(tried);
    if (m_target) {
        // A second attempt starts the file afresh: nothing of the first one's body stays. The
        // file is opened even for a server that is not asked, so that an emptied file
        // (Replace::AtOpen) is empty whichever way the call ends.
        if (const Status opened = m_target->open(m_request.downloadTo, m_request.replace); !opened) {
            platform::FetchResult failed;
            failed.httpStatus = -1; // nothing was asked: not a silent server
            failed.errorText = opened.error();
            m_answer.attempts.last().result = failed;
            QTimer::singleShot(0, this, &ServerCall::finish);
            return;
        }
    }
    if (tried.url.isEmpty()) {
        // A server the settings leave out is silent without being asked.
        m_answer.attempts.last().result = noSuchServer(server);
        QTimer::singleShot(0, this, &ServerCall::onTransferFinished);
        return;
    }
    emit requesting(tried.url);
    m_transfer = m_inet.get(tried.url, this);
    if (m_target) {
        connect(m_transfer, &platform::HttpTransfer::received, this,
                [this](const QByteArray& part) { m_target->append(part); });
    }
    connect(m_transfer, &platform::HttpTransfer::finished, this, &ServerCall::onTransferFinished);
}

void ServerCall::onTransferFinished() {
    platform::HttpTransfer* transfer = m_transfer;
    m_transfer = nullptr;
    if (transfer) {
        m_answer.attempts.last().result = transfer->result();
        transfer->deleteLater();
    }
    const platform::FetchResult& result = m_answer.attempts.last().result;
    if (m_target && result.ok && m_target->failed()) {
        // The body came, but could not be written whole: that is the request's failure.
        platform::FetchResult failed;
        failed.httpStatus = -1;
        failed.errorText = m_target->error();
        m_answer.attempts.last().result = failed;
        finish();
        return;
    }
    const Server server = m_answer.attempts.last().server;
    const Server other = otherServer(server);
    if (silent(result) && m_answer.attempts.size() == 1 && mayTurnTo(other)) {
        if (m_target)
            m_target->drop();
        attempt(other);
        return;
    }
    if (m_answer.attempts.size() > 1 && !silent(result)) {
        m_answer.switched = true;
        if (m_inUse)
            m_inUse->use(server);
    }
    finish();
}

void ServerCall::finish() {
    if (m_done)
        return;
    m_done = true;
    if (m_target) {
        if (!m_answer.ok()) {
            m_target->drop(); // a failed request replaces nothing (AtOpen: the file stays empty)
        } else if (m_request.replace == DownloadTarget::Replace::AtOpen) {
            if (const Status committed = m_target->commit(); !committed) {
                platform::FetchResult failed;
                failed.httpStatus = -1;
                failed.errorText = committed.error();
                m_answer.attempts.last().result = failed;
            }
        }
    }
    emit finished(m_answer);
}

} // namespace velmora::startup
