/*
 * Drives the order pad's submit button against a loopback velmora-service and checks everything a
 * submission leaves behind. Each test opens the pad through the fixture, changes fields, presses
 * the button and then inspects the shown messages, the requests the service logged, the files in
 * the data directory, the journal records and the recorded viewer starts. A submission first runs
 * the field checks, then asks for an order number, then downloads the shop's template, and only
 * then writes the document, the journal and the data files. Failure cases take a snapshot before
 * the press and expect it unchanged afterwards, with a single message.
 */
#include "SubmissionFixture.h"

#include "data/CountFile.h"
#include "data/Numbers.h"
#include "order/OrderRecord.h"
#include "order/OrderSubmitter.h"

#include <QDir>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

using namespace Qt::Literals::StringLiterals;
using velmora::order::OrderRecord;
using velmora::order::OrderSubmitter;
using velmora::order::SubmissionRequest;
using velmora::testing::SubmissionFixture;

namespace velmora::order {
// Any value other than OrderNumber gets the name "templateDownload", so this only tells the two
// request kinds apart.
inline std::string caseName(SubmissionRequest request) {
    return request == SubmissionRequest::OrderNumber ? "orderNumberRequest" : "templateDownload";
}
// Defined in the namespace of SubmissionRequest so that gtest finds it by argument-dependent
// lookup when it prints a parameter.
inline void PrintTo(SubmissionRequest request, std::ostream* os) {
    *os << caseName(request);
}
} // namespace velmora::order

namespace {

// The pad's texts, compared with startsWith or with whole equality, so each must match the shown
// text character for character. kReminder is put into the status line by one check case; the next
// four are the field-check messages.
const QString kReminder = u"אל תשכח לקבוא מכון העתקות!"_s;
const QString kNoShop = u"לא נקבא מכונ העתקות!"_s;
const QString kNoFile = u"לא רשום שם הקובץ!"_s;
const QString kNoAccount = u"לא רשום שם מתחייב!"_s;
const QString kNoProject = u"לא רשום שם הפרויקט!"_s;
const QString kNotServed = u"לא עבדים עם מכון הזה!"_s;
// Server and document failures: expectNothingWritten expects the message to start with one of
// these and also contain kNotSaved.
const QString kNoOrderNumber = u"לא התקבל מספר הזמנה מהשרת."_s;
const QString kNoTemplate = u"תבנית ההזמנה של מכון ההעתקות לא התקבלה מהשרת."_s;
const QString kNoDocument = u"לא ניתן להכין את מסמך ההזמנה."_s;
const QString kNotSaved = u"ההזמנה לא נשמרה."_s;

// Counts the requests of this path that the service answered.
int requestsIn(const QByteArray& log, const QByteArray& path) {
    // The spaces on both sides make the path match whole: " GET /sb042.htm " is not found in a
    // line for "/cgi-bin/sb042.htm", and "/sb04" matches nothing. QByteArray::count counts
    // occurrences that do not overlap.
    const QByteArray line = QByteArray(" GET ") + path + " ";
    return static_cast<int>(log.count(line));
}

// Adds request recording and the shared failure expectations to the fixture.
class Submission : public SubmissionFixture {
protected:
    // The address of every request the submission made, in order.
    void recordRequests(velmora::ui::velmora& pad) {
        // With the pad as the context object, the connection goes away when the pad is destroyed,
        // so no URL is appended after that.
        QObject::connect(&pad.submission(), &OrderSubmitter::requestStarted, &pad,
                         [this](SubmissionRequest, const QString& url) { requestUrls.append(url); });
    }
    // Runs the action right after the request of this kind has gone out, while the submission
    // waits for its answer.
    void duringRequest(velmora::ui::velmora& pad, SubmissionRequest which, std::function<void()> action) {
        // singleShot(0) runs the action on the next event-loop pass, after the signal has returned
        // and the submitter is waiting for the reply. Running it inside the slot would interleave
        // it with the submitter's own code.
        QObject::connect(&pad.submission(), &OrderSubmitter::requestStarted, &pad,
                         [which, action](SubmissionRequest request, const QString&) {
                             if (request == which)
                                 QTimer::singleShot(0, action);
                         });
    }

    // Expects a failed submission: exactly one message beginning with the text (and saying that
    // nothing was saved when it is not one of the fixed check messages), the data directory as it
    // was, the button enabled and no viewer.
    void expectNothingWritten(const velmora::ui::velmora& pad, const QMap<QString, QByteArray>& before,
                              const QString& messageStart, bool saysNotSaved = true) {
        // ASSERT rather than EXPECT, so first() is never called on an empty list.
        ASSERT_EQ(messages().size(), 1) << messages().join(u'\n').toStdString();
        EXPECT_TRUE(messages().first().startsWith(messageStart)) << messages().first().toStdString();
        // The field-check and not-served messages do not carry kNotSaved, so callers pass false
        // for them and compare the whole text themselves.
        if (saysNotSaved) {
            EXPECT_TRUE(messages().first().contains(kNotSaved)) << messages().first().toStdString();
        }
        // The snapshot holds top-level files only, so anything under archive/ is not part of this
        // comparison.
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(pad.Command1->isEnabled());
        EXPECT_FALSE(pad.submission().isRunning());
        EXPECT_TRUE(viewerStarts.isEmpty());
    }

    // Filled by recordRequests in the order the requestStarted signals arrive.
    QStringList requestUrls;
};

// ---------------------------------------------------------------------------------------------
// A whole order, every written file compared byte for byte with tests/fixtures/submission.
// With VELMORA_UPDATE_FIXTURES=1 the files are written there instead; look at them before
// committing (placeholders filled, "&nbsp" for empty slots, the heading, CR LF, Windows-1255).

const QStringList kWrittenFiles = {"vl1.html", "vlt.dat",    "vlc.dat", "const.dat",  "hes.dat", "hescol.dat",
                                   "pro.dat",  "procol.dat", "lis.dat", "liscol.dat", "vl.url"};

TEST_F(Submission, wholeOrderWritesEveryFileByteForByte) {
    auto& pad = openPad();
    recordRequests(pad);
    pad.Combo1->setText(u"משרד התכנון"_s); // typed: learned into hes.dat
    pad.Combo2->setListIndex(1);           // chosen: not learned
    // Ampersand and angle brackets need escaping in HTML; how they must appear is fixed by the
    // expected vl1.html.
    pad.Text5->setText(QStringLiteral("A&B <rev2>.plt"));
    pad.Text6->setText(QStringLiteral("1"));
    pad.Combo10->setListIndex(2);
    pad.Combo5->setText(u"משרד חדש"_s); // typed recipient: learned
    pad.Combo6->setText(QString());     // cleared by hand: nothing is learned for it
    pad.Text13->setText(QStringLiteral("1"));
    pad.Text18->setText(QStringLiteral("2"));
    pad.Text14->setText(QStringLiteral("3"));

    click(pad);

    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_TRUE(pad.Command1->isEnabled());
    // The order number comes from scr042n.pl before the template is fetched. On the primary server
    // both paths are under /cgi-bin.
    EXPECT_EQ(requestUrls, QStringList({"http://" + primary->hostPort() + "/cgi-bin/scr042n.pl",
                                        "http://" + primary->hostPort() + "/cgi-bin/sb042.htm"}));
    // The template as the server sent it.
    EXPECT_EQ(read("sbl.htm"), fixtureBytes("sb042.htm"));

    // vl.url holds the absolute path of the temporary data directory, which changes every run. It
    // is replaced in the same form as written (native separators, Windows-1255) so the fixture
    // stays fixed.
    const QByteArray dataPath = velmora::data::toCp1255(QDir::toNativeSeparators(dataDir().path()));
    // In update mode each file overwrites its fixture and is not compared.
    const bool update = qEnvironmentVariableIntValue("VELMORA_UPDATE_FIXTURES") == 1;
    for (const QString& name : kWrittenFiles) {
        QByteArray written = read(name);
        if (name == "vl.url")
            written.replace(dataPath, "@DATADIR@");
        if (update) {
            QFile out(fixture(name));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(written);
            continue;
        }
        EXPECT_EQ(written, fixtureBytes(name)) << name.toStdString();
    }

    // The document as sent, kept under the order's record number.
    EXPECT_EQ(read("archive/000001.html"), read("vl1.html"));

    // The launcher stub records the program followed by its arguments: the configured viewer and
    // the full path of vl1.html.
    ASSERT_EQ(viewerStarts.size(), 1);
    EXPECT_EQ(viewerStarts.first(), QStringList({context.viewer, path("vl1.html")}));
    // The window keeps the order as it was.
    EXPECT_EQ(pad.Text23->text(), u"מספר של  דפוס הצפון kod042"_s);
    EXPECT_EQ(pad.Combo1->Text(), u"משרד התכנון"_s);
}

// A comma becomes "; " and a double quote becomes two single quotes, so Tower, "B" becomes Tower;
// ''B'' in the journal, pro.dat and the document. const.dat keeps the orderer as typed and quoted.
TEST_F(Submission, commasAndDoubleQuotesAreCleanedButTheSettingsKeepThemAsTyped) {
    auto& pad = openPad();
    pad.Combo2->setText(u"Tower, \"B\""_s);
    pad.text1->setText(u"Cohen, Dan"_s);

    click(pad);
    ASSERT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();

    const OrderRecord record = journalRecord(1);
    // Slot 4 holds the project and slot 11 the orderer, as this test sets them.
    EXPECT_EQ(record.slot(4), "Tower; ''B''");
    EXPECT_EQ(record.slot(11), "Cohen; Dan");
    EXPECT_TRUE(read("pro.dat").endsWith("\r\nTower; ''B''\r\n"));
    // Each value sits on its own CR LF line between the Unicode isolate marks U+2068 and U+2069,
    // written as numeric references.
    EXPECT_TRUE(read("vl1.html").contains("\r\n&#x2068;Tower; ''B''&#x2069;\r\n"));
    EXPECT_TRUE(read("vl1.html").contains("\r\n&#x2068;Cohen; Dan&#x2069;\r\n"));
    EXPECT_TRUE(read("const.dat").startsWith("\"Cohen, Dan\"\r\n04-8123456\r\n"));

    // The next load finds the orderer's name whole, and the telephone in its own box.
    registry().close<velmora::ui::velmora>();
    // Delivers the pending deferred delete so the closed pad is gone before a new one is opened
    // and reads const.dat again.
    flushDeletes();
    auto& again = registry().open<velmora::ui::velmora>();
    EXPECT_EQ(again.text1->text(), u"Cohen, Dan"_s);
    // The quoted name is read back as one value, so the telephone still lands in Text2.
    EXPECT_EQ(again.Text2->text(), u"04-8123456"_s);
}

TEST_F(Submission, submittingTwiceGivesTwoRecordsThatDifferOnlyInTheOrderNumber) {
    auto& pad = openPad();
    // click waits out the double-click interval after the previous press, so the second press
    // counts as a new order.
    click(pad);
    click(pad);

    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    ASSERT_EQ(journalRecords(), 2);
    const OrderRecord first = journalRecord(1);
    OrderRecord second = journalRecord(2);
    // The order-number database is fresh, so the first number is 4201 and the next is 4202. The
    // slot keeps its leading space.
    EXPECT_EQ(first.slot(1), " 4201");
    EXPECT_EQ(second.slot(1), " 4202");
    // With the order numbers made equal, the two records must match in every other slot.
    second.setSlot(1, first.slot(1));
    EXPECT_EQ(second, first);
    // vlc.dat starts at 0 and is raised once per order.
    EXPECT_EQ(velmora::data::readCount(dataDir(), "vlc.dat").value(), 2);
    EXPECT_EQ(viewerStarts.size(), 2);
}

// ---------------------------------------------------------------------------------------------
// The checks: the first that fails shows its message and nothing is written. Each case empties
// its own field and the ones checked after it, so only the first message may appear.

struct CheckCase {
    // Used as the test-name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    std::function<void(velmora::ui::velmora&)> change;
    // Besides the expected message, an empty text means the order passes and writes one journal
    // record.
    QString message; // empty: the order passes
};
// Makes gtest print the case name instead of the bytes of the struct.
void PrintTo(const CheckCase& check, std::ostream* os) {
    *os << check.name;
}

class SubmissionChecks : public Submission, public ::testing::WithParamInterface<CheckCase> {};

// The snapshot is taken after the change, so only what the press writes is compared.
TEST_P(SubmissionChecks, firstFailingCheckAloneIsShown) {
    auto& pad = openPad();
    GetParam().change(pad);
    const auto before = snapshot();

    click(pad);

    if (GetParam().message.isEmpty()) {
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        EXPECT_EQ(journalRecords(), 1);
        return;
    }
    expectNothingWritten(pad, before, GetParam().message, false);
    // Check messages are fixed texts, so the whole message must be equal, not just start with it.
    EXPECT_EQ(messages().first(), GetParam().message);
    // No order-number request was answered, so the checks run before any network access.
    EXPECT_EQ(requestsIn(primary->log(), "/cgi-bin/scr042n.pl"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubmissionChecks,
    ::testing::Values(
        CheckCase{"reminderStillInStatusLineEvenWithoutFileName",
                  [](velmora::ui::velmora& pad) {
                      // openPad has chosen a shop, yet the reminder in the status line is enough
                      // to fail the shop check. The emptied file name and account would fail later
                      // checks, so only the shop message may appear.
                      pad.Text23->setText(kReminder);
                      pad.Text3->clear();
                      pad.Combo1->setText(QString());
                  },
                  kNoShop},
        CheckCase{"noFileName",
                  [](velmora::ui::velmora& pad) {
                      // The file name fails first; the account and project emptied with it come
                      // later in the check order.
                      pad.Text3->clear();
                      pad.Combo1->setText(QString());
                      pad.Combo2->setText(QString());
                  },
                  kNoFile},
        CheckCase{"noAccount",
                  [](velmora::ui::velmora& pad) {
                      pad.Combo1->setText(QString());
                      pad.Combo2->setText(QString());
                  },
                  kNoAccount},
        CheckCase{"noProject", [](velmora::ui::velmora& pad) { pad.Combo2->setText(QString()); }, kNoProject},
        CheckCase{"singleBlankFileNamePasses",
                  [](velmora::ui::velmora& pad) { pad.Text3->setText(QStringLiteral(" ")); }, QString()}),
    [](const ::testing::TestParamInfo<CheckCase>& p) { return std::string(p.param.name); });

TEST_F(Submission, rightAfterLoadingTheShopMustBeChosen) {
    // The pad is opened without openPad, so no shop is chosen.
    auto& pad = registry().open<velmora::ui::velmora>();
    const auto before = snapshot();
    click(pad);
    expectNothingWritten(pad, before, kNoShop, false);
}

// ---------------------------------------------------------------------------------------------
// The server's answers.

TEST_F(Submission, shopThatIsNotServedChangesNoFile) {
    // The shop in the second row is not served, so the order stops with this fixed message.
    auto& pad = openPad(kShop618);
    const auto before = snapshot();

    click(pad);

    expectNothingWritten(pad, before, kNotServed, false);
    EXPECT_EQ(messages().first(), kNotServed);
    // The not-served shop's template is never requested.
    EXPECT_EQ(requestsIn(primary->log(), "/cgi-bin/sb618.htm"), 0);
}

TEST_F(Submission, selectorTwoTakesBothRequestsFromTheFallbackServer) {
    // A second service sharing the primary's order-number database, so the number it hands out
    // continues the same sequence: 4201 here, since none has been taken yet.
    velmora::test::TestService fallback(velmora::test::TestService::sharingDatabaseOf(*primary));
    ASSERT_TRUE(fallback.isRunning()) << fallback.errorString().toStdString();
    QFile::remove(fallback.siteDir() + "/sb042.htm");
    ASSERT_TRUE(QFile::copy(fixture("sb042.htm"), fallback.siteDir() + "/sb042.htm"));
    context.fallbackServer = fallback.hostPort();
    auto& pad = openPad();
    recordRequests(pad);
    // Selector 2, in the start1 window, sends both requests to the fallback server.
    setSelector(QStringLiteral("2"));

    click(pad);

    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    // On the fallback server the template is fetched from the site root, not from /cgi-bin.
    EXPECT_EQ(requestUrls, QStringList({"http://" + fallback.hostPort() + "/cgi-bin/scr042n.pl",
                                        "http://" + fallback.hostPort() + "/sb042.htm"}));
    // Waits for the template's log line before the log counts below are read.
    EXPECT_TRUE(fallback.waitForLog(" GET /sb042.htm 200 "));
    EXPECT_EQ(requestsIn(fallback.log(), "/cgi-bin/scr042n.pl"), 1);
    EXPECT_EQ(requestsIn(primary->log(), "/cgi-bin/scr042n.pl"), 0);
    EXPECT_EQ(journalRecord(1).slot(1), " 4201");
    EXPECT_EQ(read("sbl.htm"), fixtureBytes("sb042.htm"));
}

// The fields are read once, but each request reads the print-shop list as it is at that moment.
TEST_F(Submission, eachRequestTakesTheShopCodeFromTheListAsItReadsThen) {
    auto& pad = openPad(kShop042);
    recordRequests(pad);
    // The shop changes from 042 to 777 while the order-number request is still waiting for its
    // answer.
    duringRequest(pad, SubmissionRequest::OrderNumber, [&] { pad.Combo3->setListIndex(kShop777); });

    click(pad);

    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    // The number came from 042's script, but the template request reads the list again and asks
    // for 777's.
    EXPECT_EQ(requestUrls, QStringList({"http://" + primary->hostPort() + "/cgi-bin/scr042n.pl",
                                        "http://" + primary->hostPort() + "/cgi-bin/sb777.htm"}));
    const OrderRecord record = journalRecord(1);
    EXPECT_EQ(record.slot(1), " 4201");
    // The record keeps the fields as read at the press; journal slots are stored in Windows-1255.
    EXPECT_EQ(velmora::data::fromCp1255(record.slot(5)), u"דפוס הצפון kod042"_s);
}

class SubmissionSelector : public Submission, public ::testing::WithParamInterface<const char*> {};

// Each parameter is a selector value naming no server. The message starts with the selector text
// and also says nothing was saved.
TEST_P(SubmissionSelector, selectorNamingNoServerStopsBeforeAnyRequest) {
    auto& pad = openPad();
    setSelector(QString::fromLatin1(GetParam()));
    const auto before = snapshot();

    click(pad);

    expectNothingWritten(pad, before, u"בורר השרתים"_s);
    EXPECT_EQ(requestsIn(primary->log(), "/cgi-bin/scr042n.pl"), 0);
}

INSTANTIATE_TEST_SUITE_P(Values, SubmissionSelector, ::testing::Values("3", "0", "x", ""),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // Parameter names must be valid identifiers: "" becomes empty, "x"
                             // becomes letter, and "3" becomes value3.
                             const std::string value = p.param;
                             return value.empty()  ? std::string("empty")
                                    : value == "x" ? std::string("letter")
                                                   : "value" + value;
                         });

// A failed order-number request is not order number 0: the order stops there.
enum class NumberFailure { PrimaryDown, UnknownShopAnswers404, NoAnswerWithinTimeOut };

// The final return covers values outside the enumerators, which the switch does not.
std::string caseName(NumberFailure failure) {
    switch (failure) {
    case NumberFailure::PrimaryDown:
        return "primaryDown";
    case NumberFailure::UnknownShopAnswers404:
        return "unknownShopAnswers404";
    case NumberFailure::NoAnswerWithinTimeOut:
        return "noAnswerWithinTimeOut";
    }
    return "unknown";
}
// Lets gtest print the failure kind by name.
void PrintTo(NumberFailure failure, std::ostream* os) {
    *os << caseName(failure);
}

class SubmissionOrderNumberFailure : public Submission,
                                     public ::testing::WithParamInterface<NumberFailure> {};

TEST_P(SubmissionOrderNumberFailure, isReportedAndWritesNothing) {
    // Declared outside the switch so it keeps listening for the whole test. Inside a case it would
    // be destroyed at the break.
    QTcpServer silent;
    int shop = kShop042;
    switch (GetParam()) {
    case NumberFailure::PrimaryDown:
        // Nothing listens on the primary's port any more, so the number request fails to connect.
        ASSERT_TRUE(primary->stop());
        break;
    case NumberFailure::UnknownShopAnswers404:
        // Shop 999 is listed in ruf25.dat, but the service has no number script for it.
        shop = kShop999;
        break;
    case NumberFailure::NoAnswerWithinTimeOut:
        // Takes the connection and never answers.
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        // The socket is accepted but never answered. The short timeout ends the wait in 300 ms
        // instead of the default.
        context.primaryServer = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
        context.requestTimeoutMs = 300;
        break;
    }
    auto& pad = openPad(shop);
    const auto before = snapshot();

    click(pad);

    // Every number failure gives the same message, and it says nothing was saved.
    expectNothingWritten(pad, before, kNoOrderNumber);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubmissionOrderNumberFailure,
                         ::testing::Values(NumberFailure::PrimaryDown, NumberFailure::UnknownShopAnswers404,
                                           NumberFailure::NoAnswerWithinTimeOut),
                         [](const ::testing::TestParamInfo<NumberFailure>& p) { return caseName(p.param); });

// After the order number, the template: a download that fails or a template the document cannot
// be made from stops the order before the journal, and sbl.htm keeps the earlier template.
enum class TemplateFailure {
    TemplateMissing404,
    ServiceGoneAfterOrderNumber,
    TemplateEndsBeforeHeadEnd,
    TemplateWithoutBodyMarker,
    HeadingFileMissing,
};

std::string caseName(TemplateFailure failure) {
    switch (failure) {
    case TemplateFailure::TemplateMissing404:
        return "templateMissing404";
    case TemplateFailure::ServiceGoneAfterOrderNumber:
        return "serviceGoneAfterOrderNumber";
    case TemplateFailure::TemplateEndsBeforeHeadEnd:
        return "templateEndsBeforeHeadEnd";
    case TemplateFailure::TemplateWithoutBodyMarker:
        return "templateWithoutBodyMarker";
    case TemplateFailure::HeadingFileMissing:
        return "headingFileMissing";
    }
    return "unknown";
}
void PrintTo(TemplateFailure failure, std::ostream* os) {
    *os << caseName(failure);
}

class SubmissionTemplateFailure : public Submission, public ::testing::WithParamInterface<TemplateFailure> {};

TEST_P(SubmissionTemplateFailure, isReportedAndWritesNothing) {
    int shop = kShop042;
    // Template failures where the download succeeded but no document can be made give this
    // message.
    QString message = kNoDocument;
    switch (GetParam()) {
    case TemplateFailure::TemplateMissing404:
        shop = kShop777;
        // The 777 template is removed, so its download gets a 404.
        ASSERT_TRUE(QFile::remove(primary->siteDir() + "/sb777.htm"));
        message = kNoTemplate;
        break;
    // The service is killed when the template request starts; see the connection below.
    case TemplateFailure::ServiceGoneAfterOrderNumber:
        message = kNoTemplate;
        break;
    case TemplateFailure::TemplateEndsBeforeHeadEnd: {
        shop = kShop215;
        QFile file(primary->siteDir() + "/sb215.htm");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The template stops before any head end.
        file.write("<html>\r\n<title>cut short\r\n");
        break;
    }
    case TemplateFailure::TemplateWithoutBodyMarker: {
        shop = kShop215;
        QFile file(primary->siteDir() + "/sb215.htm");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A template with a head but not the body marker the document needs.
        file.write("<html><head></head>\r\n<body>###01</body></html>\r\n");
        break;
    }
    case TemplateFailure::HeadingFileMissing:
        // Without korok.txt the heading of the document cannot be made.
        ASSERT_TRUE(QFile::remove(path("korok.txt")));
        break;
    }
    auto& pad = openPad(shop);
    if (GetParam() == TemplateFailure::ServiceGoneAfterOrderNumber) {
        // Killed only on the template request, so the order number has already been taken.
        QObject::connect(&pad.submission(), &OrderSubmitter::requestStarted, &pad,
                         [this](SubmissionRequest request, const QString&) {
                             if (request == SubmissionRequest::Template)
                                 primary->kill();
                         });
    }
    const auto before = snapshot();

    click(pad);

    expectNothingWritten(pad, before, message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubmissionTemplateFailure,
    ::testing::Values(TemplateFailure::TemplateMissing404, TemplateFailure::ServiceGoneAfterOrderNumber,
                      TemplateFailure::TemplateEndsBeforeHeadEnd, TemplateFailure::TemplateWithoutBodyMarker,
                      TemplateFailure::HeadingFileMissing),
    [](const ::testing::TestParamInfo<TemplateFailure>& p) { return caseName(p.param); });

TEST_F(Submission, viewerThatCannotStartIsReportedButTheOrderStaysSubmitted) {
    // The launcher stub reports failure, but its arguments are still recorded.
    viewerStartSucceeds = false;
    auto& pad = openPad();

    click(pad);

    ASSERT_EQ(messages().size(), 1);
    // The message starts with the pad's saved-order text and names the viewer program.
    EXPECT_TRUE(messages().first().startsWith(u"ההזמנה נשמרה"_s)) << messages().first().toStdString();
    EXPECT_TRUE(messages().first().contains(context.viewer));
    EXPECT_EQ(journalRecords(), 1);
    EXPECT_FALSE(read("vl1.html").isEmpty());
    EXPECT_FALSE(read("vl.url").isEmpty());
    EXPECT_TRUE(pad.Command1->isEnabled());
}

TEST_F(Submission, anArchiveThatCannotKeepTheDocumentIsReportedButTheOrderStaysSubmitted) {
    // A plain file named archive stops the archive folder from being created.
    writeBytes("archive", "a file where the archive folder belongs");
    auto& pad = openPad();

    click(pad);

    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(u"ההזמנה נשמרה"_s)) << messages().first().toStdString();
    // The message names the document the archive could not keep.
    EXPECT_TRUE(messages().first().contains("archive/000001.html")) << messages().first().toStdString();
    EXPECT_EQ(journalRecords(), 1);
    EXPECT_FALSE(read("vl.url").isEmpty());
    EXPECT_EQ(viewerStarts.size(), 1) << "the document is shown all the same";
    EXPECT_TRUE(pad.Command1->isEnabled());
}

// ---------------------------------------------------------------------------------------------
// One submission at a time: a second click while the first waits for the server does nothing,
// whether it reaches the disabled button or the handler itself.

class SubmissionSecondClick : public Submission, public ::testing::WithParamInterface<SubmissionRequest> {};

// The action makes two second presses: a mouse click on the button and a direct call of the
// handler. click first waits out the double-click interval since the first press, processing
// events while it waits.
TEST_P(SubmissionSecondClick, duringTheWaitStartsNoSecondOrder) {
    auto& pad = openPad();
    bool clickedDuringWait = false;
    bool buttonEnabledDuringWait = true;
    duringRequest(pad, GetParam(), [&] {
        // Proves the action ran while the first submission was still running.
        clickedDuringWait = pad.submission().isRunning();
        buttonEnabledDuringWait = pad.Command1->isEnabled();
        click(pad);
        pad.Command1_Click();
    });

    click(pad);

    ASSERT_TRUE(clickedDuringWait);
    EXPECT_FALSE(buttonEnabledDuringWait);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(journalRecords(), 1);
    EXPECT_EQ(velmora::data::readCount(dataDir(), "vlc.dat").value(), 1);
    EXPECT_EQ(viewerStarts.size(), 1);
    // Waits for the template's log line so the count below sees the first order's requests.
    EXPECT_TRUE(primary->waitForLog(" GET /cgi-bin/sb042.htm 200 "));
    EXPECT_EQ(requestsIn(primary->log(), "/cgi-bin/scr042n.pl"), 1);
    EXPECT_TRUE(pad.Command1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Waits, SubmissionSecondClick,
                         ::testing::Values(SubmissionRequest::OrderNumber, SubmissionRequest::Template),
                         [](const ::testing::TestParamInfo<SubmissionRequest>& p) {
                             // The same names as caseName for SubmissionRequest.
                             return p.param == SubmissionRequest::OrderNumber ? "orderNumberRequest"
                                                                              : "templateDownload";
                         });

// A double click is one press. With a quick server the first order is written and the button
// enabled again before the second click of it arrives: that click places no second order. The
// second click comes 80 ms after the first, or as soon as the first order is written when that
// takes longer. A press after the double-click interval is a new order.
TEST_F(Submission, aDoubleClickOnTheSubmitButtonPlacesOneOrder) {
    // Long enough that the first submission ends within it even on a loaded machine.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(1000);
    // The presses below use QTest::mouseClick directly, so click's wait after the previous press
    // does not come into play.
    auto& pad = openPad();
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    QTest::mouseClick(pad.Command1, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !pad.submission().isRunning() && pad.Command1->isEnabled(); }, 20000));
    ASSERT_EQ(journalRecords(), 1);
    // Keeps the two presses at least 80 ms apart.
    if (sinceFirst.elapsed() < 80)
        QTest::qWait(static_cast<int>(80 - sinceFirst.elapsed()));
    // If the first order took longer than the interval, the second press would be a new order and
    // the test would prove nothing.
    ASSERT_LT(sinceFirst.elapsed(), 1000) << "the two clicks must fall within the double-click interval";
    QTest::mouseClick(pad.Command1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pad.submission().isRunning(); }, 20000));

    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(journalRecords(), 1);
    EXPECT_TRUE(primary->waitForLog(" GET /cgi-bin/sb042.htm 200 "));
    EXPECT_EQ(requestsIn(primary->log(), "/cgi-bin/scr042n.pl"), 1) << "one order number taken";
    // Only one document was archived, under record number 1.
    EXPECT_EQ(QDir(path("archive")).entryList(QDir::Files), QStringList{"000001.html"});
    EXPECT_EQ(viewerStarts.size(), 1);
    EXPECT_TRUE(pad.Command1->isEnabled());

    // Waits until 1001 ms after the first press, just past the 1000 ms interval. max keeps the
    // wait from going negative when that time has already passed.
    QTest::qWait(static_cast<int>(std::max<qint64>(0, 1001 - sinceFirst.elapsed())));
    QTest::mouseClick(pad.Command1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pad.submission().isRunning(); }, 20000));
    EXPECT_EQ(journalRecords(), 2) << "a press after the interval is the next order";
}

// The user may close the order pad while the template downloads: the program goes on, and no
// journal record is left without its document.
TEST_F(Submission, closingThePadDuringTheDownloadLeavesNoHalfOrder) {
    auto& pad = openPad();
    const auto before = snapshot();
    // The pad is closed while the template request waits for its answer.
    duringRequest(pad, SubmissionRequest::Template, [&] { pad.close(); });

    click(pad);
    // Destroys the closed pad before the registry is asked for it.
    flushDeletes();

    EXPECT_EQ(registry().find<velmora::ui::velmora>(), nullptr);
    // Both outcomes are allowed: the order finishes whole with its document, or nothing at all is
    // written.
    if (journalRecords() > 0) {
        EXPECT_EQ(journalRecords(), 1);
        EXPECT_FALSE(read("vl1.html").isEmpty());
    } else {
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
