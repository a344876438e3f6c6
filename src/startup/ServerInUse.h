#pragma once

#include "startup/ServerSelector.h"

#include <QObject>
#include <QString>

#include <optional>

namespace velmora::startup {

// The server selector of the run: "1" for the primary server, "2" for the fallback server. The
// start window shows it in its small box, and the user may type into it (a "3" abandons a start
// step that waits); every request of the run takes its server from here. A request that the other
// server answered where this one gave no answer sets it to that server.
class ServerInUse : public QObject {
    Q_OBJECT
public:
    explicit ServerInUse(QObject* parent = nullptr);

    const QString& selectorText() const { return m_text; }
    // The server the selector names, none for any other text.
    std::optional<Server> server() const { return selectedServer(m_text); }

    void setSelectorText(const QString& text);
    void use(Server server);

signals:
    // The selector took another text (from the user or a request).
    void changed(const QString& selectorText);

private:
    QString m_text = QStringLiteral("1");
};

} // namespace velmora::startup
