#pragma once

#include "startup/StartStepWindow.h"

#include <QString>
#include <QStringList>

namespace velmora::test {

// The start window as the start step sees it, recording what the step does to it.
class FakeStartWindow : public startup::StartStepWindow {
public:
    QString selectorText() const override { return selector; }
    void setSelectorText(const QString& text) override { selector = text; }
    void beginWait() override {
        waiting = true;
        events << QStringLiteral("begin");
    }
    void endWait() override {
        waiting = false;
        events << QStringLiteral("end");
    }
    void showMessage(const QString& text) override {
        messages << text;
        events << QStringLiteral("message");
    }
    void showMainWindow() override { events << QStringLiteral("main"); }

    QString selector = QStringLiteral("1");
    bool waiting = false;
    QStringList messages;
    QStringList events;
};

} // namespace velmora::test
