// What escapes a slot of the window's objects: a library's std::exception and
// anything else thrown are shown in the error box, and the program goes on.
#include "preview/error_boundary.h"
#include "preview/preview_prompts.h"

#include <QApplication>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class ErrorBoundary : public ::testing::Test {
protected:
    ErrorBoundary() : saved_(previewPrompts())
    {
        previewPrompts().error = [this](QWidget*, const QString& text) { shown << text; };
    }
    ~ErrorBoundary() override { previewPrompts() = saved_; }

    QStringList shown;

private:
    PreviewPrompts saved_;
};

TEST_F(ErrorBoundary, ExceptionsFromSlotsAreShownAndTheLoopGoesOn)
{
    ASSERT_NE(dynamic_cast<TfrxApplication*>(qApp), nullptr) << "the tests run under the program's application";
    struct Case {
        const char* what;
        std::function<void()> slot;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"a library's error", [] { (void)std::stoi(std::string("Счетчик")); }, QStringLiteral("stoi")},
        {"a container's range check", [] { (void)std::vector<int>().at(3); }, QString()},
        {"something that is no exception class", [] { throw 42; }, QStringLiteral("Неизвестная ошибка")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        QPushButton button;
        bool after = false;
        QObject::connect(&button, &QPushButton::clicked, &button, c.slot);
        // Queued, so the exception leaves the slot inside the event loop, as a
        // click of the operator's would.
        QMetaObject::invokeMethod(&button, [&button] { button.click(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&button, [&after] { after = true; }, Qt::QueuedConnection);
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_FALSE(shown[0].isEmpty());
        if (!c.shown.isEmpty())
            EXPECT_EQ(shown[0], c.shown);
        EXPECT_TRUE(after) << "events after the failed one are still handled";
    }
}

} // namespace
