/*
 * After the base GetData, expands the brackets of TagStr and URL, evaluating each expression
 * through the view's report.
 */
#include "report/bracket_expansion.h"
#include "report/report.h"
#include "report/view.h"

void TfrxView::GetData()
{
    TfrxReportComponent::GetData();
    ExpandBrackets(TagStr);
    ExpandBrackets(URL);
}

void TfrxView::ExpandBrackets(QString& text)
{
    static const QString open = QStringLiteral("[");
    static const QString close = QStringLiteral("]");
    // A text without "[" needs no report.
    if (!text.contains(open))
        return;
    TfrxReport* report = Report();
    // With brackets but no report, raises Exception naming the object.
    if (!report)
        throw Exception(QStringLiteral("%1: the object has no report to evaluate its expressions in").arg(Name()));
    ExpandText(text, open, close,
               [report](const QString& expression) { return report->EvaluateExpression(expression).toString(); });
}
