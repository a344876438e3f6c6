/*
 * Holds the run's selector text, emits changed() only when the text really differs, and maps a
 * server to its text through selectorFor().
 */
#include "startup/ServerInUse.h"

#include "startup/ServerFailover.h"

namespace velmora::startup {

ServerInUse::ServerInUse(QObject* parent)
    : QObject(parent) {}

void ServerInUse::setSelectorText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    emit changed(m_text);
}

void ServerInUse::use(Server server) {
    setSelectorText(selectorFor(server));
}

} // namespace velmora::startup
