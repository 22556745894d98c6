#include "report/custom_engine.h"

#include "report/aggregate_list.h"

TfrxCustomEngine::TfrxCustomEngine() : aggregates_(std::make_unique<TfrxAggregateList>(nullptr)) {}

TfrxCustomEngine::~TfrxCustomEngine() = default;

const ClassInfo& TfrxCustomEngine::staticClassInfo()
{
    using T = TfrxCustomEngine;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxCustomEngine"), nullptr);
        PropertyBuilder<T> b(i);
        b.integer("CurColumn", &T::CurColumn, &T::SetCurColumn);
        b.integer("CurVColumn", &T::CurVColumn, &T::SetCurVColumn);
        b.floating("CurX", &T::CurX, &T::SetCurX);
        b.floating("CurY", &T::CurY, &T::SetCurY);
        b.boolean("DoublePass", &T::DoublePass, [](T&, bool) {}).readOnly = true;
        b.boolean("FinalPass", &T::FinalPass, &T::SetFinalPass);
        b.floating("PageHeight", &T::PageHeight, &T::SetPageHeight);
        b.floating("PageWidth", &T::PageWidth, &T::SetPageWidth);
        b.floating("StartDate", &T::StartDate, [](T&, double) {}).readOnly = true;
        b.floating("StartTime", &T::StartTime, [](T&, double) {}).readOnly = true;
        b.integer("TotalPages", &T::TotalPages, &T::SetTotalPages);
        b.boolean("SecondScriptCall", &T::SecondScriptCall, &T::SetSecondScriptCall);
        return i;
    }();
    return info;
}
