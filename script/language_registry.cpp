/*
 * Keeps a process-wide table of languages, each with its grammar text and a cached parsed grammar.
 * The table is built on first access with four grammars read from resources. Names are looked up
 * without regard to letter case. CompiledGrammar parses a grammar once and reuses it until
 * RegisterLanguage replaces the text.
 */
#include "script/language_registry.h"

#include "core/exception.h"
#include "script/grammar.h"
#include "script/script_messages.h"

#include <QFile>

#include <vector>

// The grammars live in a static library; their resource must be registered
// by name, outside any namespace.
static void initGrammarResources()
{
    Q_INIT_RESOURCE(grammars);
}

namespace {

struct Language {
    QString name;
    QString grammar;
    std::shared_ptr<const TfsGrammar> compiled;
};

QString builtInGrammar(const char* file)
{
    QFile f(QStringLiteral(":/script/grammars/") + QLatin1String(file));
    // A missing resource gives an empty grammar text, not an error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

std::vector<Language>& languages()
{
    // The function-local static is initialized once, on the first call; the resources are
    // registered before any grammar is read from them.
    static std::vector<Language> list = [] {
        initGrammarResources();
        std::vector<Language> l;
        l.push_back({QStringLiteral("DaderOzovoz"), builtInGrammar("dader_ozovoz.xml"), nullptr});
        l.push_back({QStringLiteral("JScript"), builtInGrammar("jscript.xml"), nullptr});
        l.push_back({QStringLiteral("D++Ivoror"), builtInGrammar("dpp_ivoror.xml"), nullptr});
        l.push_back({QStringLiteral("PascalScript"), builtInGrammar("pascal_script.xml"), nullptr});
        return l;
    }();
    return list;
}

Language* find(const QString& name)
{
    // The first name that matches in any letter case is returned.
    for (Language& l : languages())
        if (l.name.compare(name, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

Language& require(const QString& name)
{
    Language* l = find(name);
    if (!l)
        throw Exception(FormatMessage(ScriptMessages().LangNotFound, name));
    return *l;
}

} // namespace

void RegisterLanguage(const QString& name, const QString& grammar)
{
    if (Language* l = find(name)) {
        // A replaced language keeps its registered spelling and its place in the list.
        l->grammar = grammar;
        // Clearing the cache makes the next CompiledGrammar parse the new text; callers already
        // holding the old shared_ptr keep the old grammar.
        l->compiled.reset();
        return;
    }
    languages().push_back({name, grammar, nullptr});
}

QString LanguageGrammar(const QString& name)
{
    return require(name).grammar;
}

QStringList LanguageNames()
{
    QStringList names;
    for (const Language& l : languages())
        names << l.name;
    return names;
}

std::shared_ptr<const TfsGrammar> CompiledGrammar(const QString& name)
{
    Language& l = require(name);
    // If Parse raises, nothing is cached, so the next call parses the text again.
    if (!l.compiled)
        l.compiled = TfsGrammar::Parse(l.grammar);
    return l.compiled;
}
