// Banded reports for the engine tests: an A4 page with 10 mm margins, a user
// data set of numbered rows, and readers of what the prepared pages hold.
#pragma once

#include "core/units.h"
#include "engine/engine_services.h"
#include "report/bands.h"
#include "report/custom_preview_pages.h"
#include "report/data_band.h"
#include "report/data_set.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <QString>

#include <functional>
#include <ostream>
#include <vector>

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Rows 0..Rows-1; field "n" is the row number counted from 1, field "g" the
// row's group (GroupSize rows a group).
struct RowData {
    TfrxUserDataSet set{nullptr};
    int Rows = 0;
    int GroupSize = 1;

    RowData(const QString& name, int rows, int groupSize = 1) : Rows(rows), GroupSize(groupSize)
    {
        set.SetUserName(name);
        set.RangeEnd = reCount;
        set.RangeEndCount = rows;
        set.Fields = QStringList{QStringLiteral("n"), QStringLiteral("g")};
        set.OnGetValue = [this](const QString& field, Variant& value) {
            const int row = set.RecNo();
            value = field == QLatin1String("g") ? Variant(row / GroupSize) : Variant(row + 1);
        };
    }
};

struct BandedReport {
    TfrxReport report;
    TfrxReportPage* page = nullptr;

    // A4 less two 10 mm margins, each term multiplied on its own as the engine does.
    static double printableHeight() { return 297 * fr01cm - 10 * fr01cm - 10 * fr01cm; }

    BandedReport()
    {
        RegisterEngineServices();
        report.EngineOptions().NewSilentMode = simSilent;
        // The tests keep pointers into the design; the snapshot would replace it.
        report.EngineOptions().DestroyForms = false;
        page = addPage(QStringLiteral("Page1"));
    }

    TfrxReportPage* addPage(const QString& name)
    {
        auto* p = new TfrxReportPage(&report);
        p->SetName(name);
        p->LeftMargin = p->RightMargin = p->TopMargin = p->BottomMargin = 10;
        return p;
    }

    void use(RowData& data) { report.DataSets().Add()->DataSetBinding().SetDataSet(&data.set); }

    template <class Band>
    Band* band(const QString& name, double top, double height, TfrxComponent* parent = nullptr)
    {
        auto* b = new Band(parent ? parent : page);
        b->SetName(name);
        b->SetBounds(0, top, 718, height);
        return b;
    }

    TfrxDataBand* data(const QString& name, double top, double height, RowData& rows, TfrxComponent* parent = nullptr)
    {
        auto* b = band<TfrxMasterData>(name, top, height, parent);
        b->DataSetBinding().SetDataSet(&rows.set);
        return b;
    }

    TfrxMemoView* memo(TfrxComponent* band, const QString& name, const QString& text, double top = 0,
                       double height = 18)
    {
        auto* m = new TfrxMemoView(band);
        m->SetName(name);
        m->SetBounds(0, top, 200, height);
        m->SetText(text);
        return m;
    }

    bool prepare() { return report.PrepareReport(); }
    int pageCount() { return report.PreviewPages()->Count(); }
    QString errors() const { return report.Errors.Items().join(QLatin1Char('\n')); }

    // A prepared band as the store gives it back.
    struct Placed {
        QString name;
        double left, top, height;
        QString text; // the text of its first text object, line breaks dropped
    };
    std::vector<Placed> bands(int pageIndex)
    {
        std::vector<Placed> result;
        TfrxReportPage* prepared = report.PreviewPages()->Page(pageIndex);
        if (!prepared)
            return result;
        for (TfrxComponent* c : prepared->Objects()) {
            QString text;
            for (TfrxComponent* child : c->Objects())
                if (auto* m = dynamic_cast<TfrxCustomMemoView*>(child)) {
                    // The page total is filled in when a page is drawn.
                    m->TotalPages = pageCount();
                    m->ReplaceMarkers();
                    text = m->Memo().join(QLatin1Char(' '));
                    break;
                }
            result.push_back({c->Name(), c->Left(), c->Top(), c->Height(), text});
        }
        return result;
    }
    std::vector<Placed> bands(int pageIndex, const QString& name)
    {
        std::vector<Placed> all = bands(pageIndex), named;
        for (const Placed& p : all)
            if (p.name == name)
                named.push_back(p);
        return named;
    }
};
