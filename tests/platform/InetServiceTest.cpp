#include "platform/Inet.h"

#include "FetchNow.h"
#include "TestService.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using velmora::platform::FetchResult;
using velmora::platform::Inet;
using velmora::test::TestService;
using velmora::test::fetchNow;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The transfer component against the program's own web service on a loopback port.
class InetAgainstService : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.isRunning()) << service.errorString().toStdString(); }
    QString url(const QString& path) const { return service.baseUrl() + path; }

    TestService service;
    Inet inet;
};

TEST_F(InetAgainstService, theAddressPageArrives) {
    QByteArray expected = readAll(TestService::sampleSiteDir() + "/in1.html");
    ASSERT_FALSE(expected.isEmpty());
    expected.replace("@HOST@", service.hostPort().toLatin1());
    EXPECT_EQ(fetchNow(inet, url("/in1.html")).body, expected);
}

TEST_F(InetAgainstService, aPathTheServiceDoesNotKnowIsAFailure) {
    const FetchResult r = fetchNow(inet, url("/cgi-bin/sb999.htm"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.httpStatus, 404);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_TRUE(r.errorText.contains("404")) << r.errorText.toStdString();
}

TEST_F(InetAgainstService, aStoppedServiceGivesNoAnswer) {
    const QString address = url("/in1.html");
    service.kill();
    const FetchResult r = fetchNow(inet, address);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.httpStatus, 0);
    EXPECT_FALSE(r.errorText.isEmpty());
}

// The template download as the submission runs it: the body is written to its file part by
// part as it arrives; the file ends up holding the body exactly, nothing added.
TEST_F(InetAgainstService, aTemplateArrivesInItsFileByteForByte) {
    QByteArray body = "<html>\r\n\xe0\xe1\xe2 [1] [13]\r\n"; // Windows-1255 letters, CR LF
    while (body.size() < 191)
        body.append(static_cast<char>('a' + body.size() % 26));
    body.append("\r\n</html>");
    ASSERT_EQ(body.size(), 200);
    {
        QFile site(service.siteDir() + "/sb042.htm");
        ASSERT_TRUE(site.open(QIODevice::WriteOnly));
        site.write(body);
    }
    QTemporaryDir dir;
    QFile target(dir.filePath("sbl.htm"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    QByteArrayList parts;
    const FetchResult r = fetchNow(inet, url("/cgi-bin/sb042.htm"), &parts);
    for (const QByteArray& part : parts)
        target.write(part);
    target.close();

    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_TRUE(r.errorText.isEmpty());
    EXPECT_EQ(r.body, body);
    EXPECT_EQ(readAll(target.fileName()), body);
}

} // namespace
