#include "preview/dialog_fit.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

// Room the window manager takes beside the title for its icon and buttons.
constexpr int kTitleBarExtra = 120;

// A tab widget's size hint is that of its widest page; its tab bar may be
// wider still, and a tab that does not fit is scrolled out of sight.
void widenForTabs(QDialog* dialog)
{
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
        tabs->tabBar()->setExpanding(false);
        const int needed = tabs->tabBar()->sizeHint().width() + 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
        tabs->setMinimumWidth(std::max(tabs->minimumWidth(), needed));
    }
}

} // namespace

int TitleBarWidth(const QString& windowTitle)
{
    // The title bar shows the title and, after a dash, the program's name; a
    // window manager's title font is commonly the bold desktop font.
    QString title = windowTitle;
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !title.contains(program))
        title += QStringLiteral(" — ") + program;
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarExtra;
}

void FitDialog(QDialog* dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint);
    widenForTabs(dialog);
    dialog->adjustSize();

    const int titleWidth = TitleBarWidth(dialog->windowTitle());
    // Nothing in these dialogs grows with the window: a fixed size also tells
    // the window manager that there is nothing to maximise.
    dialog->setFixedSize(std::max(dialog->width(), titleWidth), dialog->height());
}
