#include "platform/Inet.h"

#include "platform/HttpTransfer.h"

#include <QNetworkAccessManager>

#include <algorithm>

namespace velmora::platform {

Inet::Inet(QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this)) {}

// Transfers of other owners may outlive the component only as long as the manager does; every
// owner in the program is a window or flow that this component's owner outlives.
Inet::~Inet() = default;

void Inet::setRequestTimeout(int ms) {
    m_timeoutMs = std::max(1, ms);
}

void Inet::setMaxBodySize(qint64 bytes) {
    m_maxBody = std::max<qint64>(0, bytes);
}

HttpTransfer* Inet::get(const QString& url, QObject* owner) {
    auto* transfer = new HttpTransfer(*m_manager, url, m_timeoutMs, m_maxBody, owner ? owner : this);
    transfer->start();
    return transfer;
}

} // namespace velmora::platform
