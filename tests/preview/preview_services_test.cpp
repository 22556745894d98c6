// The windowed report services: showing prepared pages modally, the error
// presenter and the wheel reaching the preview from anywhere in its window.
#include "preview_fixture.h"

#include "preview/preview.h"
#include "preview/preview_form.h"
#include "preview/preview_services.h"
#include "preview/preview_workspace.h"
#include "script/message_presenter.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Returns the first visible preview form among the top-level widgets, or null when none is shown.
TfrxPreviewForm* shownForm()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TfrxPreviewForm*>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

} // namespace

TEST(PreviewServices, ShowPreparedReportShowsThePagesUntilTheWindowCloses)
{
    // Installs the windowed services so ShowPreparedReport opens a form. Each test installs them
    // itself and does not rely on an earlier test.
    RegisterPreviewServices();
    PreviewFixture f;
    f.addPage(QStringLiteral("один"));
    f.addPage(QStringLiteral("два"));
    f.report.PreviewOptions().Maximized = false;
    int previewEvents = 0;
    int closeEvents = 0;
    f.report.OnPreview = [&](TfrxComponent*) { ++previewEvents; };
    f.report.OnClosePreview = [&](TfrxComponent*) { ++closeEvents; };
    int pagesShown = -1;
    QString status;
    // ShowPreparedReport blocks in the form's modal loop. The zero-delay timer fires inside that
    // loop, once the form is up. It reads the form and then closes it with Escape, which hands
    // control back to the test. A failed ASSERT in the lambda returns only from the lambda.
    QTimer::singleShot(0, [&] {
        TfrxPreviewForm* form = shownForm();
        ASSERT_NE(form, nullptr);
        pagesShown = form->Preview()->Workspace()->PageList().Count();
        // Slot 0 of the status bar holds the page position, here "Страница 1 из 2".
        status = form->StatusText(0);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form, &escape);
    });
    f.report.ShowPreparedReport();
    EXPECT_EQ(pagesShown, 2);
    EXPECT_EQ(status, QStringLiteral("Страница 1 из 2"));
    // OnPreview fires once when the form opens and OnClosePreview once when it closes.
    EXPECT_EQ(previewEvents, 1);
    EXPECT_EQ(closeEvents, 1);
    EXPECT_EQ(f.pages->Count(), 2) << "showing prepared pages does not prepare again";
    EXPECT_EQ(shownForm(), nullptr);
}

TEST(PreviewServices, ErrorsOfTheReportReachTheOperator)
{
    RegisterPreviewServices();
    PreviewFixture f;
    f.report.ShowErrorMessage(QStringLiteral("Набор данных не найден"));
    // The presenter passes the text on with an "error: " kind prefix, and the fixture records it.
    EXPECT_EQ(f.asked, QStringList{QStringLiteral("error: Набор данных не найден")});
}

TEST(PreviewServices, ScriptMessagesReachTheOperator)
{
    RegisterPreviewServices();
    PreviewFixture f;
    PresentMessage(QStringLiteral("Готово"));
    EXPECT_EQ(f.asked, QStringList{QStringLiteral("inform: Готово")});
    // Clears the presenter again, so no message from a later test reaches this fixture after it is
    // gone.
    SetMessagePresenter({});
}

TEST(PreviewServices, CtrlWheelZoomsAndThePlainWheelScrolls)
{
    PreviewFixture f;
    for (int i = 0; i < 3; ++i)
        f.addPage(QStringLiteral("страница"));
    TfrxPreviewForm form;
    f.report.PreviewOptions().Maximized = false;
    form.SetReport(&f.report);
    form.InitWindow();
    form.resize(800, 600);
    form.show();
    QApplication::processEvents();
    // Sends one wheel step: an angle delta of `delta` on the vertical axis, no pixel delta and no
    // inversion, at point (5, 5) of the target.
    const auto wheel = [&](QWidget* target, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    QWidget* viewport = form.Preview()->Workspace()->viewport();
    // One notch (120) with Ctrl raises the zoom from 1 to 1.1.
    wheel(viewport, 120, Qt::ControlModifier);
    EXPECT_NEAR(form.Preview()->Zoom(), 1.1, 1e-9);

    // The wheel scrolls the page over the zoom box too, which does not step
    // through its list. (Over other controls the wheel reaches the window by
    // itself; a sent event is not passed on to the parents.)
    struct Case {
        QWidget* target;
        const char* why;
    };
    const Case cases[] = {
        {viewport, "over the page"},
        {form.ZoomCB(), "over the zoom box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const int before = form.Preview()->Workspace()->Offset().y();
        wheel(c.target, -120, Qt::NoModifier);
        // One notch down (−120) scrolls 20 pixels, and the zoom stays at 1.1 whichever widget
        // takes the event.
        EXPECT_EQ(form.Preview()->Workspace()->Offset().y(), before + 20);
        EXPECT_NEAR(form.Preview()->Zoom(), 1.1, 1e-9);
    }
}
