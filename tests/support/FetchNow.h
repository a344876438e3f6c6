#pragma once

#include "platform/FetchResult.h"
#include "platform/HttpTransfer.h"
#include "platform/Inet.h"

#include <QByteArrayList>
#include <QSignalSpy>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::test {

// One GET through the component, waited for as only a test may (the program never waits). The
// parts the transfer handed over on the way go to `parts` when given.
inline platform::FetchResult fetchNow(platform::Inet& inet, const QString& url, QByteArrayList* parts = nullptr) {
    std::unique_ptr<platform::HttpTransfer> transfer(inet.get(url));
    if (parts)
        QObject::connect(transfer.get(), &platform::HttpTransfer::received,
                         [parts](const QByteArray& part) { parts->append(part); });
    QSignalSpy finished(transfer.get(), &platform::HttpTransfer::finished);
    EXPECT_TRUE(finished.wait(120000)) << "the transfer never ended";
    EXPECT_EQ(finished.size(), 1);
    return transfer->result();
}

} // namespace velmora::test
