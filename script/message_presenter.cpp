/*
 * Holds one process-wide presenter in a function-local static; PresentMessage calls it only when
 * it is set.
 */
#include "script/message_presenter.h"

namespace {

MessagePresenter& presenter()
{
    static MessagePresenter instance;
    return instance;
}

} // namespace

void SetMessagePresenter(MessagePresenter p)
{
    presenter() = std::move(p);
}

void PresentMessage(const QString& text)
{
    if (presenter())
        presenter()(text);
}
