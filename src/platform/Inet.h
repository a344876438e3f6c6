#pragma once

#include "platform/FetchResult.h"

#include <QObject>
#include <QString>

class QNetworkAccessManager;

namespace velmora::platform {

class HttpTransfer;

// The program's Internet transfer component: HTTP (or HTTPS) GET requests, each with a time-out
// for the whole transfer and a cap on the body, asynchronous. get() starts one and returns at
// once; the transfer tells its end with HttpTransfer::finished() (exactly once, from the event
// loop) and then holds the outcome as a value: the body exactly as received, or a Hebrew reason
// naming the address (refused, unknown host, time-out, HTTP status outside 2xx, body over the
// cap, malformed address, a certificate that cannot be verified). Nothing ever waits here: the
// caller goes on with the event loop and takes the outcome in its slot.
//
// A transfer belongs to the object given to get(): destroying that object (a window closed
// during the wait) drops the request, and nothing is told.
class Inet : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 20000;
    static constexpr qint64 kDefaultMaxBodyBytes = 8 * 1024 * 1024;

    explicit Inet(QObject* parent = nullptr);
    ~Inet() override;

    void setRequestTimeout(int ms);
    int requestTimeout() const { return m_timeoutMs; }
    void setMaxBodySize(qint64 bytes);
    qint64 maxBodySize() const { return m_maxBody; }

    // Starts a GET of the address. The transfer is a child of `owner` (of this component when
    // none is given).
    HttpTransfer* get(const QString& url, QObject* owner = nullptr);

private:
    QNetworkAccessManager* m_manager;
    int m_timeoutMs = kDefaultTimeoutMs;
    qint64 m_maxBody = kDefaultMaxBodyBytes;
};

} // namespace velmora::platform
