/*
 * Sends every mailto: navigation of the page to the handler and refuses it; all other navigations
 * get the QWebEnginePage default.
 */
#include "ui/components/MailLinkPage.h"

#include <utility>

namespace velmora::ui {

MailLinkPage::MailLinkPage(QObject* parent)
    : QWebEnginePage(parent) {}

void MailLinkPage::setMailHandler(MailHandler handler) {
    m_mailHandler = std::move(handler);
}

void MailLinkPage::sendMail(const QUrl& url) const {
    if (m_mailHandler)
        m_mailHandler(url);
}

bool MailLinkPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The scheme is compared without regard to case, so MAILTO: is caught too.
    if (url.scheme().compare(u"mailto", Qt::CaseInsensitive) == 0) {
        sendMail(url);
        return false;
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

} // namespace velmora::ui
