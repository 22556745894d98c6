#include "engine/dictionary.h"

void TfrxDictionary::Add(const QString& alias, const QString& sourceName, TfrxComponent* object)
{
    entries_[alias] = Entry{sourceName, object, {}};
}

QString TfrxDictionary::AddUnique(const QString& key, const QString& sourceName, TfrxComponent* object)
{
    // Halving finds a region of used numbers in a few look-ups even when
    // thousands of aliases of one key exist; the upward count then fills it.
    int n = 10000;
    while (n > 1 && !entries_.count(key + QString::number(n)))
        n /= 2;
    while (entries_.count(key + QString::number(n)))
        ++n;
    const QString alias = key + QString::number(n);
    Add(alias, sourceName, object);
    return alias;
}

TfrxDictionary::Entry* TfrxDictionary::Find(const QString& alias)
{
    auto it = entries_.find(alias);
    return it == entries_.end() ? nullptr : &it->second;
}

TfrxComponent* TfrxDictionary::GetObject(const QString& alias)
{
    Entry* e = Find(alias);
    return e ? e->Object : nullptr;
}

QString TfrxDictionary::GetSourceName(const QString& alias)
{
    Entry* e = Find(alias);
    return e ? e->SourceName : QString();
}
