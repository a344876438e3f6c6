/*
 * Opens a new, unsent message in the user's mail program and reports once per compose(), through
 * finished(), whether a program took it. On Windows the message becomes a mailto: address, with
 * subject and body as query items, that the shell opens. Elsewhere xdg-email runs as a child
 * process and onProcessFinished() turns its end into a Status. Started processes are kept in
 * m_running so the destructor can let them outlive this object.
 */
#include "platform/MailProgram.h"

#include "data/MessageText.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#ifdef Q_OS_WIN
#include <windows.h>

#include <shellapi.h>
#endif

namespace velmora::platform {
namespace {

// xdg-email's own exit codes.
QString xdgEmailFailure(int code) {
    // Codes 3 and 4 share the no-mail-program text; any other code, 1 included, is shown with its
    // number.
    switch (code) {
    case 2:
        return QStringLiteral(u"אחד הקבצים המצורפים לא נמצא.");
    case 3:
    case 4:
        return QStringLiteral(u"לא הוגדרה במחשב תוכנת דואר.");
    case 5:
        return QStringLiteral(u"אין הרשאה לקרוא את אחד הקבצים המצורפים.");
    default:
        return QStringLiteral(u"תוכנת הדואר לא נפתחה (xdg-email יצא בקוד %1).").arg(code);
    }
}

} // namespace

MailProgram::MailProgram(QObject* parent)
    : QObject(parent) {}

// A mail program still open (started through xdg-email) stays open: the helper process it runs
// under is left to end by itself.
MailProgram::~MailProgram() {
    // Disconnecting keeps a helper that ends later from calling onProcessFinished() on a destroyed
    // object, and removing the parent keeps the helper from being destroyed, and so killed, along
    // with this object; QPointer skips processes already deleted.
    for (const QPointer<QProcess>& process : std::as_const(m_running)) {
        if (process) {
            process->disconnect(this);
            process->setParent(nullptr);
        }
    }
}

QString MailProgram::noMailProgram(const QString& address, const QString& why) {
    return QStringLiteral(u"לא ניתן לפתוח הודעת דואר חדשה: %1\nהכתובת של מכון ההעתקות: %2")
        .arg(why, data::isolatedPath(address));
}

void MailProgram::compose(const MailMessage& message) {
#ifdef Q_OS_WIN
    QUrl url(QStringLiteral("mailto:") + message.to);
    QUrlQuery query;
    if (!message.subject.isEmpty())
        query.addQueryItem(QStringLiteral("subject"), message.subject);
    if (!message.body.isEmpty())
        query.addQueryItem(QStringLiteral("body"), message.body);
    url.setQuery(query);
    // The shell answers with a code above 32 when a program took the address (SE_ERR_NOASSOC:
    // no mail program is set up).
    const QString address = url.toString(QUrl::FullyEncoded);
    // ShellExecuteW returns a handle-sized value that only encodes success or an error code, so it
    // is read as an integer.
    const auto code = reinterpret_cast<quintptr>(ShellExecuteW(nullptr, L"open", reinterpret_cast<LPCWSTR>(address.utf16()),
                                                               nullptr, nullptr, SW_SHOWNORMAL));
    const bool opened = code > 32;
    // Deferred to the event loop so that finished() never comes from inside compose(), as on the
    // xdg-email path; the address is captured by value because the message may be gone by then.
    QTimer::singleShot(0, this, [this, opened, to = message.to] {
        emit finished(opened ? Status()
                             : Status::failure(noMailProgram(to, QStringLiteral(u"לא הוגדרה במחשב תוכנת דואר."))));
    });
#else
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        QTimer::singleShot(0, this, [this, to = message.to] {
            emit finished(Status::failure(noMailProgram(
                to, QStringLiteral(u"התוכנית xdg-email, שדרכה נפתחת תוכנת הדואר, אינה מותקנת (חבילת xdg-utils)."))));
        });
        return;
    }
    QStringList arguments;
    if (!message.subject.isEmpty())
        arguments << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        arguments << QStringLiteral("--body") << message.body;
    for (const QString& file : message.attachments)
        arguments << QStringLiteral("--attach") << file;
    arguments << message.to;

    // Forwarded channels pass the helper's output straight to this program's own output instead of
    // buffering it unread.
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_running.append(process);
    const QString to = message.to;
    connect(process, &QProcess::finished, this, [this, process, to] { onProcessFinished(process, to); });
    // A process that fails to start emits errorOccurred but never finished, so only that error is
    // handled here; a crash is followed by finished and would otherwise be reported twice.
    connect(process, &QProcess::errorOccurred, this, [this, process, to](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onProcessFinished(process, to);
    });
    process->start(program, arguments);
#endif
}

void MailProgram::onProcessFinished(QProcess* process, const QString& address) {
    m_running.removeAll(process);
    // Deferred deletion, because this runs from the process's own signal and its error and exit
    // state are still read below.
    process->deleteLater();
    if (process->error() == QProcess::FailedToStart) {
        emit finished(Status::failure(noMailProgram(address, process->errorString())));
        return;
    }
    // A crash also counts as failure; a normal exit with code 3, for example, gives the text
    // saying no mail program is set up.
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
        emit finished(Status::failure(noMailProgram(address, xdgEmailFailure(process->exitCode()))));
        return;
    }
    emit finished(Status());
}

} // namespace velmora::platform
