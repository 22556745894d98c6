// The report's event dispatch: script handlers named by the report and its
// objects, and the program's callbacks, raised in the order the engine, the
// preview and printing rely on.
#include "report/band.h"
#include "report/custom_engine.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/view.h"
#include "script/script.h"

namespace {

// The script handler a component names for an event, or empty.
template <QString TfrxView::*ViewHandler, QString TfrxBand::*BandHandler, QString TfrxReportPage::*PageHandler>
QString handlerOf(TfrxReportComponent* component)
{
    // The casts are tried in order: view, band, page. Any other component yields an empty name,
    // which DoNotifyEvent ignores.
    if (auto* view = dynamic_cast<TfrxView*>(component))
        return view->*ViewHandler;
    if (auto* band = dynamic_cast<TfrxBand*>(component))
        return band->*BandHandler;
    if (auto* page = dynamic_cast<TfrxReportPage*>(component))
        return page->*PageHandler;
    return {};
}

} // namespace

void TfrxReport::DoNotifyEvent(TfrxComponent* object, const QString& handlerName, bool runAlways)
{
    // The handler receives a one-element array whose only element is the sender.
    Variant params = Variant::arrayOf({Variant::fromObject(object)});
    DoParamEvent(handlerName, params, runAlways);
}

void TfrxReport::DoParamEvent(const QString& handlerName, Variant& params, bool runAlways)
{
    if (handlerName.isEmpty())
        return;
    // Without runAlways, the handler is skipped both when no engine has been made yet and when the
    // engine is idle.
    if (!runAlways && !(engine_ && engine_->Running()))
        return;
    // The parameters are passed by reference, so values the handler changes come back in params to
    // the caller.
    Script().CallProcedureByRef(handlerName, params);
}

void TfrxReport::DoBeforePrint(TfrxReportComponent* component)
{
    // The program's callback runs first, then the component's own script handler.
    if (OnBeforePrint)
        OnBeforePrint(component);
    DoNotifyEvent(component,
                  handlerOf<&TfrxView::OnBeforePrint, &TfrxBand::OnBeforePrint, &TfrxReportPage::OnBeforePrint>(component));
}

void TfrxReport::DoAfterPrint(TfrxReportComponent* component)
{
    if (OnAfterPrint)
        OnAfterPrint(component);
    DoNotifyEvent(component,
                  handlerOf<&TfrxView::OnAfterPrint, &TfrxBand::OnAfterPrint, &TfrxReportPage::OnAfterPrint>(component));
}

void TfrxReport::DoPreviewClick(TfrxReportComponent* view, int button, int shift, bool& modified, bool dblClick)
{
    if (auto* v = dynamic_cast<TfrxView*>(view)) {
        Variant params = Variant::arrayOf(
            {Variant::fromObject(view), Variant(button), Variant(shift), Variant(modified)});
        // runAlways is true because preview clicks come after the run, when the engine is no
        // longer running.
        DoParamEvent(dblClick ? v->OnPreviewDblClick : v->OnPreviewClick, params, true);
        // Element 3 carries the modified flag the handler may set. It is read back only while
        // params is still an array, so the new value reaches the program's callback below.
        if (params.isArray())
            modified = params.element({3}).toBool();
    }
    if (dblClick) {
        if (OnDblClickObject)
            OnDblClickObject(view, button, shift, modified);
    } else if (OnClickObject) {
        OnClickObject(view, button, shift, modified);
    }
}
