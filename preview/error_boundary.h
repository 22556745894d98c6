// Where errors meet the operator: every exception that reaches the window
// system, the system's own errors and a library's alike, is shown in an error
// box instead of ending the program.
#pragma once

#include <QApplication>
#include <QString>

class QWidget;

// The text of the exception being handled (call it inside a catch block):
// the system's own errors as DescribeError gives them, any other
// std::exception by its what(), anything else as "Неизвестная ошибка".
QString DescribeCurrentException();

// Shows the exception being handled in the error box over `parent`.
void ShowCurrentException(QWidget* parent);

// The application of a windowed run: an exception that leaves an event
// handler or a slot is shown over the active window, and the event loop goes
// on (the event counts as not handled).
class TfrxApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
