#pragma once

#include "data/Result.h"
#include "platform/MailProgram.h"
#include "ui/components/MailLinkPage.h"

#include <QFont>
#include <QPageLayout>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

namespace velmora::ui {

// The embedded browser of the start window, the e-mail pane and the help viewer. Navigate takes
// either a web address ("http://...") or the absolute path of a local HTML file. A mailto link
// in the page is handed to the system's mail program, never opened in the pane.
class BrowserPane : public QWebEngineView {
    Q_OBJECT
public:
    explicit BrowserPane(QWidget* parent = nullptr);

    // Returns at once; the page loads in the background.
    void Navigate(const QString& address);

    // The URL that the last Navigate asked for.
    QUrl lastNavigated() const { return m_lastNavigated; }

    // The font of the text of a page that sets none of its own (family and size), instead of the
    // web engine's large serif: the small e-mail page then reads in the window's font, on one
    // line.
    void setPageFont(const QFont& font);

    // Replaces the mail program (tests).
    void setMailHandler(MailLinkPage::MailHandler handler);

    // The message a mailto: address stands for: its address, subject and body.
    static platform::MailMessage mailMessageFor(const QUrl& url);

    // The page as a PDF in the file (its text kept as text, its fonts embedded), written through
    // the data layer: whole or not at all, with the permissions of any file the user creates.
    // pdfSaved() follows once, when the file is written or could not be.
    void savePdf(const QString& file, const QPageLayout& layout);

signals:
    void pdfSaved(const QString& file, const ::velmora::Status& outcome);

public:
    // The URL an address stands for: web addresses as they are, everything else as a local file
    // path (a relative path taken from the program's current directory).
    static QUrl urlFor(const QString& address);

private:
    MailLinkPage* m_page;
    platform::MailProgram* m_mail;
    QUrl m_lastNavigated;
};

} // namespace velmora::ui
