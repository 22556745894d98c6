/*
 * Defines the subreport placeholder. The constructor gives it a full frame, its own 8-point Tahoma
 * font and a silver fill. ReportPage hands out the stored page only while the report, or else the
 * owner, still lists it. Draw paints the view and then writes the component's name inside it.
 */
#include "report/subreport.h"

#include "core/rounding.h"
#include "platform/canvas.h"
#include "report/report.h"
#include "report/report_page.h"

TfrxSubreport::TfrxSubreport(TfrxComponent* owner) : TfrxView(owner)
{
    // The engine runs the page instead; the placeholder itself is never output.
    SetInPreparedPages(false);
    Frame().Typ = ftLeft | ftRight | ftTop | ftBottom;
    TFont font = Font();
    font.SetName(QStringLiteral("Tahoma"));
    font.SetSize(8);
    SetFont(font);
    SetParentFont(false);
    Color = clSilver;
}

TfrxReportPage* TfrxSubreport::ReportPage() const
{
    if (!page_)
        return nullptr;
    // The page is owned by the report, which frees it without telling us;
    // only a page still among the report's components is handed out.
    const TfrxComponent* owner = Report() ? static_cast<const TfrxComponent*>(Report()) : Owner();
    // Without a report or an owner nothing can confirm that the page is alive, so none is
    // returned.
    if (!owner)
        return nullptr;
    // The page is found by a linear scan of the owned components, compared by address.
    for (const TfrxComponent* c : owner->OwnedComponents())
        if (c == page_)
            return page_;
    return nullptr;
}

void TfrxSubreport::SetReportPage(TfrxReportPage* page)
{
    page_ = page;
}

void TfrxSubreport::Draw(Canvas& canvas, double scaleX, double scaleY, double offsetX, double offsetY)
{
    TfrxView::Draw(canvas, scaleX, scaleY, offsetX, offsetY);
    CanvasFont font;
    font.Name = Font().Name();
    // Points become pixels at 96 per inch, with the height stored negative: 8 points at scaleY 1
    // give 10.67, rounded to 11, so -11.
    font.Height = -RoundHalfEvenToInt(Font().Size() * scaleY * 96 / 72);
    font.Style = Font().Style();
    font.Charset = Font().Charset();
    font.Color = Font().Color();
    canvas.SetFont(font);
    // The name starts 2 pixels inside the top-left corner and is clipped to the view's rectangle.
    canvas.TextOut(X0 + 2, Y0 + 2, 0, {X0, Y0, X1, Y1}, Name(), nullptr);
}

const ClassInfo& TfrxSubreport::staticClassInfo()
{
    using T = TfrxSubreport;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxSubreport"), &TfrxView::staticClassInfo(),
                    [](Persistent* owner) { return new TfrxSubreport(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        // Page is read back through the checked getter, so a page that has left the report is seen
        // as none.
        b.reference<TfrxReportPage>("Page", &T::ReportPage, &T::SetReportPage);
        b.boolean("PrintOnParent", &T::PrintOnParent, &T::PrintOnParent, false);
        return i;
    }();
    return info;
}
