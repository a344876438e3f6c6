#pragma once

#include "data/DataDir.h"
#include "data/Result.h"
#include "startup/ServerClient.h"
#include "startup/ServerFailover.h"

#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <optional>

// Every search leaves an order template in sbl.htm for showing its orders again: the print-shop
// search downloads the chosen shop's template, the project and account searches copy the local
// template sbpro.htm.
namespace velmora::history {

// sbpro.htm copied to sbl.htm field by field (a comma ends a field and is dropped, quotes around
// a field are dropped), one CR LF line per field, up to the first field holding "***". sbl.htm is
// replaced as a whole. Without sbpro.htm, sbl.htm is emptied (it must not keep another shop's
// template for this search's orders) and the error names sbpro.htm.
Status copyLocalTemplate(const data::DataDir& dir);

// The address of the print shop's template on the server the selector names ("1" primary, "2"
// fallback): "/cgi-bin/sb" + code + ".htm" on the primary, "/sb" + code + ".htm" on the fallback,
// the code being the three characters after the selection's first "kod". Empty when the selector
// names neither server.
QString shopTemplateUrl(QStringView selectorText, const QString& primaryHost, const QString& fallbackHost,
                        QByteArrayView selection);

// The same for a server of the run; empty when the settings leave it out.
QString shopTemplateUrl(startup::Server server, const startup::Servers& servers, QByteArrayView selection);

// The message for a selector that names neither server.
QString selectorProblem(QStringView selectorText);

// The template request of the print-shop search: sbl.htm is emptied and then takes the chosen
// shop's template as it arrives from the server in use (through startup::ServerClient: a server
// that gives no answer hands the request to the other one, which then serves the run; an HTTP
// error is not asked again). After a failure sbl.htm stays empty, so that a later re-show reports
// a damaged template instead of using another shop's.
//
// One request at a time: a new start() drops the request still under way (the newest search's
// template is the one its orders need), and so does cancel() (a search that copies the local
// template). finished() tells the end of every request that was not dropped.
class ShopTemplateRequest : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Received,  // the whole body is in sbl.htm
        Failed,    // the transfer failed; see message()
        FileError, // sbl.htm could not be written, or the selector names no server; see message()
    };

    ShopTemplateRequest(startup::ServerClient& client, data::DataDir dir, QObject* parent = nullptr);

    // Starts the request for the selected print shop on the server in use.
    void start(QByteArrayView selection);
    void cancel();
    bool isWaiting() const { return m_call != nullptr; }
    // For Failed: "[" + the failures of the servers asked + "]טעות! תלחץ עוד פעם!"; for
    // FileError: what went wrong with sbl.htm or the selector.
    const QString& message() const { return m_message; }

signals:
    void requesting(const QString& url);
    void finished(velmora::history::ShopTemplateRequest::Outcome outcome);
    // A request under way was dropped (by start() or cancel()): no finished() follows for it.
    void dropped();

private:
    void onAnswer(const startup::ServerAnswer& answer);

    startup::ServerClient& m_client;
    data::DataDir m_dir;
    QPointer<startup::ServerCall> m_call;
    QString m_message;
};

} // namespace velmora::history
