// How a text object gets its printed text: field values and expanded
// brackets, formatted, highlighted, suppressed when repeated and handed on
// to the object it flows to.
#include "core/codepage.h"
#include "core/exception.h"
#include "report/bracket_expansion.h"
#include "report/data_set.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/variables.h"
#include "script/cached_symbol.h"
#include "script/custom_variable.h"
#include "script/script.h"

#include <algorithm>

namespace {

// A binary field holds text as it was stored: UTF-8 when the bytes are valid
// UTF-8, otherwise single-byte text of the font's character set. A character
// set without a code page reads as the platform's ANSI page.
QString blobText(const QByteArray& bytes, int charset)
{
    if (IsValidUtf8(bytes)) {
        QString text = QString::fromUtf8(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    int codePage = AnsiCodePage;
    try {
        codePage = CharsetToCodePage(charset);
    } catch (const Exception&) {
    }
    if (!IsCodePageSupported(codePage))
        codePage = AnsiCodePage;
    return ToUnicode(bytes, codePage);
}

// A value that is not text and compares equal to 0 (false and the zero
// date included).
bool isZeroValue(const Variant& value)
{
    if (value.isString() || value.isNull() || value.isEmpty())
        return false;
    if (!value.isNumeric() && !value.isOrdinal() && value.type() != varDate)
        return false;
    try {
        return value.toDouble() == 0;
    } catch (const Exception&) {
        return false;
    }
}

bool conditionHolds(const Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return false;
    try {
        return value.toBool();
    } catch (const Exception&) {
        return false;
    }
}

// Whether a text holds a character that SetText breaks lines at.
bool holdsBreak(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == u'\r' || c == u'\n' || c == QChar(0x2028); });
}

TfrxReport& reportOf(const TfrxComponent& object)
{
    TfrxReport* report = object.Report();
    if (!report)
        throw Exception(QStringLiteral("%1: the object has no report to evaluate its expressions in").arg(object.Name()));
    return *report;
}

// Replaces every marker (any letter case) and tells whether one was found.
// The result is built beside the text: replacing in place would move the
// rest of the text for every marker, and a page is drawn again and again.
bool replaceAll(QString& text, const QString& marker, const QString& replacement)
{
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(marker, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        from = at + marker.size();
    }
    if (from == 0)
        return false;
    out += QStringView(text).mid(from);
    text = out;
    return true;
}

} // namespace

QString TfrxCustomMemoView::EvalBracket(const QString& expression)
{
    QString proper = expression;
    TfrxFormat suffixFormat;
    bool hasSuffix = false;
    // The suffix and both markers hold "#", which most expressions lack;
    // the " #" of a suffix is found from the "#"s (a search for the two
    // characters cost more than the rest of a short expression).
    const qsizetype firstHash = expression.indexOf(QLatin1Char('#'));
    const bool hash = firstHash >= 0;
    qsizetype mark = -1;
    for (qsizetype at = firstHash; at >= 0 && mark < 0; at = expression.indexOf(QLatin1Char('#'), at + 1))
        if (at > 0 && expression[at - 1] == QLatin1Char(' '))
            mark = at - 1;
    if (mark >= 0) {
        // A ")" after the mark means the " #" is part of the expression,
        // as in "Format('%d #', (a))".
        const QString suffix = expression.mid(mark + 2);
        if (!suffix.contains(QLatin1Char(')'))) {
            proper = expression.left(mark);
            suffixFormat = FormatFromSuffix(suffix);
            hasSuffix = true;
        }
    }

    Variant value;
    const QLatin1String totalPages("TOTALPAGES#"), copyName("COPYNAME#");
    if (hash && proper.size() == totalPages.size() && proper.compare(totalPages, Qt::CaseInsensitive) == 0)
        value = Variant(QStringLiteral("[TotalPages#]"));
    else if (hash && proper.size() == copyName.size() && proper.compare(copyName, Qt::CaseInsensitive) == 0)
        value = Variant(QStringLiteral("[CopyName#]"));
    else
        value = reportOf(*this).EvaluateExpression(proper);
    Value = value;

    if (HideZeros && isZeroValue(value))
        return QString();
    return FormatValue(value, hasSuffix ? suffixFormat : DisplayFormat());
}

void TfrxCustomMemoView::GetData()
{
    TfrxStretcheable::GetData();

    if (HasDataField()) {
        auto* dataSet = dynamic_cast<TfrxDataSet*>(DataSetBinding().DataSet());
        if (dataSet && dataSet->IsBlobField(DataField)) {
            // UseDefaultCharset asks for the platform's page whatever the
            // font's character set says.
            const int charset = UseDefaultCharset ? DEFAULT_CHARSET : Font().Charset();
            SetText(blobText(dataSet->BlobBytes(DataField), charset));
        } else if (dataSet) {
            Value = dataSet->Value(DataField);
            QString text = DisplayFormat().Kind != fkText ? FormatValue(Value, DisplayFormat())
                                                          : dataSet->DisplayText(DataField);
            if (HideZeros && isZeroValue(Value))
                text.clear();
            SetText(text);
        }
    } else if (AllowExpressions) {
        const TfrxDelimiters delimiters = SplitDelimiters(ExpressionDelimiters);
        // A text of one line (every cell of a table) is expanded as it is,
        // without the line break that ends the whole text, and kept as the
        // one line it still is unless the values brought breaks.
        const bool oneLine = memo_.size() == 1 && !holdsBreak(delimiters.Open) && !holdsBreak(delimiters.Close);
        QString text = oneLine ? memo_.front() : Text();
        if (!delimiters.Open.isEmpty() && text.contains(delimiters.Open)) {
            const auto keep = [&] {
                if (!oneLine)
                    SetText(text);
                else if (holdsBreak(text))
                    SetText(text + QStringLiteral("\r\n"));
                else
                    memo_ = QStringList{text};
            };
            try {
                ExpandText(text, delimiters.Open, delimiters.Close,
                           [this](const QString& expression) { return EvalBracket(expression); });
            } catch (...) {
                // The text keeps what was expanded before the failure.
                keep();
                throw;
            }
            keep();
        }
    }

    // The highlight condition and the object's events read the value as "Value".
    thread_local TfsCachedSymbol valueSymbol(QStringLiteral("Value"));
    if (TfrxReport* report = Report())
        if (TfsCustomVariable* value = valueSymbol.Find(report->Script()))
            value->SetValue(Value);

    Highlight().Active = false;
    if (!Highlight().Condition.isEmpty())
        Highlight().Active = conditionHolds(reportOf(*this).EvaluateExpression(Highlight().Condition));

    if (SuppressRepeated) {
        const QString text = Text();
        if (LastValue.isString() && LastValue.toString() == text)
            SetMemo({});
        else
            LastValue = Variant(text);
    }

    if (TfrxCustomMemoView* next = FlowTo()) {
        StartParts();
        TakePart();
        next->SetMemo(PartMemo);
        next->AllowExpressions = false;
    }
}

bool TfrxCustomMemoView::HoldsMarkerEnd(const QString& line)
{
    // A search for one character is the quicker: most lines hold no "]".
    for (qsizetype at = line.indexOf(u']'); at >= 0; at = line.indexOf(u']', at + 1))
        if (at > 0 && line.at(at - 1) == u'#')
            return true;
    return false;
}

void TfrxCustomMemoView::ReplaceMarkers()
{
    if (!AllowExpressions)
        return;
    // Both markers end in "#]": most texts hold neither and are left at once.
    if (std::none_of(Memo().begin(), Memo().end(), HoldsMarkerEnd))
        return;
    QString text = Text();
    bool replaced = replaceAll(text, QStringLiteral("[TOTALPAGES#]"), QString::number(TotalPages));
    if (text.contains(QStringLiteral("[COPYNAME#]"), Qt::CaseInsensitive)) {
        const Variant copyName = frxGlobalVariables().Get(QStringLiteral("CopyName") + QString::number(CopyNo));
        replaced = replaceAll(text, QStringLiteral("[COPYNAME#]"), copyName.toString()) || replaced;
    }
    if (replaced)
        SetText(text);
}
