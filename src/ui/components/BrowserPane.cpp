#include "ui/components/BrowserPane.h"

#include "data/FileIo.h"
#include "platform/TlsTrust.h"
#include "ui/components/Dialogs.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QUrlQuery>
#include <QWebEngineCertificateError>
#include <QWebEngineSettings>

#include <utility>

namespace velmora::ui {

BrowserPane::BrowserPane(QWidget* parent)
    : QWebEngineView(parent)
    , m_page(new MailLinkPage(this))
    , m_mail(new platform::MailProgram(this)) {
    setPage(m_page);
    // A mailto: link opens a new message in the user's mail program; without one, the user is
    // told so, with the address to copy.
    m_page->setMailHandler([this](const QUrl& url) { m_mail->compose(mailMessageFor(url)); });
    connect(m_mail, &platform::MailProgram::finished, this, [this](const Status& outcome) {
        if (!outcome)
            Dialogs::message(window(), outcome.error());
    });
    // The web engine keeps a certificate store of its own: a page on a server that the program's
    // own requests trust (the system's certificates and those of the trustedCertificates setting)
    // is shown; any other certificate error stays an error page.
    connect(m_page, &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& error) {
        QWebEngineCertificateError decision = error;
        if (platform::certificateChainTrusted(decision.certificateChain(), decision.url().host()))
            decision.acceptCertificate();
        else
            decision.rejectCertificate();
    });
}

QUrl BrowserPane::urlFor(const QString& address) {
    const QString trimmed = address.trimmed();
    static const QString schemes[] = {QStringLiteral("http:"), QStringLiteral("https:"),
                                      QStringLiteral("mailto:"), QStringLiteral("file:")};
    for (const QString& scheme : schemes)
        if (trimmed.startsWith(scheme, Qt::CaseInsensitive))
            return QUrl(trimmed, QUrl::TolerantMode);
    if (trimmed.isEmpty())
        return {};
    return QUrl::fromLocalFile(QFileInfo(trimmed).absoluteFilePath());
}

void BrowserPane::Navigate(const QString& address) {
    m_lastNavigated = urlFor(address);
    if (m_lastNavigated.scheme().compare(u"mailto", Qt::CaseInsensitive) == 0) {
        m_page->sendMail(m_lastNavigated);
        return;
    }
    load(m_lastNavigated);
}

void BrowserPane::setPageFont(const QFont& font) {
    // The family that the font really resolves to here, so the page gets a face that exists.
    const QFontInfo resolved(font);
    QWebEngineSettings* pageSettings = settings();
    for (const auto family : {QWebEngineSettings::StandardFont, QWebEngineSettings::SansSerifFont})
        pageSettings->setFontFamily(family, resolved.family());
    // Web font sizes are CSS pixels, which are the design's pixels.
    pageSettings->setFontSize(QWebEngineSettings::DefaultFontSize, resolved.pixelSize());
}

platform::MailMessage BrowserPane::mailMessageFor(const QUrl& url) {
    platform::MailMessage message;
    message.to = url.path(QUrl::FullyDecoded);
    const QUrlQuery query(url);
    message.subject = query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded);
    message.body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    return message;
}

void BrowserPane::savePdf(const QString& file, const QPageLayout& layout) {
    // The web engine hands the PDF over as bytes; the data layer writes them (the engine's own
    // file would be readable by its owner only).
    page()->printToPdf(
        [this, file](const QByteArray& pdf) {
            const Status written =
                pdf.isEmpty() ? Status::failure(QStringLiteral(u"מנוע הדפדפן לא הפיק את קובץ ה-PDF."))
                              : data::writeFileAtomic(file, pdf);
            emit pdfSaved(file, written);
        },
        layout);
}

void BrowserPane::setMailHandler(MailLinkPage::MailHandler handler) {
    m_page->setMailHandler(std::move(handler));
}

} // namespace velmora::ui
