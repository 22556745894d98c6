// The process-wide list of script languages: language name -> grammar text.
// The four built-in languages are registered on first use.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TfsGrammar;

// Replaces the grammar of a registered name (any letter case) or appends a new language.
void RegisterLanguage(const QString& name, const QString& grammar);
// Raises Exception "Language '<name>' not found" for an unknown name.
QString LanguageGrammar(const QString& name);
QStringList LanguageNames();
// The grammar of the language read once and kept until it is registered again.
std::shared_ptr<const TfsGrammar> CompiledGrammar(const QString& name);
