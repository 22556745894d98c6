/*
 * Holds one process-wide set of engine messages and lets a resource table overwrite them by key
 * each time it loads. ScriptMessages hands out the shared instance, ConnectScriptMessages
 * registers the hook, and FormatMessage fills a text's placeholder.
 */
#include "script/script_messages.h"

#include "resources/resources.h"

namespace {

TfsMessages& messages()
{
    // Created on first use, so it starts with the default texts of TfsMessages.
    static TfsMessages texts;
    return texts;
}

void take(const TfrxResources& table, const char* key, QString& text)
{
    const QString name = QString::fromLatin1(key);
    // A key the table lacks leaves the current text, so defaults survive a partial table.
    if (table.Contains(name))
        text = table.Get(name);
}

} // namespace

const TfsMessages& ScriptMessages()
{
    return messages();
}

void ConnectScriptMessages(TfrxResources& resources)
{
    // The hook writes into the same instance ScriptMessages returns, so references already handed
    // out see the new texts.
    resources.AddLoadHook([](const TfrxResources& table) {
        TfsMessages& m = messages();
        take(table, "SLangNotFound", m.LangNotFound);
        take(table, "SInvalidLanguage", m.InvalidLanguage);
        take(table, "SIdRedeclared", m.IdRedeclared);
        take(table, "SUnknownType", m.UnknownType);
        take(table, "SIncompatibleTypes", m.IncompatibleTypes);
        take(table, "SIdUndeclared", m.IdUndeclared);
        take(table, "SClassRequired", m.ClassRequired);
        take(table, "SIndexRequired", m.IndexRequired);
        take(table, "SStringError", m.StringError);
        take(table, "SClassError", m.ClassError);
        take(table, "SArrayRequired", m.ArrayRequired);
        take(table, "SVarRequired", m.VarRequired);
        take(table, "SNotEnoughParams", m.NotEnoughParams);
        take(table, "STooManyParams", m.TooManyParams);
        take(table, "SLeftCantAssigned", m.LeftCantAssigned);
        take(table, "SForError", m.ForError);
        take(table, "SEventError", m.EventError);
        take(table, "SUnitNotFound", m.UnitNotFound);
        take(table, "SNestingTooDeep", m.NestingTooDeep);
        take(table, "SProgramTooLarge", m.ProgramTooLarge);
        take(table, "SProgramTooComplex", m.ProgramTooComplex);
    });
}

QString FormatMessage(const QString& message, const QString& argument)
{
    QString text = message;
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    // Only the first placeholder is replaced: "Unit '%s' not found" with "Main" gives "Unit 'Main'
    // not found"; a text without "%s" comes back unchanged.
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}
