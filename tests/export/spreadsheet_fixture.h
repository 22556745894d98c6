// Small prepared reports for the spreadsheet exports: pages made of text
// objects given by their place, text and look, put into the report's own
// store by hand; pages may come from differently named design pages.
#pragma once

#include "engine/preview_pages.h"
#include "report/bands.h"
#include "report/data_band.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/report_services.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct SheetText {
    SheetText(double left, double top, double width, double height, QString text, TfrxFormatKind kind = fkText,
              QString format = {}, QString decimal = {}, QString thousands = {}, bool bold = false,
              TfrxFrameTypes frame = 0)
        : left(left), top(top), width(width), height(height), text(std::move(text)), kind(kind),
          format(std::move(format)), decimal(std::move(decimal)), thousands(std::move(thousands)), bold(bold),
          frame(frame)
    {
    }

    double left, top, width, height;
    QString text;
    TfrxFormatKind kind;
    QString format;    // pattern of a numeric display format
    QString decimal;   // the format's own separators, empty for the settings'
    QString thousands;
    bool bold;
    TfrxFrameTypes frame;
};

struct SpreadsheetReport {
    TfrxReport report;

    SpreadsheetReport()
    {
        if (!reportServices().makePreviewPages) {
            reportServices().makePreviewPages = [](TfrxReport* owner) {
                return std::make_unique<TfrxPreviewPages>(owner);
            };
        }
        report.EngineOptions().NewSilentMode = simSilent;
        store().Initialize();
    }

    TfrxPreviewPages& store() { return static_cast<TfrxPreviewPages&>(*report.PreviewPages()); }

    // A page of design page `design` (made on first use) holding `texts` on one band.
    void addPage(const std::vector<SheetText>& texts, const QString& design = QStringLiteral("Page1"),
                 TPrinterOrientation orientation = poPortrait,
                 const std::function<void(TfrxComponent* band)>& more = {})
    {
        TfrxReportPage*& page = designs_[design];
        if (!page) {
            page = new TfrxReportPage(&report);
            page->SetName(design);
            page->LeftMargin = 10;
            page->RightMargin = 10;
            page->TopMargin = 10;
            page->BottomMargin = 10;
            page->SetOrientation(orientation);
            store().AddSourcePage(page);
        }
        auto* band = new TfrxMasterData(page);
        band->SetName(QStringLiteral("Band%1").arg(++bands_));
        band->SetBounds(0, 0, 700, 1000);
        for (const SheetText& t : texts) {
            auto* memo = new TfrxMemoView(band);
            memo->SetName(QStringLiteral("Memo%1").arg(++memos_));
            memo->SetBounds(t.left, t.top, t.width, t.height);
            memo->SetText(t.text);
            memo->DisplayFormat().Kind = t.kind;
            memo->DisplayFormat().FormatStr = t.format;
            memo->DisplayFormat().DecimalSeparator = t.decimal;
            memo->DisplayFormat().ThousandSeparator = t.thousands;
            if (t.bold)
                memo->Font().SetStyle(fsBold);
            memo->Frame().Typ = t.frame;
        }
        if (more)
            more(band);
        store().AddPageAction = TfrxCustomPreviewPages::apAdd;
        store().AddPage(page);
        store().AddObject(band);
        // The band is copied into the store; the design page keeps no content.
        delete band;
    }

    // The protocol's column heading, with the fill given, lying over the
    // flow rate it names ("3,0 м3/ч").
    void addRateUnderHeading(TColor headingFill)
    {
        addPage({{50, 20, 100, 20, QStringLiteral("3,0 м3/ч")}}, QStringLiteral("Page1"), poPortrait,
                [&](TfrxComponent* band) {
                    auto* heading = new TfrxMemoView(band);
                    heading->SetName(QStringLiteral("Heading"));
                    heading->SetBounds(0, 0, 200, 40);
                    heading->Color = headingFill;
                    heading->SetText(QStringLiteral("Расход Qmax"));
                });
    }

private:
    std::map<QString, TfrxReportPage*> designs_;
    int bands_ = 0;
    int memos_ = 0;
};
