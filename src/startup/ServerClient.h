#pragma once

#include "platform/FetchResult.h"
#include "startup/DownloadTarget.h"
#include "startup/ServerFailover.h"
#include "startup/ServerInUse.h"
#include "startup/ServerSelector.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace velmora::platform {
class HttpTransfer;
class Inet;
} // namespace velmora::platform

namespace velmora::startup {

// One request to the web service: a path on each server, what counts as no answer, where a
// silent server's request may go, and the file the body replaces, if any.
struct ServerRequest {
    // The path of the request on the server (the two servers do not always share a path).
    std::function<QByteArray(Server)> path;
    // What counts as no answer at all from a server. By default a transfer that got no HTTP
    // answer (refused, reset, time-out, a certificate refused, a server left out of the
    // settings); an HTTP error is an answer.
    std::function<bool(const platform::FetchResult&)> silent;
    enum class Failover {
        EitherWay,   // a silent server's request goes once to the other configured server
        FromPrimary, // only the primary server's silence is taken to the fallback server
        None,
    };
    Failover failover = Failover::EitherWay;
    // Not empty: the body goes, as it arrives, to a file beside this one that replaces it only
    // when the whole body is in (DownloadTarget). With Replace::AtOpen the file is emptied when
    // the request starts and takes the body when it succeeds; with Replace::OnCommit the caller
    // commits it (ServerCall::target()) once it has checked the body.
    QString downloadTo;
    DownloadTarget::Replace replace = DownloadTarget::Replace::OnCommit;
};

// One attempt of a request on one server.
struct ServerAttempt {
    Server server = Server::Primary;
    QString url; // empty when the settings leave the server out (nothing was asked)
    platform::FetchResult result;
};

// The outcome of a request: its attempts in order, the answer being the last one's.
struct ServerAnswer {
    QList<ServerAttempt> attempts;
    bool switched = false; // the other server answered, and now serves the run

    const platform::FetchResult& result() const { return attempts.constLast().result; }
    Server server() const { return attempts.constLast().server; }
    bool ok() const { return !attempts.isEmpty() && result().ok; }
    // Every attempt's failure, one a line (empty when the request succeeded).
    QString errorText() const;
};

// A request on its way. It belongs to the object that started it (ServerClient::start()):
// destroying that object, or the call, drops the request, and nothing is told.
class ServerCall : public QObject {
    Q_OBJECT
public:
    ServerCall(platform::Inet& inet, Servers servers, ServerInUse& inUse, ServerRequest request, Server from,
               QObject* parent);
    ~ServerCall() override;

    // The download target of a request with downloadTo, open after a successful Replace::OnCommit
    // download until the caller commits or closes it.
    DownloadTarget& target() { return *m_target; }

signals:
    // Just before each attempt goes out, with its address.
    void requesting(const QString& url);
    // Exactly once, from the event loop.
    void finished(const velmora::startup::ServerAnswer& answer);

private:
    void attempt(Server server);
    void onTransferFinished();
    bool silent(const platform::FetchResult& result) const;
    bool mayTurnTo(Server other) const;
    void finish();

    platform::Inet& m_inet;
    Servers m_servers;
    QPointer<ServerInUse> m_inUse;
    ServerRequest m_request;
    std::unique_ptr<DownloadTarget> m_target;
    QPointer<platform::HttpTransfer> m_transfer;
    ServerAnswer m_answer;
    bool m_done = false;
};

// The one way the program talks to the web service's two servers. Every request goes to the
// server in use (ServerInUse); a request that gets no answer at all from it goes once more to the
// other configured server, which then serves the run; an HTTP error is an answer and is not asked
// again elsewhere. An order number a server took while its reply was lost is never used again:
// the other server's number follows it (the servers share their numbers), which leaves a gap,
// never a repeat.
class ServerClient : public QObject {
    Q_OBJECT
public:
    ServerClient(platform::Inet& inet, Servers servers, ServerInUse& inUse, QObject* parent = nullptr);

    const Servers& servers() const { return m_servers; }
    ServerInUse& inUse() const { return *m_inUse; }
    platform::Inet& transfers() const { return m_inet; }

    // Starts the request on the server `from`. The call is a child of `owner`.
    ServerCall* start(ServerRequest request, Server from, QObject* owner);

    // The address of a path on a server of the run; empty when the settings leave it out.
    QString url(Server server, const QByteArray& path) const;

private:
    platform::Inet& m_inet;
    Servers m_servers;
    QPointer<ServerInUse> m_inUse;
};

} // namespace velmora::startup
