#pragma once

// The program's flows run to their end as only a test may: by waiting for their finished signal
// (the program itself never waits, it takes the signal in a slot).

#include "platform/Inet.h"
#include "startup/ServerClient.h"
#include "startup/ServerInUse.h"

#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

namespace velmora::test {

// The run's way to the two servers, as the window registry makes it.
struct TestServers {
    TestServers(const QString& primary, const QString& fallback, int timeoutMs = 10000)
        : client(inet, startup::Servers{primary, fallback}, inUse) {
        inet.setRequestTimeout(timeoutMs);
    }
    platform::Inet inet;
    startup::ServerInUse inUse;
    startup::ServerClient client;
};

// Starts the flow with `start` and waits for its finished signal; returns the signal's first
// argument. `start` returns false when the flow did not start (it is then not waited for).
template <typename Flow, typename Outcome, typename Start>
Outcome runToEnd(Flow& flow, void (Flow::*finished)(Outcome), Start start) {
    QSignalSpy spy(&flow, finished);
    if (!start())
        return Outcome{};
    if (spy.isEmpty()) {
        EXPECT_TRUE(spy.wait(120000)) << "the flow never ended";
    }
    EXPECT_EQ(spy.size(), 1);
    return spy.isEmpty() ? Outcome{} : spy.first().first().template value<Outcome>();
}

template <typename Flow, typename Outcome, typename Start>
std::decay_t<Outcome> runToEnd(Flow& flow, void (Flow::*finished)(const Outcome&), Start start) {
    QSignalSpy spy(&flow, finished);
    if (!start())
        return {};
    if (spy.isEmpty()) {
        EXPECT_TRUE(spy.wait(120000)) << "the flow never ended";
    }
    EXPECT_EQ(spy.size(), 1);
    return spy.isEmpty() ? std::decay_t<Outcome>{} : spy.first().first().template value<std::decay_t<Outcome>>();
}

} // namespace velmora::test
