/*
 * Supplies sbl.htm for each search. copyLocalTemplate() rewrites it from the local template,
 * shopTemplateUrl() builds a shop's download address, and ShopTemplateRequest runs one download
 * through the server client. The request holds at most one call in m_call. start() cancels any
 * earlier call, and onAnswer() turns the answer into an Outcome with message(). A cancelled call
 * emits dropped() and no finished().
 */
#include "history/SearchTemplate.h"

#include "data/DataFiles.h"
#include "data/FieldReader.h"
#include "data/FileIo.h"
#include "data/TextFiles.h"
#include "order/ServerExchange.h"
#include "order/ShopCode.h"
#include "startup/ServerFailover.h"
#include "startup/ServerInUse.h"
#include "startup/ServerSelector.h"

#include <QTimer>

namespace velmora::history {

Status copyLocalTemplate(const data::DataDir& dir) {
    const QString target = dir.file(data::files::kTemplate);
    const Result<QByteArray> local = data::readFile(dir.file(data::files::kLocalTemplate));
    if (!local) {
        const Status emptied = data::writeFileAtomic(target, QByteArrayView());
        // When emptying sbl.htm fails as well, both errors are returned, joined by a line break.
        return Status::failure(emptied ? local.error() : local.error() + u'\n' + emptied.error());
    }
    QList<QByteArray> fields;
    data::FieldReader reader(*local);
    while (!reader.atEnd()) {
        QByteArray field = reader.next();
        // The field holding "***" is not copied, and neither is any field after it.
        if (field.contains("***"))
            break;
        fields.append(std::move(field));
    }
    return data::writeLines(target, fields);
}

QString shopTemplateUrl(QStringView selectorText, const QString& primaryHost, const QString& fallbackHost,
                        QByteArrayView selection) {
    const std::optional<startup::Server> server = startup::selectedServer(selectorText);
    // A selector that names no server gives an empty address without looking at the hosts.
    if (!server)
        return {};
    return shopTemplateUrl(*server, startup::Servers{primaryHost, fallbackHost}, selection);
}

QString shopTemplateUrl(startup::Server server, const startup::Servers& servers, QByteArrayView selection) {
    const QByteArray path = order::templatePath(server, order::shopCode(selection));
    return startup::serverUrl(servers.base(server), path).toString(QUrl::FullyEncoded);
}

QString selectorProblem(QStringView selectorText) {
    return QStringLiteral(
               u"בורר השרתים בחלון הפתיחה מכיל \"%1\"; יש לרשום בו 1 (השרת הראשי) או 2 (השרת המשני). "
               u"תבנית ההזמנה של מכון ההעתקות לא הורדה.")
        .arg(selectorText);
}

ShopTemplateRequest::ShopTemplateRequest(startup::ServerClient& client, data::DataDir dir, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_dir(std::move(dir)) {}

void ShopTemplateRequest::cancel() {
    if (!m_call)
        return;
    // Deleting the call at once disconnects it, so no answer of the dropped request reaches
    // onAnswer(). The QPointer then reads null, so isWaiting() is false.
    delete m_call.data();
    emit dropped();
}

void ShopTemplateRequest::start(QByteArrayView selection) {
    // Cancelling first keeps an older request's answer from arriving after this start.
    cancel();
    m_message.clear();
    const std::optional<startup::Server> server = m_client.inUse().server();
    if (!server) {
        m_message = selectorProblem(m_client.inUse().selectorText());
        // No other shop's template may stand in for this one.
        if (const Status emptied =
                data::writeFileAtomic(m_dir.file(data::files::kTemplate), QByteArrayView());
            !emptied)
            m_message += u'\n' + emptied.error();
        // The zero-delay timer delivers finished() from the event loop after start() has returned,
        // as a server answer would be delivered. The timer is tied to `this`, so it does not fire
        // once the object is gone.
        QTimer::singleShot(0, this, [this] { emit finished(Outcome::FileError); });
        return;
    }
    startup::ServerRequest spec;
    const QByteArray code = order::shopCode(selection);
    // The path is built from whichever server is asked, with the shop code captured by value, so
    // each server gets its own form of the address.
    spec.path = [code](startup::Server on) {
        return order::templatePath(on, code);
    };
    spec.downloadTo = m_dir.file(data::files::kTemplate);
    spec.replace = startup::DownloadTarget::Replace::AtOpen;
    m_call = m_client.start(std::move(spec), *server, this);
    connect(m_call, &startup::ServerCall::requesting, this, &ShopTemplateRequest::requesting);
    connect(m_call, &startup::ServerCall::finished, this, &ShopTemplateRequest::onAnswer);
}

void ShopTemplateRequest::onAnswer(const startup::ServerAnswer& answer) {
    // The call is still emitting the signal that brought us here, so it is deleted from the event
    // loop rather than at once.
    m_call->deleteLater();
    m_call = nullptr;
    if (answer.ok()) {
        emit finished(Outcome::Received);
        return;
    }
    // A status of -1 is reported as a file error with the result's own text, without the brackets.
    if (answer.result().httpStatus == -1) {
        m_message = answer.result().errorText;
        emit finished(Outcome::FileError);
        return;
    }
    // Any other failure wraps the answer's error text in brackets in front of the fixed Hebrew
    // sentence.
    m_message = u'[' + answer.errorText() + QStringLiteral(u"]טעות! תלחץ עוד פעם!");
    emit finished(Outcome::Failed);
}

} // namespace velmora::history
