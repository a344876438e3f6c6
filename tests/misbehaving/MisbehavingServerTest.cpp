// Every request the program makes, against a server that misbehaves in one way at a time: the
// start step's address replies and its print-shop directory, the two requests of a submission
// (the order number and the shop's template), and the print-shop search's template download.
// For each pair: the operation ends within the configured time-out (plus a generous slack), the
// user gets a clear message that names the server, no file is replaced by a partial body, the
// previous print-shop directory stays, and a failed submission records nothing in the journal.
#include "data/CountFile.h"
#include "data/Cp1255.h"
#include "data/DataDir.h"
#include "data/Journal.h"
#include "history/SearchTemplate.h"
#include "order/OrderSubmitter.h"
#include "platform/Inet.h"
#include "startup/StartStep.h"
#include "startup/StartStepWindow.h"

#include "ClosedPort.h"
#include "MisbehavingServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

using namespace velmora;
using Mode = MisbehavingServer::Mode;

namespace {

// Short, so that the silent and trickling servers keep the run short; the checks allow a slack
// far above any scheduling delay, since what they catch is a wait that does not end at all.
constexpr int kTimeoutMs = 1000;
constexpr qint64 kSlackMs = 5000;
constexpr qint64 kBodyCap = 64 * 1024;

enum class Operation { StartAddresses, StartDirectory, OrderNumber, OrderTemplate, SearchTemplate };

const char* name(Operation op) {
    switch (op) {
    case Operation::StartAddresses:
        return "StartAddresses";
    case Operation::StartDirectory:
        return "StartDirectory";
    case Operation::OrderNumber:
        return "OrderNumber";
    case Operation::OrderTemplate:
        return "OrderTemplate";
    case Operation::SearchTemplate:
        return "SearchTemplate";
    }
    return "?";
}

const QByteArray kOld25 = "Old Print kod001\r\n";
const QByteArray kOld27 = "kod001 EM:old@old.example\r\n";
const QByteArray kOld29 = "Old Print kod001 EM:old@old.example\r\n***\r\n";
const QByteArray kOldUrl00 = "old.example/start.html\r\n***\r\n";
const QByteArray kOldUrl01 = "old.example/info.html\r\n***\r\n";
const QByteArray kOldTemplate = "<html><body>140561 earlier template</body></html>\r\n";

// A directory page of a dozen shops: long enough that half of it still holds shops.
QByteArray newDirectory() {
    QByteArray page;
    for (int i = 1; i <= 12; ++i)
        page += "New Print " + QByteArray::number(i) + " kod" + QByteArray::number(100 + i) + " EM:shop" +
                QByteArray::number(i) + "@new.example\r\n";
    return page + "***\r\n";
}
const QByteArray kAddressReply = "new.example.com/start.html#/#/#";
const QByteArray kNumberReply = "<html><body><center>Order</center>\r\n4201\r\n</body></html>\r\n";
const QByteArray kShopText = "\xe3\xf4\xe5\xf1 \xe4\xf6\xf4\xe5\xef kod042"; // "דפוס הצפון kod042"

QByteArray shopTemplate() {
    QFile file(QStringLiteral(VELMORA_FIXTURES_DIR "/submission/sb042.htm"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FakeStartWindow : public startup::StartStepWindow {
public:
    QString selectorText() const override { return selector; }
    void setSelectorText(const QString& text) override { selector = text; }
    void beginWait() override {}
    void endWait() override {}
    void showMessage(const QString& text) override { messages << text; }
    void showMainWindow() override { mainShown = true; }

    QString selector = QStringLiteral("1");
    QStringList messages;
    bool mainShown = false;
};

// What an operation left behind.
struct Observed {
    bool succeeded = false;
    QStringList messages;
    qint64 elapsedMs = 0;
};

struct Case {
    Mode mode;
    Operation op;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << MisbehavingServer::name(c.mode) << '_' << name(c.op);
}

class MisbehavingServerTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        write("ruf25.dat", kOld25);
        write("ruf27.dat", kOld27);
        write("ruf29.dat", kOld29);
        write("url00.dat", kOldUrl00);
        write("url01.dat", kOldUrl01);
        write("sbl.htm", kOldTemplate);
        write("const.dat", "Dana\r\n04-8123456\r\nYossi\r\n   \r\n");
        write("hes.dat", "Acme Ltd\r\n");
        write("pro.dat", "Tower A\r\n");
        write("lis.dat", "Office A\r\n");
        write("korok.txt", "<h2>Heading</h2>\r\n");
        for (const char* count : {"hescol.dat", "procol.dat", "liscol.dat"})
            ASSERT_TRUE(data::writeCount(dataDir(), QString::fromLatin1(count), 1));
        ASSERT_TRUE(data::writeCount(dataDir(), QStringLiteral("vlc.dat"), 0));
        m_inet.setRequestTimeout(kTimeoutMs);
        m_inet.setMaxBodySize(kBodyCap);
    }

    data::DataDir dataDir() const { return data::DataDir(m_dir.path()); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QMap<QString, QByteArray> snapshot() const {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            files.insert(name, read(name));
        return files;
    }

    // The server for the operation: the requests before the one under test are answered properly,
    // the one under test misbehaves, built from the body it should have had.
    void prepare(MisbehavingServer& server, Operation op) {
        server.setOverCapSize(4 * kBodyCap);
        switch (op) {
        case Operation::StartAddresses:
            server.setBody(kAddressReply);
            server.answer("/cgi-bin/ruf.html", newDirectory());
            server.answer("/ruf.html", newDirectory());
            break;
        case Operation::StartDirectory:
            // Replies without an address: the address files stay as they are.
            server.answer("/in1.html", "no address here");
            server.answer("/in3.html", "no address here");
            server.setBody(newDirectory());
            break;
        case Operation::OrderNumber:
            server.setBody(kNumberReply);
            server.answer("/cgi-bin/sb042.htm", shopTemplate());
            break;
        case Operation::OrderTemplate:
            server.answer("/cgi-bin/scr042n.pl", kNumberReply);
            server.setBody(shopTemplate());
            break;
        case Operation::SearchTemplate:
            server.setBody(shopTemplate());
            break;
        }
    }

    Observed runStart(const QString& primary, const QString& fallback, startup::StartOutcome& outcome) {
        FakeStartWindow window;
        startup::StartStep step(m_inet, dataDir(), primary, fallback, window);
        QObject::connect(&m_inet, &platform::Inet::StateChanged, &step, &startup::StartStep::onStateChanged);
        QElapsedTimer clock;
        clock.start();
        outcome = step.run();
        Observed run;
        run.elapsedMs = clock.elapsed();
        run.messages = window.messages;
        run.succeeded = outcome.directory == startup::DirectoryOutcome::Replaced;
        EXPECT_TRUE(window.mainShown) << "the order pad must open whatever the server did";
        return run;
    }

    Observed runSubmission(const QString& primary, order::SubmissionOutcome& outcome) {
        order::SubmissionSetup setup{
            dataDir(), primary, m_down.hostPort(), QStringLiteral("/opt/viewer"),
            platform::ProgramLauncher([](const QString&, const QStringList&) { return true; },
                                      [](const QString&, const QString&) { return true; })};
        Observed run;
        order::SubmissionWindow window;
        window.readForm = [] {
            order::OrderForm form;
            form.statusLine = data::fromCp1255("\xee\xf1\xf4\xf8"); // "מספר": a shop was chosen
            form.date = QStringLiteral("05-03-04");
            form.account = QStringLiteral("Acme Ltd");
            form.project = QStringLiteral("Tower A");
            form.printShop = data::fromCp1255(kShopText);
            form.orderer = QStringLiteral("Dana");
            form.telephone = QStringLiteral("04-8123456");
            form.fileNames[0] = QStringLiteral("plan-a.plt");
            form.quantities[0] = QStringLiteral("2");
            return form;
        };
        window.printShopText = [] {
            return data::fromCp1255(kShopText);
        };
        window.listIndexes = [] {
            return order::ListIndexes{};
        };
        window.serverSelector = [] {
            return QStringLiteral("1");
        };
        window.setSubmitEnabled = [](bool) {
        };
        window.showMessage = [&run](const QString& text) {
            run.messages << text;
        };
        order::OrderSubmitter submitter(setup, window, m_inet);
        QObject::connect(&m_inet, &platform::Inet::StateChanged, &submitter,
                         &order::OrderSubmitter::transferStateChanged);
        QElapsedTimer clock;
        clock.start();
        outcome = submitter.submit();
        run.elapsedMs = clock.elapsed();
        run.succeeded = outcome == order::SubmissionOutcome::Submitted;
        return run;
    }

    Observed runSearch(const QString& url, history::ShopTemplateRequest::Outcome& outcome) {
        history::ShopTemplateRequest request(m_inet, dataDir());
        QObject::connect(&m_inet, &platform::Inet::StateChanged, &request,
                         &history::ShopTemplateRequest::onStateChanged);
        QElapsedTimer clock;
        clock.start();
        outcome = request.run(url);
        Observed run;
        run.elapsedMs = clock.elapsed();
        if (!request.message().isEmpty())
            run.messages << request.message();
        run.succeeded = outcome == history::ShopTemplateRequest::Outcome::Received;
        return run;
    }

    qsizetype journalRecords() const {
        const Result<data::JournalScan> shape = data::Journal(dataDir()).shape();
        return shape ? shape->records : -1;
    }

    ClosedPort m_down;
    QTemporaryDir m_dir;
    platform::Inet m_inet;
};

// What the reason given for each misbehaviour says (one of these).
QStringList expectedReason(Mode mode) {
    switch (mode) {
    case Mode::Silent:
    case Mode::Trickle:
        return {QStringLiteral(u"השרת לא ענה בתוך 1 שניות")};
    case Mode::ResetMidBody:
    case Mode::Garbage:
    case Mode::LengthLong:
        return {QStringLiteral(u"השרת סגר את החיבור"), QStringLiteral(u"התשובה של השרת נקטעה")};
    case Mode::OverCap:
    case Mode::OverCapStated:
        return {QStringLiteral(u"התשובה של השרת גדולה מדי")};
    case Mode::LengthTwice:
        return {QStringLiteral(u"השרת שלח אורך תשובה לא תקין")};
    case Mode::RedirectLoop:
        return {QStringLiteral(u"השרת הפנה את הבקשה יותר מ-")};
    case Mode::Honest:
    case Mode::LengthShort:
        break;
    }
    return {};
}

bool hasHebrew(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x05D0 && c.unicode() <= 0x05EA; });
}

// The names of the files whose bytes differ, or that exist on one side only.
QStringList changedFiles(const QMap<QString, QByteArray>& expected, const QMap<QString, QByteArray>& actual) {
    QStringList names;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (actual.value(it.key(), "<missing>") != it.value())
            names << it.key();
    for (auto it = actual.begin(); it != actual.end(); ++it)
        if (!expected.contains(it.key()))
            names << it.key();
    return names;
}

TEST_P(MisbehavingServerTest, endsInTimeWithAMessageAndKeepsTheFiles) {
    const auto [mode, op] = GetParam();
    MisbehavingServer server(mode);
    MisbehavingServer fallback(mode); // the start step's second chance misbehaves the same way
    prepare(server, op);
    prepare(fallback, op);
    const QMap<QString, QByteArray> before = snapshot();

    Observed run;
    int requestsUnderTest = 1;
    const MisbehavingServer* failedServer = &server; // the server the message names
    startup::StartOutcome start;
    order::SubmissionOutcome submission{};
    history::ShopTemplateRequest::Outcome search{};
    switch (op) {
    case Operation::StartAddresses:
        requestsUnderTest = 2; // the primary server, then the fallback server
        run = runStart(server.hostPort(), fallback.hostPort(), start);
        break;
    case Operation::StartDirectory:
        run = runStart(server.hostPort(), fallback.hostPort(), start);
        // A directory request that got no answer at all goes once more to the fallback server,
        // which misbehaves the same way; the message then names that server.
        if (fallback.requestedPaths().contains("/ruf.html")) {
            requestsUnderTest = 2;
            failedServer = &fallback;
        }
        break;
    case Operation::OrderNumber:
    case Operation::OrderTemplate:
        run = runSubmission(server.hostPort(), submission);
        break;
    case Operation::SearchTemplate:
        run = runSearch(server.url(QStringLiteral("/cgi-bin/sb042.htm")), search);
        break;
    }
    const QMap<QString, QByteArray> after = snapshot();

    // For the figures: what the user was told and how long it took (--gtest_output=xml).
    RecordProperty("outcome", run.succeeded ? "succeeded" : "failed");
    RecordProperty("elapsed_ms", std::to_string(run.elapsedMs));
    RecordProperty("message", run.messages.join(u" | ").toStdString());

    // No wait past the time-out, whatever the server did.
    EXPECT_LE(run.elapsedMs, requestsUnderTest * kTimeoutMs + kSlackMs);

    if (mode == Mode::LengthShort) {
        // A Content-Length below the body is, by the protocol, the body's length: the bytes after
        // it cannot be told from the start of a next answer, so the shortened body is a whole
        // answer to any HTTP client. What the program must not do then is wait.
        return;
    }
    if (mode == Mode::Honest) {
        // The control case: the same operation against a server that behaves.
        EXPECT_TRUE(run.succeeded) << run.messages.join(u'\n').toStdString();
        EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join(u'\n').toStdString();
        if (op == Operation::StartAddresses || op == Operation::StartDirectory) {
            EXPECT_EQ(after.value("ruf29.dat"), newDirectory());
        } else {
            EXPECT_EQ(after.value("sbl.htm"), shopTemplate());
        }
        if (op == Operation::OrderNumber || op == Operation::OrderTemplate) {
            EXPECT_EQ(journalRecords(), 1);
        }
        return;
    }

    // Every misbehaviour is a failure, told to the user.
    EXPECT_FALSE(run.succeeded);
    ASSERT_EQ(run.messages.size(), 1) << run.messages.join(u'\n').toStdString();
    const QString message = run.messages.first();
    switch (op) {
    case Operation::StartAddresses:
        // Neither server gave an address reply: the start window's own words.
        EXPECT_TRUE(message.startsWith(QString::fromLatin1(startup::kProblemsOfInternet) + u'\n'))
            << message.toStdString();
        EXPECT_EQ(message.count(u'\n'), 2) << "a line for each server: " << message.toStdString();
        EXPECT_TRUE(start.noServer);
        EXPECT_EQ(start.directory, startup::DirectoryOutcome::NotRequested);
        break;
    case Operation::StartDirectory:
        EXPECT_EQ(start.directory, startup::DirectoryOutcome::KeptPrevious);
        EXPECT_TRUE(message.contains(u"רשימת מכוני ההעתקות הקודמת נשארה")) << message.toStdString();
        break;
    case Operation::OrderNumber:
        EXPECT_EQ(submission, order::SubmissionOutcome::Failed);
        EXPECT_TRUE(message.contains(u"לא התקבל מספר הזמנה מהשרת")) << message.toStdString();
        EXPECT_TRUE(message.contains(u"ההזמנה לא נשמרה")) << message.toStdString();
        break;
    case Operation::OrderTemplate:
        EXPECT_EQ(submission, order::SubmissionOutcome::Failed);
        EXPECT_TRUE(message.contains(u"תבנית ההזמנה של מכון ההעתקות לא התקבלה")) << message.toStdString();
        EXPECT_TRUE(message.contains(u"ההזמנה לא נשמרה")) << message.toStdString();
        break;
    case Operation::SearchTemplate:
        EXPECT_EQ(search, history::ShopTemplateRequest::Outcome::Failed);
        EXPECT_TRUE(message.endsWith(u"]טעות! תלחץ עוד פעם!")) << message.toStdString();
        break;
    }
    if (op != Operation::StartAddresses) {
        // The reason, in Hebrew, with the address that failed.
        EXPECT_TRUE(message.contains(failedServer->hostPort())) << message.toStdString();
        const QString reason = message.section(failedServer->hostPort(), 0, 0);
        EXPECT_TRUE(hasHebrew(reason)) << message.toStdString();
        const QStringList reasons = expectedReason(mode);
        EXPECT_TRUE(std::any_of(reasons.begin(), reasons.end(), [&message](const QString& part) {
            return message.contains(part);
        })) << message.toStdString();
    }

    // Nothing written: the directory, the addresses, the journal and its counter, the template.
    QMap<QString, QByteArray> expected = before;
    // The print-shop search empties sbl.htm when its download fails, so that a later re-show
    // cannot take another shop's template for this shop's orders.
    if (op == Operation::SearchTemplate)
        expected["sbl.htm"] = QByteArray();
    EXPECT_EQ(changedFiles(expected, after).join(u", ").toStdString(), "") << "files changed";
    EXPECT_EQ(journalRecords(), 0);
}

// The start step's second chance: a primary server that misbehaves on the start-page request
// costs one time-out at most, then the fallback server gives the addresses and the directory.
class StartStepFallback : public MisbehavingServerTest {};

TEST_P(StartStepFallback, theFallbackServerGivesTheDirectory) {
    const Mode mode = GetParam().mode;
    MisbehavingServer primary(mode);
    prepare(primary, Operation::StartAddresses);
    MisbehavingServer fallback(Mode::Honest);
    fallback.answer("/in1.html", kAddressReply);
    fallback.answer("/in3.html", "new.example.com/info.html#/#/#");
    fallback.answer("/ruf.html", newDirectory());

    startup::StartOutcome outcome;
    const Observed run = runStart(primary.hostPort(), fallback.hostPort(), outcome);

    EXPECT_LE(run.elapsedMs, kTimeoutMs + kSlackMs);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join(u'\n').toStdString();
    EXPECT_EQ(outcome.directory, startup::DirectoryOutcome::Replaced);
    // The primary server is asked for the start page (again only when it redirects), then no more.
    for (const QByteArray& path : primary.requestedPaths())
        EXPECT_EQ(path, "/in1.html");
    EXPECT_EQ(fallback.requestedPaths(), QList<QByteArray>({"/in1.html", "/in3.html", "/ruf.html"}));
    EXPECT_EQ(read("ruf29.dat"), newDirectory());
    EXPECT_EQ(read("url00.dat"), QByteArray("new.example.com/start.html\r\n***\r\n"));
    EXPECT_EQ(read("url01.dat"), QByteArray("new.example.com/info.html\r\n***\r\n"));
}

INSTANTIATE_TEST_SUITE_P(FailureModes, StartStepFallback,
                         ::testing::Values(Case{Mode::Silent, Operation::StartAddresses},
                                           Case{Mode::Trickle, Operation::StartAddresses},
                                           Case{Mode::ResetMidBody, Operation::StartAddresses},
                                           Case{Mode::OverCap, Operation::StartAddresses},
                                           Case{Mode::Garbage, Operation::StartAddresses},
                                           Case{Mode::LengthLong, Operation::StartAddresses},
                                           Case{Mode::LengthTwice, Operation::StartAddresses},
                                           Case{Mode::RedirectLoop, Operation::StartAddresses}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(MisbehavingServer::name(param.param.mode));
                         });

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (Mode mode :
         {Mode::Honest, Mode::Silent, Mode::Trickle, Mode::ResetMidBody, Mode::OverCap, Mode::OverCapStated,
          Mode::Garbage, Mode::LengthShort, Mode::LengthLong, Mode::LengthTwice, Mode::RedirectLoop})
        for (Operation op : {Operation::StartAddresses, Operation::StartDirectory, Operation::OrderNumber,
                             Operation::OrderTemplate, Operation::SearchTemplate})
            cases.push_back({mode, op});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ModesAndOperations, MisbehavingServerTest, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(MisbehavingServer::name(param.param.mode)) + '_' +
                                    name(param.param.op);
                         });

} // namespace
