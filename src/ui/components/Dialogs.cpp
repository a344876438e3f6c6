#include "ui/components/Dialogs.h"

#include "ui/components/DialogHooks.h"
#include "ui/components/FileDialog.h"

#include "ui/components/MessageBox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

#include <optional>

namespace velmora::ui {

namespace {

constexpr char16_t kIsolateLtr = u'\u2066';
constexpr char16_t kIsolateEnd = u'\u2069';

// A run of text without blanks and Hebrew letters that holds a slash, a backslash, a dot, an "@"
// or a colon beside a Latin letter or digit: a web address, a path, a file name, an e-mail
// address, a host and port. Marks around the run are left alone (it is isolated already).
bool readsWhole(QStringView run) {
    bool separator = false;
    bool latin = false;
    for (const QChar c : run) {
        separator = separator || c == u'/' || c == u'\\' || c == u'.' || c == u'@' || c == u':';
        latin = latin || (c.unicode() < 128 && c.isLetterOrNumber());
    }
    return separator && latin;
}

} // namespace

QString Dialogs::messageMarkup(const QString& text, const QFontMetrics& metrics, int width) {
    // Already isolated pieces, and runs of anything but blanks, Hebrew letters and the marks.
    static const QRegularExpression pieces(QStringLiteral("\\x{2066}[^\\x{2069}]*\\x{2069}?"
                                                          "|[^\\s\\x{0590}-\\x{05FF}\\x{2066}-\\x{2069}]+"));
    static const QString opening = QStringLiteral("(\"'[<");
    static const QString closing = QStringLiteral(".,;:!?)\"']>");

    // The message as parts of plain text and pieces that read whole.
    struct Part {
        QString text;
        bool whole;
    };
    QList<Part> parts;
    const QStringView all(text);
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = pieces.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        qsizetype from = match.capturedStart();
        qsizetype to = match.capturedEnd();
        QStringView piece;
        if (all.at(from) == kIsolateLtr) {
            piece = all.sliced(from + 1, to - from - 1 - (all.at(to - 1) == kIsolateEnd ? 1 : 0));
        } else {
            // Sentence punctuation around the run is no part of it.
            while (from < to && opening.contains(all.at(from)))
                ++from;
            while (to > from && closing.contains(all.at(to - 1)))
                --to;
            piece = all.sliced(from, to - from);
            if (!readsWhole(piece))
                continue;
        }
        parts.append({all.sliced(done, from - done).toString(), false});
        parts.append({piece.toString(), true});
        done = to;
    }
    parts.append({all.sliced(done).toString(), false});

    // Words: what stands between blanks, a piece with the punctuation touching it included. The
    // lines are filled word by word up to the width (a word wider than that stands alone), so
    // a line never ends inside a piece; the box does not wrap them again.
    struct Word {
        QString markup;
        QString plain;
    };
    QString markup;
    QList<Word> words;
    QStringList gaps; // the blanks before each word
    QString gap;
    bool inWord = false;
    // Each line of the message is a paragraph of its own, read in the direction of its first
    // letter outside the pieces (a line with none reads right to left, as the program does).
    std::optional<bool> rightToLeft;
    const auto flushParagraph = [&] {
        markup += rightToLeft.value_or(true) ? QStringLiteral("<p dir=\"rtl\" style=\"margin:0\">")
                                             : QStringLiteral("<p dir=\"ltr\" style=\"margin:0\">");
        if (words.isEmpty())
            markup += QStringLiteral("&nbsp;");
        int used = 0;
        for (qsizetype i = 0; i < words.size(); ++i) {
            const int wordWidth = metrics.horizontalAdvance(words.at(i).plain);
            const int gapWidth = metrics.horizontalAdvance(gaps.at(i));
            if (i > 0 && used + gapWidth + wordWidth > width) {
                markup += QStringLiteral("<br>");
                used = 0;
            } else if (i > 0 || !gaps.at(i).isEmpty()) {
                markup += gaps.at(i).toHtmlEscaped().replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
                used += gapWidth;
            }
            markup += words.at(i).markup;
            used += wordWidth;
        }
        markup += QStringLiteral("</p>");
        words.clear();
        gaps.clear();
        gap.clear();
        inWord = false;
        rightToLeft.reset();
    };
    const auto startWord = [&] {
        if (inWord)
            return;
        words.append(Word{});
        gaps.append(gap);
        gap.clear();
        inWord = true;
    };
    for (const Part& part : std::as_const(parts)) {
        if (part.whole) {
            startWord();
            words.last().markup += kIsolateLtr + part.text.toHtmlEscaped() + kIsolateEnd;
            words.last().plain += part.text;
            continue;
        }
        for (const QChar c : part.text) {
            if (c == u'\n') {
                flushParagraph();
            } else if (c.isSpace()) {
                gap += c;
                inWord = false;
            } else {
                if (!rightToLeft && c.isLetter())
                    rightToLeft = c.script() == QChar::Script_Hebrew;
                startWord();
                words.last().markup += QString(c).toHtmlEscaped();
                words.last().plain += c;
            }
        }
    }
    flushParagraph();
    return markup;
}

std::unique_ptr<MessageBox> Dialogs::messageBox(QWidget* parent, const QString& text) {
    auto box = std::make_unique<MessageBox>(QString(), parent);
    box->setWindowTitle(QString::fromUtf16(kMessageTitle));
    // The lines are broken here, between words, never inside a path or an address.
    box->textLabel()->setText(messageMarkup(text, box->textLabel()->fontMetrics(), kMessageWidth));
    return box;
}

void Dialogs::message(QWidget* parent, const QString& text) {
    if (DialogHooks::active()) {
        DialogHooks::recordMessage(text);
        return;
    }
    messageBox(parent, text)->exec();
}

QStringList Dialogs::openFiles(QWidget* parent, const QString& filterList) {
    if (DialogHooks::active())
        return DialogHooks::takeFileAnswer(FileDialog::toQtFilter(filterList)).value_or(QStringList());
    return FileDialog::showOpen(parent, filterList);
}

QString Dialogs::saveFile(QWidget* parent, const QString& suggested, const QString& filterList,
                          const QString& suffix) {
    if (DialogHooks::active())
        return DialogHooks::takeFileAnswer(FileDialog::toQtFilter(filterList))
            .value_or(QStringList())
            .value(0);
    return FileDialog::showSave(parent, suggested, filterList, suffix);
}

bool Dialogs::choosePrinter(QWidget* parent, QPrinter& printer) {
    if (DialogHooks::active()) {
        const QString file = DialogHooks::takePrintAnswer();
        if (file.isEmpty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setLayoutDirection(Qt::RightToLeft);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace velmora::ui
