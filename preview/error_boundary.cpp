/*
 * Turns the exception being handled into text and shows it, and catches whatever escapes event
 * delivery so the event loop keeps running.
 */
#include "preview/error_boundary.h"

#include "core/exception.h"
#include "core/xml/xml_exception.h"
#include "preview/preview_prompts.h"
#include "resources/resources.h"

#include <exception>

QString DescribeCurrentException()
{
    try {
        // Rethrowing the active exception lets the catch clauses sort it by type; called outside a
        // catch block, this calls std::terminate.
        throw;
    } catch (const Exception& error) {
        return DescribeError(error);
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return Resources().Get(QStringLiteral("clUnknownError"));
    }
}

void ShowCurrentException(QWidget* parent)
{
    previewPrompts().error(parent, DescribeCurrentException());
}

bool TfrxApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException(activeWindow());
        return false;
    }
}
