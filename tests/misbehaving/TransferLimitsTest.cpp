// The transfer component's own guards, byte for byte: a body that ends before its stated length,
// a server that states two lengths, a redirect loop. Each is a failure with a Hebrew reason and
// no body; the neighbouring good answers (a repeated equal length, a packed body, a short chain of
// redirects) still come through.
#include "FetchNow.h"
#include "platform/HttpTransfer.h"
#include "platform/Inet.h"

#include "MisbehavingServer.h"
#include "StubHttpServer.h"
#include "order/BytesPrinting.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

using velmora::platform::FetchResult;
using velmora::platform::HttpTransfer;
using velmora::platform::Inet;

namespace {

constexpr int kTimeoutMs = 2000;

QByteArray raw(const QByteArray& headers, const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

// A zlib stream, as "Content-Encoding: deflate" carries it.
QByteArray deflated(const QByteArray& bytes) {
    return qCompress(bytes).mid(4);
}

struct TransferCase {
    const char* name;
    // Starts what the case needs and returns the address to fetch.
    std::function<QString(std::unique_ptr<QObject>&)> serve;
    bool ok;
    QByteArray body;   // when ok
    QString errorPart; // when not ok: part of the reason
};

void PrintTo(const TransferCase& tc, std::ostream* os) {
    *os << tc.name;
}

QString rawServer(std::unique_ptr<QObject>& holder, const QByteArray& response) {
    auto server = std::make_unique<StubHttpServer>();
    server->setRawResponse(response);
    const QString url = server->url(QStringLiteral("/page"));
    holder = std::move(server);
    return url;
}

QString misbehaving(std::unique_ptr<QObject>& holder, MisbehavingServer::Mode mode, const QByteArray& body) {
    auto server = std::make_unique<MisbehavingServer>(mode);
    server->setBody(body);
    const QString url = server->url(QStringLiteral("/page"));
    holder = std::move(server);
    return url;
}

// /a sends to /b, /b to /c, /c answers.
QString redirectChain(std::unique_ptr<QObject>& holder) {
    auto server = std::make_unique<StubHttpServer>();
    const auto to = [&](const char* path) -> QByteArray {
        return "Location: " + server->url(QString::fromLatin1(path)).toLatin1() + "\r\n";
    };
    server->route("/a", StubHttpServer::Route{302, {}, StubHttpServer::Mode::Answer, "Found", to("/b")});
    server->route("/b", StubHttpServer::Route{301, {}, StubHttpServer::Mode::Answer, "Moved", to("/c")});
    server->route("/c", 200, "the end of the chain");
    const QString url = server->url(QStringLiteral("/a"));
    holder = std::move(server);
    return url;
}

class TransferLimits : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TransferLimits, fetchGivesTheWholeBodyOrAFailure) {
    const TransferCase& tc = GetParam();
    std::unique_ptr<QObject> server;
    const QString url = tc.serve(server);
    Inet inet;
    inet.setRequestTimeout(kTimeoutMs);
    QElapsedTimer clock;
    clock.start();
    const FetchResult r = velmora::test::fetchNow(inet, url);
    EXPECT_LE(clock.elapsed(), kTimeoutMs + 5000);
    EXPECT_EQ(r.ok, tc.ok) << r.errorText.toStdString();
    if (tc.ok) {
        EXPECT_EQ(r.body, tc.body);
        EXPECT_TRUE(r.errorText.isEmpty());
    } else {
        EXPECT_TRUE(r.body.isEmpty()) << "a failure never hands over a body";
        EXPECT_TRUE(r.errorText.contains(tc.errorPart)) << r.errorText.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TransferLimits,
    ::testing::Values(
        // The connection is reset after half of the stated length: before, the half body often
        // passed as the whole answer (the network layer reports the reset only now and then).
        TransferCase{"reset_before_the_stated_length",
                     [](auto& s) {
                         return misbehaving(s, MisbehavingServer::Mode::ResetMidBody,
                                            "<center>Order</center>\r\n4201\r\n");
                     },
                     false,
                     {},
                     QStringLiteral(u"השרת")},
        TransferCase{"closed_before_the_stated_length",
                     [](auto& s) { return rawServer(s, raw("Content-Length: 100\r\n", "only ten b")); },
                     false,
                     {},
                     QStringLiteral(u"השרת")},
        // Two lengths leave the end of the body unknown: before, the body ran to the close.
        TransferCase{
            "two_different_lengths",
            [](auto& s) { return rawServer(s, raw("Content-Length: 3\r\nContent-Length: 6\r\n", "abcdef")); },
            false,
            {},
            QStringLiteral(u"אורך תשובה לא תקין")},
        TransferCase{"a_length_that_is_no_number",
                     [](auto& s) { return rawServer(s, raw("Content-Length: 6x\r\n", "abcdef")); },
                     false,
                     {},
                     QStringLiteral(u"אורך תשובה לא תקין")},
        TransferCase{
            "the_same_length_twice",
            [](auto& s) { return rawServer(s, raw("Content-Length: 6\r\nContent-Length: 6\r\n", "abcdef")); },
            true,
            "abcdef",
            {}},
        // The stated length is that of the packed body; the body handed over is the unpacked one.
        TransferCase{"a_packed_body_with_its_packed_length",
                     [](auto& s) {
                         const QByteArray packed = deflated(QByteArray(500, 'z'));
                         return rawServer(s, raw("Content-Encoding: deflate\r\nContent-Length: " +
                                                     QByteArray::number(packed.size()) + "\r\n",
                                                 packed));
                     },
                     true,
                     QByteArray(500, 'z'),
                     {}},
        TransferCase{"a_redirect_loop",
                     [](auto& s) { return misbehaving(s, MisbehavingServer::Mode::RedirectLoop, {}); },
                     false,
                     {},
                     QStringLiteral(u"יותר מ-%1 פעמים").arg(HttpTransfer::kMaxRedirects)},
        // Each step of the chain is its own reply: the headers of one answer never mix with the
        // next (before, "Content-Length: 0, 20" now and then failed a good chain).
        TransferCase{"a_short_chain_of_redirects",
                     [](auto& s) { return redirectChain(s); },
                     true,
                     "the end of the chain",
                     {}},
        TransferCase{"a_relative_redirect",
                     [](auto& s) {
                         auto server = std::make_unique<StubHttpServer>();
                         server->route(
                             "/a", StubHttpServer::Route{
                                       307, {}, StubHttpServer::Mode::Answer, "Moved", "Location: c\r\n"});
                         server->route("/c", 200, "relative");
                         const QString url = server->url(QStringLiteral("/a"));
                         s = std::move(server);
                         return url;
                     },
                     true,
                     "relative",
                     {}},
        TransferCase{"a_redirect_to_another_scheme",
                     [](auto& s) {
                         return rawServer(s, "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\n"
                                             "Content-Length: 0\r\nConnection: close\r\n\r\n");
                     },
                     false,
                     {},
                     QStringLiteral(u"לכתובת לא תקינה")}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
