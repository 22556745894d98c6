// The one path by which a script's ShowMessage reaches the operator. A
// windowed program installs a presenter that shows a message box; without
// one, as in headless runs, messages are not shown anywhere.
#pragma once

#include <QString>

#include <functional>

using MessagePresenter = std::function<void(const QString& text)>;

// Replaces the presenter; an empty one makes messages silent again.
void SetMessagePresenter(MessagePresenter presenter);
void PresentMessage(const QString& text);
