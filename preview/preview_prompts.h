// How the preview asks the operator: file names, yes-or-no questions and
// messages. The defaults are the desktop's dialogs; a program without an
// operator (tests, scripted runs) puts in its own answers.
#pragma once

#include <QString>

#include <functional>

class QWidget;

struct PreviewPrompts {
    // A file name for saving or opening under the filter ("Готовый отчет (*.fp3)"),
    // starting from a suggested path or folder; empty when the operator cancelled.
    std::function<QString(QWidget* parent, const QString& filter, const QString& start)> saveFileName;
    std::function<QString(QWidget* parent, const QString& filter, const QString& start)> openFileName;
    // A question with the answers yes and no.
    std::function<bool(QWidget* parent, const QString& text)> confirm;
    // A message with only an OK button.
    std::function<void(QWidget* parent, const QString& text)> inform;
    // An error, captioned "Ошибка".
    std::function<void(QWidget* parent, const QString& text)> error;
};

// The process-wide prompts, set to the desktop's dialogs on first use.
PreviewPrompts& previewPrompts();
