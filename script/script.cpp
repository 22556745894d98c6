#include "script/script.h"

#include "core/exception.h"
#include "script/il_parser.h"

TfsScript::TfsScript(TfsScript* parent) : parent_(parent) {}

TfsScript::~TfsScript() = default;

QString TfsScript::Text() const
{
    QString text;
    for (const QString& line : Lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

bool TfsScript::CompileProgram()
{
    ErrorMsg.clear();
    ErrorUnit.clear();
    TfsILParser parser(this);
    try {
        parser.LoadGrammar(SyntaxType);
    } catch (const Exception& e) {
        ErrorMsg = e.message();
        ErrorPos = QStringLiteral("1:1");
        return false;
    }
    parser.BuildIntermediate(Text());
    if (ErrorMsg.isEmpty())
        ErrorPos.clear();
    return ErrorMsg.isEmpty();
}
