// The aliases of prepared pages: each names a template object of a source
// page ("Page0.Memo1"), so that page elements need only store differences.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>

class TfrxComponent;

class TfrxDictionary {
public:
    struct Entry {
        QString SourceName;                 // "Page" + source page index + "." + object name
        TfrxComponent* Object = nullptr;    // the template, owned by its source page
        QByteArray TemplateText;            // the template's attributes, filled on first use
    };

    void Clear() { entries_.clear(); }
    void Add(const QString& alias, const QString& sourceName, TfrxComponent* object);
    // Key followed by the first free number at or above the one found by
    // halving from 10000 down to an existing alias; "m1" in an empty dictionary.
    QString AddUnique(const QString& key, const QString& sourceName, TfrxComponent* object);
    // None for an unknown alias.
    Entry* Find(const QString& alias);
    TfrxComponent* GetObject(const QString& alias);
    QString GetSourceName(const QString& alias);
    int Count() const { return int(entries_.size()); }
    const std::map<QString, Entry>& Entries() const { return entries_; }

private:
    std::map<QString, Entry> entries_;
};
