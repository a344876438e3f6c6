// The transfer component over HTTPS against the program's own web service behind self-signed
// certificates made for the test: one the program is told to trust, one it is not, and a trusted
// one issued for another host name. A certificate that cannot be verified is never accepted: the
// request fails with the Hebrew reason and no request reaches the service.
#include "order/ServerExchange.h"
#include "platform/HttpTransfer.h"
#include "platform/Inet.h"
#include "platform/TlsTrust.h"
#include "startup/ServerSelector.h"

#include "TestCertificates.h"
#include "FetchNow.h"
#include "TestService.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using velmora::platform::FetchResult;
using velmora::platform::Inet;
using velmora::test::TestCertificates;
using velmora::test::TestService;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The certificates of the whole test program. The program trusts "loopback" and "elsewhere"
// (one PEM file with both, as the trustedCertificates setting names it) but not "stranger",
// which names the same host as "loopback".
struct Certificates {
    TestCertificates dir;
    TestCertificates::Pair loopback = dir.make("loopback", {"127.0.0.1"});
    TestCertificates::Pair stranger = dir.make("stranger", {"127.0.0.1"});
    TestCertificates::Pair elsewhere = dir.make("elsewhere", {"orders.velmora.invalid"});
    QString trustedFile = dir.dir() + "/trusted.pem";
    velmora::Result<int> trusted = velmora::Result<int>::failure("not yet");

    Certificates() {
        QFile file(trustedFile);
        if (loopback && elsewhere && file.open(QIODevice::WriteOnly)) {
            file.write(readAll(loopback.cert) + readAll(elsewhere.cert));
            file.close();
            trusted = velmora::platform::trustCertificatesFrom(trustedFile);
        }
    }
};

Certificates& certificates() {
    static Certificates shared;
    return shared;
}

TestService::Options behind(const TestCertificates::Pair& pair) {
    TestService::Options options;
    options.tlsCert = pair.cert;
    options.tlsKey = pair.key;
    return options;
}

// The template download as the submission runs it: the body into the download target part by
// part as it arrives. Returns the transfer's outcome.
FetchResult downloadInto(Inet& inet, const QString& url, QFile& target) {
    QByteArrayList parts;
    const FetchResult r = velmora::test::fetchNow(inet, url, &parts);
    if (r.ok) {
        for (const QByteArray& part : parts)
            target.write(part);
    }
    target.close();
    return r;
}

QString requestUrl(const QString& base, const QByteArray& path) {
    return velmora::startup::serverUrl(base, path).toString(QUrl::FullyEncoded);
}

class InetOverTls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(QSslSocket::supportsSsl())
            << "Qt's TLS backend is missing (libqt6network6's tls plugins)";
    }
    void SetUp() override {
        Certificates& certs = certificates();
        ASSERT_TRUE(certs.loopback && certs.stranger && certs.elsewhere)
            << certs.dir.errorString().toStdString();
        ASSERT_TRUE(certs.trusted.ok()) << certs.trusted.error().toStdString();
        ASSERT_EQ(certs.trusted.value(), 2);
        inet.setRequestTimeout(20000);
    }

    Inet inet;
};

TEST_F(InetOverTls, theOrderNumberAndTheTemplateArriveFromATrustedService) {
    TestService service(behind(certificates().loopback));
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();
    const QString base = service.baseUrl();
    ASSERT_TRUE(base.startsWith("https://127.0.0.1:"));
    using velmora::startup::Server;

    const FetchResult number =
        velmora::test::fetchNow(inet, requestUrl(base, velmora::order::orderNumberPath(Server::Primary, "042")));
    ASSERT_TRUE(number.ok) << number.errorText.toStdString();
    EXPECT_EQ(velmora::order::parseOrderNumber(number.body), 4201);

    QTemporaryDir dir;
    QFile target(dir.filePath("sbl.htm"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    const FetchResult downloaded =
        downloadInto(inet, requestUrl(base, velmora::order::templatePath(Server::Fallback, "042")), target);
    EXPECT_TRUE(downloaded.ok) << downloaded.errorText.toStdString();
    const QByteArray expected = readAll(service.siteDir() + "/sb042.htm");
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readAll(target.fileName()), expected);
}

struct RejectedCase {
    const char* name;
    TestCertificates::Pair Certificates::*pair;
    const char* reason; // the Hebrew words for the first certificate error
};

void PrintTo(const RejectedCase& c, std::ostream* os) {
    *os << c.name;
}

class CertificateNotVerified : public InetOverTls, public ::testing::WithParamInterface<RejectedCase> {};

TEST_P(CertificateNotVerified, failsWithTheReasonAndNothingReachesTheService) {
    TestService service(behind(certificates().*GetParam().pair));
    ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString();
    const QString url = service.baseUrl() + "/cgi-bin/scr042n.pl";
    const QString expected = QStringLiteral(u"לא ניתן לאמת את תעודת האבטחה של השרת 127.0.0.1: %1 (%2)")
                                 .arg(QString::fromUtf8(GetParam().reason), url);

    const FetchResult number = velmora::test::fetchNow(inet, url);
    EXPECT_FALSE(number.ok);
    EXPECT_EQ(number.httpStatus, 0);
    EXPECT_TRUE(number.body.isEmpty());
    EXPECT_EQ(number.errorText, expected);
    EXPECT_TRUE(number.certificateRejected);

    // The download: the same failure and text, and nothing written.
    QTemporaryDir dir;
    QFile target(dir.filePath("sbl.htm"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    const QString templateUrl = service.baseUrl() + "/sb042.htm";
    const FetchResult downloaded = downloadInto(inet, templateUrl, target);
    EXPECT_FALSE(downloaded.ok);
    EXPECT_TRUE(downloaded.certificateRejected);
    EXPECT_EQ(downloaded.errorText, QString(expected).replace(url, templateUrl));
    EXPECT_EQ(target.size(), 0);

    // The connection ended in the handshake: no request was sent, so no number was used up.
    EXPECT_FALSE(service.log().contains("GET /")) << service.log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, CertificateNotVerified,
    ::testing::Values(RejectedCase{"NotTrusted", &Certificates::stranger,
                                   "התעודה חתומה בידי השרת עצמו ואינה בין התעודות המהימנות"},
                      RejectedCase{"TrustedButForAnotherHostName", &Certificates::elsewhere,
                                   "התעודה הונפקה לשם אחר ולא לשם של השרת הזה"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(InetOverTls, aPlainHttpServiceAddressedAsHttpsFailsAsASecureConnection) {
    TestService plain;
    ASSERT_TRUE(plain.isRunning()) << plain.errorString().toStdString();
    const FetchResult r = velmora::test::fetchNow(inet, "https://" + plain.hostPort() + "/cgi-bin/scr042n.pl");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_FALSE(r.certificateRejected);
    EXPECT_TRUE(r.errorText.startsWith(QStringLiteral(u"החיבור המאובטח עם השרת נכשל")))
        << r.errorText.toStdString();
}

TEST_F(InetOverTls, trustedCertificatesAreAddedToTheSystemsOwn) {
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const QSslCertificate& system : QSslConfiguration::systemCaCertificates())
        ASSERT_TRUE(trusted.contains(system)) << system.subjectDisplayName().toStdString();
    const auto loopback = QSslCertificate::fromPath(certificates().loopback.cert);
    ASSERT_EQ(loopback.size(), 1);
    EXPECT_TRUE(trusted.contains(loopback.first()));
    const auto stranger = QSslCertificate::fromPath(certificates().stranger.cert);
    ASSERT_EQ(stranger.size(), 1);
    EXPECT_FALSE(trusted.contains(stranger.first()));
}

struct ChainCase {
    const char* name;
    TestCertificates::Pair Certificates::*pair;
    const char* host;
    bool trusted;
};

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

class WebViewChain : public InetOverTls, public ::testing::WithParamInterface<ChainCase> {};

// What the web view asks before it refuses a page's certificate: the program's trust, for the
// host the page is on.
TEST_P(WebViewChain, isTrustedOnlyAsTheProgramsOwnRequestsWould) {
    const ChainCase& c = GetParam();
    const QList<QSslCertificate> chain = QSslCertificate::fromPath((certificates().*c.pair).cert);
    ASSERT_EQ(chain.size(), 1);
    EXPECT_EQ(velmora::platform::certificateChainTrusted(chain, QString::fromLatin1(c.host)), c.trusted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebViewChain,
    ::testing::Values(ChainCase{"trusted_for_its_host", &Certificates::loopback, "127.0.0.1", true},
                      ChainCase{"trusted_for_its_name", &Certificates::elsewhere, "orders.velmora.invalid",
                                true},
                      ChainCase{"trusted_but_another_host", &Certificates::loopback, "127.0.0.2", false},
                      ChainCase{"not_trusted", &Certificates::stranger, "127.0.0.1", false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(WebViewChainEdges, anEmptyChainOrHostIsNotTrusted) {
    EXPECT_FALSE(velmora::platform::certificateChainTrusted({}, QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(velmora::platform::certificateChainTrusted(
        QSslCertificate::fromPath(certificates().loopback.cert), QString()));
}

struct TrustFileCase {
    const char* name;
    QByteArray content; // empty: no file at all
    const char* message;
};

void PrintTo(const TrustFileCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableTrustFile : public ::testing::TestWithParam<TrustFileCase> {};

TEST_P(UnusableTrustFile, isReportedNamingTheFileAndChangesNothing) {
    QTemporaryDir dir;
    const QString file = dir.filePath("trusted.pem");
    if (!GetParam().content.isEmpty()) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(GetParam().content);
    }
    const QList<QSslCertificate> before = QSslConfiguration::defaultConfiguration().caCertificates();
    const velmora::Result<int> r = velmora::platform::trustCertificatesFrom(file);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().startsWith(QString::fromUtf8(GetParam().message))) << r.error().toStdString();
    EXPECT_TRUE(r.error().contains(file)) << r.error().toStdString();
    EXPECT_EQ(QSslConfiguration::defaultConfiguration().caCertificates(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableTrustFile,
    ::testing::Values(TrustFileCase{"Missing", {}, "לא ניתן לקרוא את קובץ התעודות המהימנות"},
                      TrustFileCase{"NoCertificate",
                                    "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n",
                                    "בקובץ התעודות המהימנות"}),
    [](const auto& c) { return std::string(c.param.name); });

} // namespace
