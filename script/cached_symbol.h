#pragma once

#include <QString>

#include <cstdint>

class TfsCustomVariable;
class TfsScript;

// Every change of any script's symbol table (a symbol added or removed, a
// script destroyed) moves this process-wide count, so a symbol found once
// can be trusted until it moves.
uint64_t SymbolTablesGeneration();
void SymbolTablesChanged();

// One name's symbol, remembered between lookups. The report looks up "Self"
// and "Value" for every object of every row; a lookup in the table of a
// few thousand names costs a binary search with a case-blind key, this a
// comparison. Used by one thread at a time (keep it thread-local or owned).
class TfsCachedSymbol {
public:
    explicit TfsCachedSymbol(QString name) : name_(std::move(name)) {}

    // The symbol FindSymbol(name) gives in the script.
    TfsCustomVariable* Find(const TfsScript& script);

private:
    QString name_;
    const TfsScript* script_ = nullptr;
    const TfsScript* parent_ = nullptr;
    uint64_t generation_ = 0;
    TfsCustomVariable* symbol_ = nullptr;
};
