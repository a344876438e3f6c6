#include "platform/Inet.h"

#include "FetchNow.h"
#include "platform/HttpTransfer.h"

#include "ClosedPort.h"
#include "StubHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using velmora::platform::FetchResult;
using velmora::platform::HttpTransfer;
using velmora::platform::Inet;
using velmora::test::fetchNow;

namespace {

// A port on which nothing listens: the connection is refused.
QString closedPortUrl() {
    // Kept bound for the whole run, so that no server of a test running in parallel takes it.
    static const ClosedPort port;
    return QStringLiteral("http://") + port.hostPort() + QStringLiteral("/in1.html");
}

QByteArray everyByte(int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>(i % 256));
    return bytes;
}

// ---- Failures: whatever goes wrong, the transfer ends as a failure and says why. ----

struct FailureCase {
    std::string name;
    std::function<QString(std::unique_ptr<StubHttpServer>&)> setUp; // returns the URL
    int httpStatus;                                                 // what fetch reports
    QString errorMarker; // a piece of the error text that names the kind of failure
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class InetFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    void SetUp() override {
        url = GetParam().setUp(server);
        inet.setRequestTimeout(400);
        inet.setMaxBodySize(100);
    }
    std::unique_ptr<StubHttpServer> server;
    QString url;
    Inet inet;
};

TEST_P(InetFailure, theTransferTellsTheFailureApart) {
    const FetchResult r = fetchNow(inet, url);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_EQ(r.httpStatus, GetParam().httpStatus);
    EXPECT_TRUE(r.errorText.contains(GetParam().errorMarker)) << r.errorText.toStdString();
}

// The end comes once, from the event loop, never inside get(): whoever starts a transfer can
// connect to it first.
TEST_P(InetFailure, theEndIsToldOnceAndNeverWhileStarting) {
    HttpTransfer* transfer = inet.get(url);
    QSignalSpy finished(transfer, &HttpTransfer::finished);
    EXPECT_EQ(finished.size(), 0);
    ASSERT_TRUE(finished.wait(10000));
    QTest::qWait(50);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(transfer->isDone());
    EXPECT_FALSE(transfer->result().ok);
    delete transfer;
}

QString answering(std::unique_ptr<StubHttpServer>& server, int status, const QByteArray& reason,
                  const QByteArray& body, const QByteArray& headers = {}) {
    server = std::make_unique<StubHttpServer>();
    server->setResponse(status, reason, body, headers);
    return server->url(QStringLiteral("/cgi-bin/sb042.htm"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InetFailure,
    ::testing::Values(
        FailureCase{"connectionRefused", [](auto&) { return closedPortUrl(); }, 0,
                    QStringLiteral(u"אין קשר")},
        FailureCase{"serverNeverAnswers",
                    [](auto& server) {
                        server = std::make_unique<StubHttpServer>(StubHttpServer::Mode::Silent);
                        return server->url();
                    },
                    0, QStringLiteral(u"לא ענה")},
        FailureCase{
            "http500",
            [](auto& server) { return answering(server, 500, "Internal Server Error", "<h1>oops</h1>"); },
            500, QStringLiteral("500")},
        FailureCase{"http404", [](auto& server) { return answering(server, 404, "Not Found", "missing"); },
                    404, QStringLiteral("404")},
        FailureCase{"bodyOverTheCap",
                    [](auto& server) { return answering(server, 200, "OK", QByteArray(101, 'x')); }, 200,
                    QStringLiteral(u"גדולה מדי")},
        FailureCase{"bodyOverTheCapWithoutLength",
                    [](auto& server) {
                        server = std::make_unique<StubHttpServer>();
                        server->setRawResponse("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
                                               QByteArray(5000, 'y'));
                        return server->url();
                    },
                    200, QStringLiteral(u"גדולה מדי")},
        FailureCase{"notAnAddress", [](auto&) { return QStringLiteral("no address here"); }, 0,
                    QStringLiteral(u"כתובת לא תקינה")},
        FailureCase{"notHttp", [](auto&) { return QStringLiteral("file:///etc/passwd"); }, 0,
                    QStringLiteral(u"כתובת לא תקינה")},
        FailureCase{"emptyAddress", [](auto&) { return QString(); }, 0, QStringLiteral(u"כתובת לא תקינה")}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return p.param.name; });

// ---- Success ----

TEST(InetSuccess, theBodyArrivesByteForByte) {
    StubHttpServer server;
    const QByteArray body = everyByte(1000) + "\r\n\xe0\xf9";
    server.setResponse(200, "OK", body);
    Inet inet;
    QByteArrayList parts;
    const FetchResult r = fetchNow(inet, server.url(QStringLiteral("/in1.html")), &parts);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(parts.join(), body) << "the parts handed over as they came add up to the body";
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_TRUE(r.errorText.isEmpty());
    ASSERT_EQ(server.requestLines().size(), 1);
    EXPECT_EQ(server.requestLines().first(), "GET /in1.html HTTP/1.1");
}

TEST(InetSuccess, aBodyExactlyAtTheCapIsAccepted) {
    StubHttpServer server;
    server.setResponse(200, "OK", QByteArray(100, 'z'));
    Inet inet;
    inet.setMaxBodySize(100);
    EXPECT_EQ(fetchNow(inet, server.url()).body.size(), 100);
}

TEST(InetSuccess, anEmptyBodyIsAnAnswer) {
    StubHttpServer server;
    server.setResponse(200, "OK", QByteArray());
    Inet inet;
    const FetchResult r = fetchNow(inet, server.url());
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.body.isEmpty());
}

// The component runs transfers side by side, each with its own body and its own end.
TEST(InetSuccess, twoTransfersAtOnceEachEndWithTheirOwnAnswer) {
    StubHttpServer server;
    server.setResponse(200, "OK", "first");
    Inet inet;
    std::unique_ptr<HttpTransfer> a(inet.get(server.url(QStringLiteral("/a"))));
    std::unique_ptr<HttpTransfer> b(inet.get(server.url(QStringLiteral("/b"))));
    QSignalSpy aDone(a.get(), &HttpTransfer::finished);
    QSignalSpy bDone(b.get(), &HttpTransfer::finished);
    ASSERT_TRUE(aDone.wait(10000) || aDone.size() == 1);
    ASSERT_TRUE(bDone.size() == 1 || bDone.wait(10000));
    EXPECT_EQ(a->result().body, "first");
    EXPECT_EQ(b->result().body, "first");
    QList<QByteArray> lines = server.requestLines();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QList<QByteArray>{"GET /a HTTP/1.1", "GET /b HTTP/1.1"}));
}

// ---- Destroyed mid-request ----

// The transfer belongs to its owner: a window closed during the wait takes its request with it,
// and nothing is told afterwards.
TEST(InetLifetime, anOwnerDestroyedMidRequestDropsItAndNothingIsTold) {
    StubHttpServer server(StubHttpServer::Mode::Silent);
    Inet inet;
    inet.setRequestTimeout(60000);
    int notifications = 0;
    auto* owner = new QObject;
    QPointer<HttpTransfer> transfer = inet.get(server.url(), owner);
    QObject::connect(transfer.data(), &HttpTransfer::finished, [&] { ++notifications; });
    QTest::qWait(100);
    delete owner;
    EXPECT_TRUE(transfer.isNull());
    QTest::qWait(100);
    EXPECT_EQ(notifications, 0);
}

TEST(InetLifetime, theComponentDestroyedMidRequestTellsNothing) {
    StubHttpServer server(StubHttpServer::Mode::Silent);
    int notifications = 0;
    {
        Inet inet;
        HttpTransfer* transfer = inet.get(server.url());
        QObject::connect(transfer, &HttpTransfer::finished, [&] { ++notifications; });
        QTest::qWait(100);
    }
    QTest::qWait(50);
    EXPECT_EQ(notifications, 0);
}

// A slot of the end may delete the transfer's owner (a window that closes on the answer).
TEST(InetLifetime, aSlotOfTheEndMayDeleteTheOwner) {
    StubHttpServer server;
    server.setResponse(200, "OK", "done");
    Inet inet;
    auto* owner = new QObject;
    QPointer<QObject> watched(owner);
    QByteArray received;
    HttpTransfer* transfer = inet.get(server.url(), owner);
    QObject::connect(transfer, &HttpTransfer::finished, [&, transfer] {
        received = transfer->result().body;
        delete owner;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 10000));
    EXPECT_EQ(received, "done");
}

} // namespace
