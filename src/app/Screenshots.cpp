#include "Screenshots.h"

#include "startup/StartStep.h"
#include "ui/CaptionButton.h"
#include "ui/WindowRegistry.h"
#include "ui/components/BrowserPane.h"
#include "ui/components/DialogHooks.h"
#include "ui/components/Dialogs.h"
#include "ui/components/EditCombo.h"
#include "ui/components/FlexGrid.h"
#include "ui/components/MessageBox.h"
#include "ui/windows/Help.h"
#include "ui/windows/hipus.h"
#include "ui/windows/hipus1.h"
#include "ui/windows/hipus2.h"
#include "ui/windows/ktovot.h"
#include "ui/windows/meida.h"
#include "ui/windows/mismach.h"
#include "ui/windows/start1.h"
#include "ui/windows/tavla.h"
#include "ui/windows/velmora.h"

#include <QDir>
#include <QPixmap>
#include <QWebEnginePage>

#include <cstdio>
#include <memory>

namespace velmora::app {
namespace {

constexpr int kPollMs = 50;
constexpr int kFirstPaintMs = 300;
constexpr int kLastPaintMs = 700;

bool loading(QWidget* window) {
    for (const ui::BrowserPane* pane : window->findChildren<ui::BrowserPane*>()) {
        if (pane->page()->isLoading())
            return true;
    }
    return false;
}

} // namespace

ScreenshotTour::ScreenshotTour(QString directory, QObject* parent)
    : QObject(parent)
    , m_directory(std::move(directory)) {}

void ScreenshotTour::add(const QString& name, Open open) {
    m_steps.emplace_back(name, [open = std::move(open)](std::function<void(QWidget*)> ready) { ready(open()); });
}

void ScreenshotTour::addLater(const QString& name, OpenLater open) {
    m_steps.emplace_back(name, std::move(open));
}

void ScreenshotTour::start() {
    if (!QDir().mkpath(m_directory)) {
        std::fprintf(stderr, "velmora: cannot create %s\n", qPrintable(m_directory));
        QTimer::singleShot(0, this, [this] { emit finished(1); });
        return;
    }
    QTimer::singleShot(0, this, &ScreenshotTour::next);
}

void ScreenshotTour::next() {
    if (m_next >= m_steps.size()) {
        for (const QString& message : ui::DialogHooks::shownMessages())
            std::fprintf(stderr, "velmora: message: %s\n", qPrintable(message));
        emit finished(m_failures);
        return;
    }
    const auto& [name, open] = m_steps.at(m_next);
    open([this, name = name](QWidget* window) {
        if (!window) {
            std::fprintf(stderr, "velmora: the window %s did not open\n", qPrintable(name));
            ++m_failures;
            ++m_next;
            QTimer::singleShot(0, this, &ScreenshotTour::next);
            return;
        }
        QPointer<QWidget> shown(window);
        QTimer::singleShot(kFirstPaintMs, this, [this, shown] { settle(shown, kFirstPaintMs); });
    });
}

void ScreenshotTour::settle(QWidget* window, int waitedMs) {
    if (window && loading(window) && waitedMs < kSettleMs) {
        QTimer::singleShot(kPollMs, this, [this, shown = QPointer<QWidget>(window), waitedMs] {
            settle(shown, waitedMs + kPollMs);
        });
        return;
    }
    // What loaded is painted, then taken.
    QTimer::singleShot(kLastPaintMs, this, [this, shown = QPointer<QWidget>(window)] { take(shown); });
}

void ScreenshotTour::take(QWidget* window) {
    const QString name = m_steps.at(m_next).first;
    const QString file = QDir(m_directory).filePath(name + QStringLiteral(".png"));
    if (!window || !window->grab().save(file)) {
        std::fprintf(stderr, "velmora: cannot save %s\n", qPrintable(file));
        ++m_failures;
    } else {
        std::printf("%s\n", qPrintable(file));
        std::fflush(stdout);
    }
    if (window)
        window->hide();
    ++m_next;
    next();
}

void addEveryWindow(ScreenshotTour& tour, ui::WindowRegistry& registry) {
    tour.add(QStringLiteral("start1"), [&] { return &registry.open<ui::start1>(); });
    // The order pad with the first print shop chosen, as the user chooses it: the list and the
    // status line show the entry from its start, the pane the shop's e-mail link.
    tour.add(QStringLiteral("velmora"), [&] {
        ui::velmora& pad = registry.open<ui::velmora>();
        pad.Combo3->setListIndex(0);
        return &pad;
    });
    tour.add(QStringLiteral("hipus"), [&] { return &registry.open<ui::hipus>(); });
    tour.add(QStringLiteral("hipus1"), [&] { return &registry.open<ui::hipus1>(); });
    tour.add(QStringLiteral("hipus2"), [&] { return &registry.open<ui::hipus2>(); });
    // The previous-orders table after a search by the first project of the list.
    tour.add(QStringLiteral("tavla"), [&] {
        ui::hipus1& projects = registry.open<ui::hipus1>();
        projects.Commandh1_Click();
        projects.hide();
        return static_cast<QWidget*>(&registry.open<ui::tavla>());
    });
    // The document window with the order of the table's first row shown again (no viewer is set
    // for the screenshots).
    tour.add(QStringLiteral("mismach"), [&] {
        ui::tavla& table = registry.open<ui::tavla>();
        table.MSFlexGrid1->setRow(1);
        table.Commandt1_Click();
        table.hide();
        return static_cast<QWidget*>(registry.find<ui::mismach>());
    });
    // The address book as the order pad opens it for the second recipient row: every line of the
    // address list, numbered.
    tour.add(QStringLiteral("ktovot"), [&] {
        registry.ensure<ui::velmora>().Command13_Click();
        return static_cast<QWidget*>(registry.find<ui::ktovot>());
    });
    // Information on print shops, as the order pad's button opens it: every shop of the directory
    // in a table.
    tour.add(QStringLiteral("meida"), [&] {
        registry.ensure<ui::velmora>().Command3_Click();
        return static_cast<QWidget*>(registry.find<ui::meida>());
    });
    // A message with a path and a server's address in it, as the user reads it: each reads whole
    // and left to right inside the Hebrew, on one line.
    tour.add(QStringLiteral("message"), [&]() -> QWidget* {
        static std::unique_ptr<ui::MessageBox> box;
        box = ui::Dialogs::messageBox(
            nullptr, QStringLiteral(u"לא ניתן לשמור את מסמך ההזמנה בקובץ %1: אין די מקום פנוי בדיסק.\n"
                                    u"השרת הראשי http://orders.example.com:8080: אין קשר עם השרת (Connection refused).")
                         .arg(registry.dataDir().file(QStringLiteral("archive/000042.html"))));
        box->show();
        return box.get();
    });
    tour.add(QStringLiteral("Help"), [&] {
        registry.showHelp(registry.helpPage(1));
        return static_cast<QWidget*>(registry.find<ui::Help>());
    });
}

void addStartDemo(ScreenshotTour& tour, ui::WindowRegistry& registry, bool& succeeded) {
    // The start window settles with its start page; then Start is pressed, and the order pad is
    // taken once the step has opened it.
    tour.add(QStringLiteral("start1"), [&] {
        ui::start1& start = registry.open<ui::start1>();
        // The picture hides the window; it stays up (for the start step) behind the order pad.
        QTimer::singleShot(0, &start, [&start] { start.show(); });
        return static_cast<QWidget*>(&start);
    });
    tour.addLater(QStringLiteral("velmora"), [&registry, &succeeded](std::function<void(QWidget*)> ready) {
        ui::start1& start = registry.open<ui::start1>();
        auto* step = start.findChild<startup::StartStep*>();
        QObject::connect(step, &startup::StartStep::finished, &start,
                         [&registry, &succeeded, ready](const startup::StartOutcome&) {
                             ui::velmora* pad = registry.find<ui::velmora>();
                             const QStringList messages = ui::DialogHooks::shownMessages();
                             for (const QString& message : messages)
                                 std::fprintf(stderr, "velmora: message: %s\n", qPrintable(message));
                             if (!pad)
                                 std::fprintf(stderr, "velmora: the start step did not open the order pad\n");
                             const int shops = pad ? pad->Combo3->ListCount() : 0;
                             std::printf("print shops in the order pad: %d\n", shops);
                             succeeded = pad && shops > 0 && messages.isEmpty();
                             ready(pad);
                         });
        start.start0->click();
    });
}

} // namespace velmora::app
