// The small windows of the preview: the search dialog's remembered text, the
// password field and the progress window's hold on the window under it.
#include "preview/password_form.h"
#include "preview/progress.h"
#include "preview/search_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

// The search text is shared between dialog instances: accept stores what was typed, reject
// discards it. Both check boxes start unchecked.
TEST(SearchDialog, RemembersOnlyTheTextConfirmedWithOk)
{
    {
        TfrxSearchDialog dialog;
        EXPECT_FALSE(dialog.TopCB()->isChecked());
        EXPECT_FALSE(dialog.CaseCB()->isChecked());
        dialog.TextE()->setText(QStringLiteral("Расход"));
        dialog.accept();
    }
    {
        TfrxSearchDialog dialog;
        EXPECT_EQ(dialog.Text(), QStringLiteral("Расход")) << "the next dialog starts with it";
        dialog.TextE()->setText(QStringLiteral("отменено"));
        dialog.reject();
    }
    TfrxSearchDialog dialog;
    // The third dialog still shows the text from the first, because the second was rejected.
    EXPECT_EQ(dialog.Text(), QStringLiteral("Расход")) << "a cancelled text is not kept";
}

TEST(PasswordForm, HidesWhatIsTyped)
{
    TfrxPasswordForm form;
    form.PasswordE()->setText(QStringLiteral("секрет"));
    EXPECT_EQ(form.PasswordE()->echoMode(), QLineEdit::Password);
    // The display shows one asterisk for each of the six typed characters, while text() still
    // holds the real letters.
    EXPECT_EQ(form.PasswordE()->displayText(), QStringLiteral("******"));
}

TEST(Progress, DisablesTheActiveWindowUntilHiddenAndReportsCancel)
{
    QWidget owner;
    owner.show();
    // Makes owner the active window, because the progress window disables the window under it as
    // soon as it is constructed, before Execute.
    QApplication::setActiveWindow(&owner);
    auto progress = std::make_unique<TfrxProgress>(&owner);
    EXPECT_FALSE(owner.isEnabled()) << "the window under it waits";
    // The maximum is 3, so the fourth Tick below cannot move the bar past it.
    progress->Execute(3, QStringLiteral("Экспорт страницы 1"), true, true);
    progress->Tick();
    progress->Tick();
    progress->Tick();
    progress->Tick();
    EXPECT_EQ(progress->Bar()->value(), 3) << "advancing stops at the maximum";
    // Cancel sets Terminated, hides the progress window and enables the owner again. Destroying
    // the progress window later leaves the owner enabled.
    progress->CancelB()->click();
    EXPECT_TRUE(progress->Terminated());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(owner.isEnabled()) << "hiding gives the window back";
    progress.reset();
    EXPECT_TRUE(owner.isEnabled());
}
