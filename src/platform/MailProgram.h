#pragma once

#include "data/Result.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QProcess;

namespace velmora::platform {

// A new message in the user's own mail program, not sent: the user checks it and sends it.
struct MailMessage {
    QString to; // the address, as the directory gives it
    QString subject;
    QString body;
    QStringList attachments; // full paths, in the order they are attached
};

// Hands a message to the user's mail program and tells, through finished(), whether one took it.
// On Linux through xdg-email (--subject, --body, --attach for each file, then the address), as
// the desktop's settings choose the mail program; on Windows through the mailto: handler of the
// shell. compose() returns at once and never waits for the mail program; a program that opens
// its window and stays counts as having taken the message. A failure names what is missing (no
// mail program set up, no xdg-email) and shows the address so that the user can copy it.
class MailProgram : public QObject {
    Q_OBJECT
public:
    explicit MailProgram(QObject* parent = nullptr);
    ~MailProgram() override;

    void compose(const MailMessage& message);

    // What the user reads when no mail program took the message, the address included.
    static QString noMailProgram(const QString& address, const QString& why);

signals:
    // Once per compose(): ok, or the reason for the user (Hebrew).
    void finished(const velmora::Status& outcome);

private:
    void onProcessFinished(QProcess* process, const QString& address);
    QList<QPointer<QProcess>> m_running;
};

} // namespace velmora::platform
