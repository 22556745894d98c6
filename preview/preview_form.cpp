/*
 * Runs the preview window around a TfrxPreview control. It builds a tool bar of named commands, a
 * status bar and a right-click menu, and routes the commands to the control, through guarded()
 * wherever a command can throw. SetReport binds a report and wraps its progress callbacks, keeping
 * the previous ones so that unhookProgress (also run by the destructor) can put them back.
 * InitWindow should follow SetReport: it reads the report's preview options, rebuilds the export
 * menu, shows or hides commands by the button mask and rebuilds the right-click menu from the tool
 * bar. The control's signals keep the page box, zoom box, status panels, caption and command
 * states in step, and closing is refused while a run, print or export is under way.
 */
#include "preview/preview_form.h"

#include "preview/error_boundary.h"
#include "preview/preview.h"
#include "preview/preview_icons.h"
#include "preview/preview_prompts.h"
#include "preview/progress.h"
#include "report/bands.h"
#include "report/custom_engine.h"
#include "report/custom_export_filter.h"
#include "report/custom_preview_pages.h"
#include "report/registries.h"
#include "report/report_services.h"
#include "script/run_budget.h"
#include "resources/resources.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Looks up a resource text by its Latin-1 key.
QString res(const char* key)
{
    return Resources().Get(QString::fromLatin1(key));
}

// Fills each "%d" of a resource text with the next number.
QString formatNumbers(QString pattern, std::initializer_list<int> numbers)
{
    // Each number fills the first "%d" still left, so "Page %d of %d" with {3, 10} gives "Page 3
    // of 10"; numbers beyond the placeholders are dropped, and placeholders beyond the numbers
    // stay as "%d".
    for (int n : numbers) {
        const qsizetype at = pattern.indexOf(QStringLiteral("%d"));
        if (at < 0)
            break;
        pattern.replace(at, 2, QString::number(n));
    }
    return pattern;
}

// True when any object of the report is a group header with DrillDown set; a null report gives
// false.
bool reportHasDrillDown(TfrxReport* report)
{
    if (!report)
        return false;
    for (TfrxComponent* c : report->AllObjects())
        if (auto* group = dynamic_cast<TfrxGroupHeader*>(c); group && group->DrillDown)
            return true;
    return false;
}

} // namespace

TfrxPreviewForm::TfrxPreviewForm(QWidget* parent) : QDialog(parent)
{
    // Sets up the window frame, a fixed 8-point font and the starting size before any child is
    // built, so the children inherit the font.
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    setWindowTitle(Resources().GetById(100));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);
    resize(803, 584);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar_ = new QToolBar(this);
    toolBar_->setIconSize(QSize(16, 16));
    layout->addWidget(toolBar_);
    preview_ = new TfrxPreview(this);
    layout->addWidget(preview_, 1);
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    // Three panels: panel 0 (fixed 200 px) holds the page position; panels 1 and 2 stretch and are
    // the slots for URL or notice text and for hints.
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(statusBar_);
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        statusBar_->addWidget(panels_[i], i == 0 ? 0 : 1);
    }
    panels_[0]->setFixedWidth(200);
    layout->addWidget(statusBar_);

    // Arguments are the object name, icon index, caption resource id and hint resource id; a
    // caption id of 0 makes an icon-only command.
    addCommand("PrintB", 2, 101, 102);
    addCommand("OpenB", 0, 103, 104);
    addCommand("SaveB", 1, 105, 106);
    exportMenu_ = new QMenu(this);
    exportButton_ = new QToolButton(toolBar_);
    exportButton_->setIcon(PreviewIcon(3));
    exportButton_->setText(Resources().GetById(107));
    exportButton_->setToolTip(Resources().GetById(108));
    exportButton_->setMenu(exportMenu_);
    exportButton_->setPopupMode(QToolButton::InstantPopup);
    // The action for the export button is named ExportB and given text, tool tip and menu, so that
    // Command(), the visibility mask and the right-click menu can all treat it like the other
    // commands.
    QAction* exportAction = toolBar_->addWidget(exportButton_);
    exportAction->setObjectName(QStringLiteral("ExportB"));
    exportAction->setText(Resources().GetById(107));
    exportAction->setToolTip(Resources().GetById(108));
    exportAction->setMenu(exportMenu_);
    addCommand("PdfB", 24, 0, 151);
    addCommand("EmailB", 23, 0, 152);
    addCommand("FindB", 4, 109, 110);
    // separators_ gets exactly three entries, and InitWindow addresses them by index 0, 1 and 2;
    // the right-click menu copies the tool bar only up to the second of them.
    separators_ << toolBar_->addSeparator();
    addCommand("ZoomPlusB", 15, 124, 125);
    zoomCB_ = new QComboBox(toolBar_);
    zoomCB_->setEditable(true);
    zoomCB_->setInsertPolicy(QComboBox::NoInsert);
    zoomCB_->setToolTip(Resources().GetById(119));
    // The order of this list matters: ZoomCBClick treats index 6 as page width and index 7 as
    // whole page.
    zoomCB_->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                       QStringLiteral("150%"), QStringLiteral("200%"), res("zmPageWidth"), res("zmWholePage")});
    zoomCB_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    zoomCB_->setMinimumContentsLength(6);
    // The box is as narrow as a percentage; its list is as wide as its
    // longest entry, so "Страница целиком" is read whole.
    zoomCB_->view()->setMinimumWidth(zoomCB_->view()->sizeHintForColumn(0) + 2 * zoomCB_->view()->frameWidth()
                                     + zoomCB_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // Naming the widget's action ZoomCB lets InitWindow hide it by name like a button.
    toolBar_->addWidget(zoomCB_)->setObjectName(QStringLiteral("ZoomCB"));
    // The wheel over the zoom box scrolls the page like anywhere else in the
    // window; the box itself would step through its list and jump the zoom.
    zoomCB_->installEventFilter(this);
    addCommand("ZoomMinusB", 16, 126, 127);
    addCommand("FullScreenBtn", 22, 0, 150);
    separators_ << toolBar_->addSeparator();
    QAction* outline = addCommand("OutlineB", 12, 128, 129);
    QAction* thumbs = addCommand("ThumbB", 5, 130, 131);
    outline->setCheckable(true);
    thumbs->setCheckable(true);
    addCommand("PageSettingsB", 7, 120, 121);
    addCommand("DesignerB", 21, 132, 133);
    separators_ << toolBar_->addSeparator();
    addCommand("FirstB", 8, 134, 135);
    addCommand("PriorB", 9, 136, 137);
    pageE_ = new QLineEdit(toolBar_);
    pageE_->setToolTip(Resources().GetById(142));
    // Only digits can be typed, but an empty entry still passes the validator, and PageEClick
    // rejects it as an invalid number.
    pageE_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), pageE_));
    pageE_->setFixedWidth(40);
    toolBar_->addWidget(pageE_)->setObjectName(QStringLiteral("PageE"));
    addCommand("NextB", 10, 138, 139);
    addCommand("LastB", 11, 140, 141);
    auto* spacer = new QWidget(toolBar_);
    spacer->setFixedWidth(35);
    toolBar_->addWidget(spacer);
    // The label switches between Close and Cancel when the control reports that preparation
    // started or stopped.
    cancelB_ = new QPushButton(res("clClose"), toolBar_);
    cancelB_->setMinimumSize(68, 23);
    // With auto-default off, Enter typed in the boxes does not press this button.
    cancelB_->setAutoDefault(false);
    toolBar_->addWidget(cancelB_)->setObjectName(QStringLiteral("CancelB"));

    // The menu begins with exactly three entries (CollapseAll, ExpandAll, DrillSeparator);
    // InitWindow keeps the first three and rebuilds everything after them, so they must stay
    // first.
    rightMenu_ = new QMenu(this);
    QAction* collapse = rightMenu_->addAction(PreviewIcon(13), Resources().GetById(601));
    QAction* expand = rightMenu_->addAction(PreviewIcon(14), Resources().GetById(600));
    collapse->setObjectName(QStringLiteral("CollapseAll"));
    expand->setObjectName(QStringLiteral("ExpandAll"));
    QAction* drillSeparator = rightMenu_->addSeparator();
    drillSeparator->setObjectName(QStringLiteral("DrillSeparator"));

    // Commands that can throw (print, open, save, export, find, page setup, drill-down) are
    // wrapped in guarded so an error shows a message instead of leaving the handler; zooming and
    // paging are connected directly.
    connect(Command(QStringLiteral("PrintB")), &QAction::triggered, this, [this] { guarded([this] { preview_->PrintReport(); }); });
    connect(Command(QStringLiteral("OpenB")), &QAction::triggered, this, [this] {
        guarded([this] { preview_->LoadPrepared(); });
        // Runs after guarded returns, so the caption is updated even when loading failed.
        updateCaption();
    });
    connect(Command(QStringLiteral("SaveB")), &QAction::triggered, this, [this] { guarded([this] { preview_->SavePrepared(); }); });
    connect(Command(QStringLiteral("PdfB")), &QAction::triggered, this, [this] { guarded([this] { preview_->ExportTo(pdfFilter_); }); });
    connect(Command(QStringLiteral("EmailB")), &QAction::triggered, this, [this] { guarded([this] { preview_->ExportTo(emailFilter_); }); });
    connect(Command(QStringLiteral("FindB")), &QAction::triggered, this, [this] { guarded([this] { preview_->FindText(); }); });
    // Each zoom button steps by 0.25, that is 25 percentage points.
    connect(Command(QStringLiteral("ZoomPlusB")), &QAction::triggered, this, [this] { preview_->SetZoom(preview_->Zoom() + 0.25); });
    connect(Command(QStringLiteral("ZoomMinusB")), &QAction::triggered, this, [this] { preview_->SetZoom(preview_->Zoom() - 0.25); });
    connect(Command(QStringLiteral("FullScreenBtn")), &QAction::triggered, this, [this] { SetFullScreen(!fullScreen_); });
    connect(outline, &QAction::triggered, this, [this](bool on) { preview_->SetOutlineVisible(on); });
    connect(thumbs, &QAction::triggered, this, [this](bool on) { preview_->SetThumbnailVisible(on); });
    connect(Command(QStringLiteral("PageSettingsB")), &QAction::triggered, this, [this] { guarded([this] { preview_->PageSetup(); }); });
    connect(Command(QStringLiteral("DesignerB")), &QAction::triggered, this, [this] { preview_->EditPage(); });
    connect(Command(QStringLiteral("FirstB")), &QAction::triggered, preview_, &TfrxPreview::FirstPage);
    connect(Command(QStringLiteral("PriorB")), &QAction::triggered, preview_, &TfrxPreview::PriorPage);
    connect(Command(QStringLiteral("NextB")), &QAction::triggered, preview_, &TfrxPreview::NextPage);
    connect(Command(QStringLiteral("LastB")), &QAction::triggered, preview_, &TfrxPreview::LastPage);
    connect(cancelB_, &QPushButton::clicked, this, &TfrxPreviewForm::CancelBClick);
    // activated covers a pick from the list; the line edit's returnPressed below covers a typed
    // value.
    connect(zoomCB_, &QComboBox::activated, this, [this] { ZoomCBClick(); });
    connect(pageE_, &QLineEdit::returnPressed, this, &TfrxPreviewForm::PageEClick);
    connect(zoomCB_->lineEdit(), &QLineEdit::returnPressed, this, &TfrxPreviewForm::ZoomCBClick);
    connect(collapse, &QAction::triggered, this, [this] { guarded([this] { setDrillDown(false); }); });
    connect(expand, &QAction::triggered, this, [this] { guarded([this] { setDrillDown(true); }); });

    connect(preview_, &TfrxPreview::PageChanged, this, [this] { ShowPageNumber(); });
    connect(preview_, &TfrxPreview::DoubleClicked, this, [this] {
        if (fullScreen_)
            SetFullScreen(false);
    });
    connect(preview_, &TfrxPreview::StatusMessage, this, &TfrxPreviewForm::SetMessage);
    // ShowZoom is queued rather than called, so the box is rewritten after the current event is
    // done, not in the middle of the control's SetZoom.
    connect(preview_, &TfrxPreview::ZoomChanged, this, [this] {
        QMetaObject::invokeMethod(this, &TfrxPreviewForm::ShowZoom, Qt::QueuedConnection);
    });
    // When a run ends, slot 1 is cleared, as the URL left there during the run no longer applies.
    connect(preview_, &TfrxPreview::ControlsChanged, this, [this] {
        cancelB_->setText(res(preview_->Running() ? "clCancel" : "clClose"));
        if (!preview_->Running())
            SetMessage(1, QString());
        UpdateControls();
    });
    connect(preview_, &TfrxPreview::OutlineStateChanged, this, [this] {
        Command(QStringLiteral("OutlineB"))->setChecked(preview_->OutlineVisible());
        Command(QStringLiteral("ThumbB"))->setChecked(preview_->ThumbnailVisible());
    });
    connect(preview_, &TfrxPreview::PagesLoaded, this, [this] {
        updateCaption();
        UpdateControls();
    });
    // A finished print, save or export is confirmed where the operator looks
    // next, for long enough to read a path.
    connect(preview_, &TfrxPreview::Notice, this, &TfrxPreviewForm::ShowNotice);
    // Must run after every command is created: Command() returns null for a name that is not yet
    // on the tool bar, and showShortcuts uses the result unchecked.
    showShortcuts();
    preview_->setFocus();
}

TfrxPreviewForm::~TfrxPreviewForm()
{
    // Puts the report's own progress handlers back, so the report does not go on calling lambdas
    // bound to this destroyed window.
    unhookProgress();
}

// With no caption the action is first created without text; its text then becomes the hint, and
// the iconOnly property makes InitWindow keep its button icon-only while the right-click menu
// still gets a label.
QAction* TfrxPreviewForm::addCommand(const char* name, int image, int caption, int hint)
{
    QAction* action = toolBar_->addAction(PreviewIcon(image), caption ? Resources().GetById(caption) : QString());
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(Resources().GetById(hint));
    if (!caption) {
        action->setText(Resources().GetById(hint));
        action->setProperty("iconOnly", true);
    }
    return action;
}

void TfrxPreviewForm::showShortcuts()
{
    // The keys are acted on by the preview control's key table and by this
    // window's own keys; the commands only name them, in their tool tips and
    // in the right-click menu. A widget shortcut of a tool-bar command never
    // fires by itself, as no tool-bar button takes the focus.
    const struct {
        const char* command;
        QKeySequence keys;
    } shortcuts[] = {
        {"PrintB", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"OpenB", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"SaveB", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"FindB", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"ZoomPlusB", QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {"ZoomMinusB", QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {"FullScreenBtn", QKeySequence(Qt::Key_F11)},
        {"FirstB", QKeySequence(Qt::Key_Home)},
        {"PriorB", QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"NextB", QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"LastB", QKeySequence(Qt::Key_End)},
    };
    for (const auto& s : shortcuts) {
        QAction* action = Command(QString::fromLatin1(s.command));
        action->setShortcut(s.keys);
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        // The key is appended to each tool tip, so "Print" becomes something like "Print (Ctrl+P)"
        // in the platform's own notation.
        action->setToolTip(QStringLiteral("%1 (%2)").arg(action->toolTip(), s.keys.toString(QKeySequence::NativeText)));
    }
    // Esc has no action of its own: keyPressEvent sends it to CancelBClick.
    cancelB_->setToolTip(QStringLiteral("%1 (Esc)").arg(cancelB_->text()));
}

// Linear search of the tool bar's actions by object name; the drill-down entries live in
// rightMenu_ and are not found here, so UpdateControls searches that menu separately.
QAction* TfrxPreviewForm::Command(const QString& name) const
{
    for (QAction* action : toolBar_->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void TfrxPreviewForm::guarded(const std::function<void()>& command)
{
    // Errors of a command are the operator's to read; the window stays.
    try {
        command();
    } catch (...) {
        // Shows the exception currently being handled in a message owned by this window.
        ShowCurrentException(this);
    }
}

void TfrxPreviewForm::SetReport(TfrxReport* report)
{
    // The old report gets its own handlers back before the pointer moves, then the new report is
    // wrapped; the other order would restore saved handlers onto the wrong report.
    unhookProgress();
    report_ = report;
    preview_->SetReport(report, report ? report->PreviewPages() : nullptr);
    hookProgress();
}

void TfrxPreviewForm::hookProgress()
{
    if (!report_)
        return;
    // The handlers already installed are kept and called first by each wrapper, so whoever set
    // them still gets every notification.
    oldStart_ = report_->OnProgressStart;
    oldStep_ = report_->OnProgress;
    oldStop_ = report_->OnProgressStop;
    report_->OnProgressStart = [this](TfrxReport* sender, TfrxProgressType type, int value) {
        if (oldStart_)
            oldStart_(sender, type, value);
        // A ptRunning progress without OldStyleProgress is shown inside the preview control;
        // anything else (printing, exporting, old-style runs) gets a separate progress dialog, and
        // only when ShowProgress is set.
        if (type == ptRunning && !report_->OldStyleProgress) {
            preview_->PreparationStarted();
        } else if (report_->ShowProgress) {
            progress_ = std::make_unique<TfrxProgress>(this);
            progress_->Execute(0, QString(), false, true);
        }
        // Lets the window repaint and lets a Cancel click be processed while the report works.
        QCoreApplication::processEvents();
    };
    report_->OnProgress = [this](TfrxReport* sender, TfrxProgressType type, int value) {
        if (oldStep_)
            oldStep_(sender, type, value);
        if (type == ptRunning && !report_->OldStyleProgress) {
            // The page just started is the store's last one, whichever
            // number the notification carries.
            preview_->PreparationProgress(std::max(value - 1, report_->PreviewPages()->Count() - 1));
            return;
        }
        if (progress_) {
            // A run counts as the first pass only when an engine can be made, the engine is
            // double-pass and the final pass has not started; that picks the prRunningFirst text.
            const bool firstPass = type == ptRunning && reportServices().makeEngine && report_->Engine()->DoublePass()
                && !report_->Engine()->FinalPass();
            const char* key = type == ptExporting ? "prExporting"
                : type == ptPrinting             ? "prPrinting"
                : firstPass                      ? "prRunningFirst"
                                                 : "prRunning";
            progress_->SetMessage(formatNumbers(res(key), {value}));
            // A cancel in the progress dialog is passed on to the report as termination.
            if (progress_->Terminated())
                report_->SetTerminated(true);
        }
        QCoreApplication::processEvents();
    };
    // A script that runs long (or for ever) gives no progress steps: the
    // budget polls here so the window stays alive and Cancel can stop it.
    report_->ScriptBudget().OnPoll = [this] {
        QCoreApplication::processEvents();
        if (progress_ && progress_->Terminated())
            report_->SetTerminated(true);
        // The value returned is true only while this control is preparing and the report has been
        // terminated.
        return preview_->Running() && report_->Terminated();
    };
    report_->OnProgressStop = [this](TfrxReport* sender, TfrxProgressType type, int value) {
        if (oldStop_)
            oldStop_(sender, type, value);
        // Matching the start handler: a control-shown run stops the control's display, and any
        // other kind drops the progress dialog.
        if (type == ptRunning && !report_->OldStyleProgress)
            preview_->PreparationStopped();
        else
            progress_.reset();
        QCoreApplication::processEvents();
    };
}

void TfrxPreviewForm::unhookProgress()
{
    // With no report bound nothing was hooked, so there is nothing to restore.
    if (!report_)
        return;
    report_->OnProgressStart = std::move(oldStart_);
    report_->OnProgress = std::move(oldStep_);
    report_->OnProgressStop = std::move(oldStop_);
    report_->ScriptBudget().OnPoll = nullptr;
    // The moved-from saved handlers are set to null explicitly, since a moved-from std::function
    // is only guaranteed to be valid, not empty.
    oldStart_ = nullptr;
    oldStep_ = nullptr;
    oldStop_ = nullptr;
}

void TfrxPreviewForm::InitWindow()
{
    preview_->InitPreview();
    const TfrxPreviewOptions defaults;
    // Without a report, default-constructed options are used so the window still gets a zoom, zoom
    // mode and button set.
    const TfrxPreviewOptions& options = report_ ? report_->PreviewOptions() : defaults;
    if (options.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    preview_->SetZoom(options.Zoom);
    preview_->SetZoomMode(options.ZoomMode);

    const int buttons = options.Buttons;
    const auto show = [this](const char* name, bool visible) {
        if (QAction* action = Command(QString::fromLatin1(name)))
            action->setVisible(visible);
    };

    // The export menu is rebuilt on each call, and the quick PDF and e-mail filters are found
    // again by class name, compared without regard to case; if two filters match, the later one
    // wins.
    exportMenu_->clear();
    pdfFilter_ = nullptr;
    emailFilter_ = nullptr;
    for (int i = 0; i < frxExportFilters().Count(); ++i) {
        TfrxCustomExportFilter* filter = frxExportFilters().Items(i);
        QAction* item = exportMenu_->addAction(filter->ExportDescription() + QStringLiteral("..."));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, filter] {
            guarded([this, filter] { preview_->ExportTo(filter); });
            // The window is enabled again after every export from this menu, whether the export
            // finished or threw.
            setEnabled(true);
        });
        const QString className = filter->ClassName();
        if (className.compare(QStringLiteral("TfrxPDFExport"), Qt::CaseInsensitive) == 0)
            pdfFilter_ = filter;
        if (className.compare(QStringLiteral("TfrxMailExport"), Qt::CaseInsensitive) == 0)
            emailFilter_ = filter;
    }

    show("PrintB", buttons & pbPrint);
    show("OpenB", buttons & pbLoad);
    show("SaveB", buttons & pbSave);
    // The export button appears only when the mask asks for it and at least one export filter is
    // registered.
    show("ExportB", (buttons & pbExport) && frxExportFilters().Count() > 0);
    show("PdfB", (buttons & pbExportQuick) && pdfFilter_);
    // E-mail quick export needs pbExportQuick, the absence of pbNoEmail and a mail filter found
    // above.
    show("EmailB", (buttons & pbExportQuick) && !(buttons & pbNoEmail) && emailFilter_);
    show("FindB", buttons & pbFind);
    show("ZoomPlusB", buttons & pbZoom);
    show("ZoomCB", buttons & pbZoom);
    show("ZoomMinusB", buttons & pbZoom);
    show("FullScreenBtn", (buttons & pbZoom) && !(buttons & pbNoFullScreen));
    show("OutlineB", buttons & pbOutline);
    show("ThumbB", buttons & pbOutline);
    show("PageSettingsB", buttons & pbPageSetup);
    show("DesignerB", buttons & pbEdit);
    show("FirstB", buttons & pbNavigator);
    show("PriorB", buttons & pbNavigator);
    show("PageE", buttons & pbNavigator);
    show("NextB", buttons & pbNavigator);
    show("LastB", buttons & pbNavigator);
    show("CancelB", !(buttons & pbNoClose));
    // Each separator goes with the group after it: zoom, page setup and edit, then navigation.
    separators_[0]->setVisible(buttons & pbZoom);
    separators_[1]->setVisible((buttons & pbPageSetup) || (buttons & pbEdit));
    separators_[2]->setVisible(buttons & pbNavigator);
    toolBar_->setToolButtonStyle(options.ShowCaptions ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // The quick-export and full-screen buttons have no caption of their own:
    // their text is only the hint (and the right-click menu's caption), and
    // shown beside the icon it would push the page commands off the bar.
    for (QAction* action : toolBar_->actions())
        if (action->property("iconOnly").toBool())
            if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    updateCaption();

    // The right-click menu repeats the file, export and search commands and,
    // after a separator, the zoom commands: the tool bar up to its second separator.
    const QList<QAction*> keep = rightMenu_->actions().mid(0, 3);
    for (QAction* action : rightMenu_->actions())
        if (!keep.contains(action))
            rightMenu_->removeAction(action);
    rightExport_ = nullptr;
    int separatorsSeen = 0;
    // Walks the tool bar in order: the first separator becomes a menu separator, and the second
    // ends the walk, so page setup, designer and navigation are left out.
    for (QAction* action : toolBar_->actions()) {
        if (action->isSeparator()) {
            if (++separatorsSeen == 2)
                break;
            rightMenu_->addSeparator();
            continue;
        }
        // Hidden commands, the checkable outline and thumbnail toggles, and entries without a tool
        // tip are not copied.
        if (!action->isVisible() || action->isCheckable() || action->toolTip().isEmpty())
            continue;
        if (action->objectName() == u"ZoomCB" || action->objectName() == u"PageE")
            continue;
        // The submenu shares the export menu's actions, and rightExport_ remembers it so
        // UpdateControls can enable and disable it with the button.
        if (action->objectName() == u"ExportB") {
            QMenu* sub = rightMenu_->addMenu(PreviewIcon(3), action->text());
            sub->addActions(exportMenu_->actions());
            rightExport_ = sub->menuAction();
            continue;
        }
        rightMenu_->addAction(action);
    }
    // Brings command states, zoom box and page box in line with the options just applied.
    UpdateControls();
    ShowZoom();
    ShowPageNumber();
}

void TfrxPreviewForm::setDrillDown(bool expanded)
{
    // Pages loaded from a file have no run behind them: preparing the report
    // again would show the design's pages in place of the loaded ones.
    if (!report_ || preview_->Running() || preview_->PagesFromFile())
        return;
    // Every drill-down group is set to the same state; groups without DrillDown are left alone.
    for (TfrxComponent* c : report_->AllObjects())
        if (auto* group = dynamic_cast<TfrxGroupHeader*>(c); group && group->DrillDown)
            group->ExpandDrillDown = expanded;
    report_->ExpandedGroups.Clear();
    preview_->RebuildReport();
    // After collapsing, the pages may be fewer and shorter, so the view returns to the top of page
    // 1.
    if (!expanded)
        preview_->ShowPosition(1, 0);
}

void TfrxPreviewForm::ShowNotice(const QString& text)
{
    // In the first message slot, beside the page position, for 15 seconds
    // unless another message took the slot meanwhile.
    panels_[1]->setText(text);
    QTimer::singleShot(15000, this, [this, text] {
        // The slot is cleared only if it still holds this notice; a different text set in the
        // meantime is left alone.
        if (panels_[1]->text() == text)
            panels_[1]->clear();
    });
}

void TfrxPreviewForm::SetDocumentFile(const QString& fileName)
{
    documentFile_ = fileName;
    updateCaption();
}

void TfrxPreviewForm::updateCaption()
{
    const QString name = report_ ? report_->ReportOptions().Name : QString();
    // Without a report name the generic window title is used; for report "Sales" with pages loaded
    // from "a.fp3", the caption is "Sales — a.fp3".
    QString caption = name.isEmpty() ? Resources().GetById(100) : name;
    // Pages loaded from a file are that file's; otherwise the report's source.
    const QString file = preview_->LoadedFile().isEmpty() ? documentFile_ : preview_->LoadedFile();
    if (!file.isEmpty())
        caption += QStringLiteral(" — ") + QFileInfo(file).fileName();
    setWindowTitle(caption);
}

void TfrxPreviewForm::UpdateControls()
{
    const bool running = preview_->Running();
    // Print, save, export, find and page setup need at least one page and no run in progress.
    const bool havePages = preview_->PageCount() > 0;
    for (const char* name : {"PrintB", "SaveB", "ExportB", "PdfB", "EmailB", "FindB", "PageSettingsB"})
        if (QAction* action = Command(QString::fromLatin1(name)))
            action->setEnabled(!running && havePages);
    exportButton_->setEnabled(!running && havePages);
    // The right-click menu's copy of the export menu goes with the button.
    if (rightExport_)
        rightExport_->setEnabled(!running && havePages);
    // Opening a prepared report is what an empty preview is good for, so it
    // does not wait for pages.
    Command(QStringLiteral("OpenB"))->setEnabled(!running);
    // No report designer is part of this program: page editing stays off.
    Command(QStringLiteral("DesignerB"))->setEnabled(false);
    // Drill-down entries appear only when no run is in progress, the pages come from a run rather
    // than a file and the report has a drill-down group.
    const bool drill = !running && !preview_->PagesFromFile() && reportHasDrillDown(report_);
    for (const char* name : {"CollapseAll", "ExpandAll", "DrillSeparator"})
        for (QAction* action : rightMenu_->actions())
            if (action->objectName() == QLatin1String(name))
                action->setVisible(drill);
}

void TfrxPreviewForm::ShowZoom()
{
    // Shows the control's actual zoom as a whole percentage: a zoom of 1.5 shows "150%", and 0.333
    // shows "33%".
    zoomCB_->setEditText(QStringLiteral("%1%").arg(qRound64(std::nearbyint(preview_->Zoom() * 100))));
}

void TfrxPreviewForm::ShowPageNumber()
{
    const int count = preview_->PageCount();
    TfrxCustomEngine* engine = nullptr;
    // The engine is consulted only during a run and when an engine can be made.
    if (preview_->Running() && report_ && reportServices().makeEngine)
        engine = report_->Engine();
    // During the first pass of a double-pass run only the number of pages counted so far is shown,
    // since the final numbering is not yet known.
    if (engine && engine->DoublePass() && !engine->FinalPass())
        panels_[0]->setText(res("clFirstPass") + QStringLiteral(" ") + QString::number(count));
    else
        panels_[0]->setText(formatNumbers(res("clPageOf"), {preview_->PageNo(), count}));
    pageE_->setText(QString::number(preview_->PageNo()));
}

void TfrxPreviewForm::SetMessage(int slot, const QString& text)
{
    // Only slots 1 and 2 are writable; slot 0 belongs to the page position, and any other slot is
    // ignored.
    if (slot >= 1 && slot <= 2)
        panels_[slot]->setText(text);
}

QString TfrxPreviewForm::StatusText(int panel) const
{
    // Out-of-range panel numbers give an empty string.
    return panel >= 0 && panel < 3 ? panels_[panel]->text() : QString();
}

void TfrxPreviewForm::ZoomCBClick()
{
    preview_->setFocus();
    const int index = zoomCB_->currentIndex();
    const QString text = zoomCB_->currentText();
    // The index alone is not enough: after typing, the index can still point at a mode entry while
    // the text is a number, so the text must match the entry too.
    if (index == 6 && text == zoomCB_->itemText(6)) {
        preview_->SetZoomMode(zmPageWidth);
    } else if (index == 7 && text == zoomCB_->itemText(7)) {
        preview_->SetZoomMode(zmWholePage);
    } else {
        // The first "%" and then every space are removed, and a comma becomes a decimal point:
        // "12,5 %" gives 12.5, so the zoom becomes 0.125; an empty entry is ignored.
        QString number = text;
        const qsizetype percent = number.indexOf(u'%');
        if (percent >= 0)
            number[percent] = u' ';
        number.remove(u' ');
        if (!number.isEmpty()) {
            number.replace(u',', u'.');
            bool ok = false;
            const double value = number.toDouble(&ok);
            // Text that is not a finite number is reported, and the zoom stays as it was.
            if (!ok || !std::isfinite(value)) {
                previewPrompts().error(this, Resources().Get(QStringLiteral("clInvalidNumber")).arg(text));
            } else {
                preview_->SetZoom(value / 100);
            }
        }
    }
    // Queued so that, once this handler returns, the box shows the zoom the control actually took,
    // and a rejected entry is replaced.
    QMetaObject::invokeMethod(this, &TfrxPreviewForm::ShowZoom, Qt::QueuedConnection);
}

void TfrxPreviewForm::PageEClick()
{
    bool ok = false;
    const int page = pageE_->text().toInt(&ok);
    // An empty or overlong entry fails toInt and is reported here.
    if (!ok) {
        previewPrompts().error(this, Resources().Get(QStringLiteral("clInvalidNumber")).arg(pageE_->text()));
        // The box shows where the preview is, not the rejected entry.
        pageE_->setText(QString::number(preview_->PageNo()));
        pageE_->selectAll();
        return;
    }
    // The number is passed to the control as typed.
    preview_->GotoPage(page);
    preview_->setFocus();
}

void TfrxPreviewForm::CancelBClick()
{
    // One button does both jobs: it cancels a run in progress and otherwise closes the window.
    if (preview_->Running())
        preview_->CancelPreparation();
    else
        close();
}

void TfrxPreviewForm::SetFullScreen(bool on)
{
    // A repeated request does nothing, so savedState_ is not overwritten by the full-screen state.
    if (on == fullScreen_)
        return;
    fullScreen_ = on;
    toolBar_->setVisible(!on);
    statusBar_->setVisible(!on);
    if (on) {
        // The state before full screen (for example maximized) is saved so leaving full screen
        // restores exactly that.
        savedState_ = windowState();
        setWindowState(windowState() | Qt::WindowFullScreen);
    } else {
        setWindowState(savedState_);
    }
}

void TfrxPreviewForm::PrepareInWindow()
{
    if (!report_)
        return;
    try {
        // Prepares the report into the existing preview pages.
        report_->PrepareReport(false);
    } catch (...) {
        // A report set to raise its errors has nobody above this timer to
        // catch them: the operator reads them here, and the display below is
        // still brought up to date.
        ShowCurrentException(this);
    }
    // The display is brought up to date whatever the run reported of itself.
    if (preview_->Running()) {
        // If the control still counts as running (for example when the run threw), only its
        // preparation display is stopped; otherwise pages, outline, position and commands are
        // refreshed.
        preview_->PreparationStopped();
    } else {
        preview_->UpdatePages();
        preview_->UpdateOutline();
        preview_->GotoPage(preview_->PageNo());
        UpdateControls();
    }
    // A run stopped by the operator closes the window it was shown in.
    if (report_->Terminated() && !closed_)
        done(QDialog::Rejected);
}

bool TfrxPreviewForm::busy() const
{
    // A run, a print or an export keeps the window open.
    return preview_->Running() || preview_->Busy();
}

void TfrxPreviewForm::done(int result)
{
    // closed_ makes a second call do nothing, so OnClosePreview fires once.
    if (busy() || closed_)
        return;
    closed_ = true;
    QDialog::done(result);
    // The report's close handler runs after the dialog has finished.
    if (report_ && report_->OnClosePreview)
        report_->OnClosePreview(report_);
}

void TfrxPreviewForm::closeEvent(QCloseEvent* event)
{
    // Closing from the frame is refused while busy, the same as done().
    if (busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrxPreviewForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Esc cancels a run in progress, or else closes the window, like the Cancel button.
        CancelBClick();
        return;
    case Qt::Key_F11:
        SetFullScreen(!fullScreen_);
        return;
    case Qt::Key_F1:
        Resources().ShowHelp();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The zoom box and the page box act on Enter themselves; here it
        // must not reach the dialog's default-button handling.
        return;
    default:
        break;
    }
    // Keys come here after the widget with the focus passed them on: those
    // typed in the tool bar's boxes (an arrow, F3, Ctrl+P) are the preview
    // control's to act on. A key the control itself passed on is one its
    // table has no use for, so asking again does nothing; being a call, not
    // an event, it cannot come back here.
    if (!preview_->HandleKey(event->key(), event->modifiers()))
        event->ignore();
}

void TfrxPreviewForm::resizeEvent(QResizeEvent* event)
{
    // Only passes the event on to the dialog.
    QDialog::resizeEvent(event);
}

void TfrxPreviewForm::wheelEvent(QWheelEvent* event)
{
    // Only the vertical wheel delta is used; holding Ctrl turns the step into a zoom.
    preview_->WheelScroll(event->angleDelta().y(), false, event->modifiers().testFlag(Qt::ControlModifier));
}

bool TfrxPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == zoomCB_ && event->type() == QEvent::Wheel) {
        // Wheel events over the zoom box are handled as the window's own and then consumed, so the
        // box never changes its entry.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrxPreviewForm::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu opens at the pointer wherever the click lands in the window.
    rightMenu_->popup(event->globalPos());
}
