/*
 * Keeps the engine's list of objects to notify and publishes its position and pass state as script
 * properties. The list is a plain vector of non-owning pointers: AddToNotifyList keeps it free of
 * duplicates, RemoveFromNotifyList drops an entry, and NotifyAll walks it. The aggregate list is
 * created with the engine and lives as long as it does.
 */
#include "report/custom_engine.h"

#include "report/aggregate_list.h"
#include "report/component.h"

#include <algorithm>

// The list is created here so that Aggregates(), which dereferences it, always has one to return.
TfrxCustomEngine::TfrxCustomEngine() : aggregates_(std::make_unique<TfrxAggregateList>(nullptr)) {}

TfrxCustomEngine::~TfrxCustomEngine() = default;

void TfrxCustomEngine::AddToNotifyList(TfrxComponent* object)
{
    // A null object is ignored. An object already listed is not added again, so NotifyAll tells
    // each object at most once per call.
    if (object && std::find(notifyList_.begin(), notifyList_.end(), object) == notifyList_.end())
        notifyList_.push_back(object);
}

void TfrxCustomEngine::RemoveFromNotifyList(TfrxComponent* object)
{
    // Removes every occurrence of the object. An object that is not listed leaves the list
    // unchanged.
    notifyList_.erase(std::remove(notifyList_.begin(), notifyList_.end(), object), notifyList_.end());
}

void TfrxCustomEngine::NotifyAll(TfrxComponent* sender)
{
    // A handler may change the list: walk a copy and ask the live list
    // before each call, so nobody removed meanwhile is reached.
    const std::vector<TfrxComponent*> listed = notifyList_;
    for (TfrxComponent* object : listed)
        if (std::find(notifyList_.begin(), notifyList_.end(), object) != notifyList_.end())
            object->OnNotify(sender);
}

const ClassInfo& TfrxCustomEngine::staticClassInfo()
{
    using T = TfrxCustomEngine;
    // The class record is built once, on the first call, and every later call shares it.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxCustomEngine"), nullptr);
        PropertyBuilder<T> b(i);
        b.integer("CurColumn", &T::CurColumn, &T::SetCurColumn);
        b.integer("CurVColumn", &T::CurVColumn, &T::SetCurVColumn);
        b.floating("CurX", &T::CurX, &T::SetCurX);
        b.floating("CurY", &T::CurY, &T::SetCurY);
        // Writes to DoublePass are ignored and the property is marked read-only, because its value
        // comes from the virtual DoublePass().
        b.boolean("DoublePass", &T::DoublePass, [](T&, bool) {}).readOnly = true;
        b.boolean("FinalPass", &T::FinalPass, &T::SetFinalPass);
        b.floating("PageHeight", &T::PageHeight, &T::SetPageHeight);
        b.floating("PageWidth", &T::PageWidth, &T::SetPageWidth);
        b.floating("StartDate", &T::StartDate, &T::SetStartDate);
        b.floating("StartTime", &T::StartTime, &T::SetStartTime);
        b.integer("TotalPages", &T::TotalPages, &T::SetTotalPages);
        b.boolean("SecondScriptCall", &T::SecondScriptCall, &T::SetSecondScriptCall);
        return i;
    }();
    return info;
}
