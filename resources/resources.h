// The table of user-interface texts and messages, keyed by name ("clPageOf")
// or number ("100"); one per process, filled from the two built-in Russian texts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class QIODevice;

class TfrxResources {
public:
    // Called after every load so that holders of copied texts (the script
    // engine's error messages) can take the new ones.
    using LoadHook = std::function<void(const TfrxResources&)>;

    // An empty table; the language list is read from "*.frc" beside the program.
    TfrxResources();
    TfrxResources(const TfrxResources&) = delete;
    TfrxResources& operator=(const TfrxResources&) = delete;

    // Stores the text under the key, replacing what the key (in any letter case) held.
    void AddText(const QString& key, const QString& text);

    // Loads a resource text: root "Resources" with "CodePage", children
    // "StrRes" with "Name" and "Text" escaped twice, UTF-8. Another root adds
    // nothing. Malformed XML or an unusable code page raises Exception and
    // leaves the table as it was.
    void LoadFromText(const QByteArray& xml);
    void LoadFromStream(QIODevice& stream);

    // The two lookups give the same text in two forms. GetText is the 8-bit
    // text in the table's code page (characters it lacks become "?"), for the
    // places that handle byte strings; Get is the same text in Unicode and is
    // what the rest of the program uses. Both yield the key itself when the
    // key is absent, and drop one leading "!" of a stored value.
    QByteArray GetText(const QString& key) const;
    QByteArray GetTextById(int id) const;
    QString Get(const QString& key) const;
    QString GetById(int id) const;

    // Whether the key holds a text (a missing key still looks up as itself).
    bool Contains(const QString& key) const;
    int Count() const { return int(texts_.size()); }
    // Declared by the last resource text loaded; 0 means the system's ANSI page.
    int CodePage() const { return codePage_; }

    // Names of the "*.frc" files beside the program ("Russian"), sorted. No
    // language is loaded from them.
    const QStringList& Languages() const { return languages_; }

    // Runs the hook now, with the current texts, and after every later load.
    void AddLoadHook(LoadHook hook);

    // The help file beside the program ("RUDadi.viz").
    QString HelpFile() const;
    // Opens the help file with the desktop's opener; returns false and does
    // nothing when there is no help file. The window class selects no topic:
    // none of this program's windows has one.
    bool ShowHelp(const QString& windowClassName = {}) const;

private:
    struct KeyLess {
        bool operator()(const QString& a, const QString& b) const
        {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };

    void RunLoadHooks() const;

    std::map<QString, QString, KeyLess> texts_;
    int codePage_ = 0;
    QStringList languages_;
    std::vector<LoadHook> loadHooks_;
};

// The process-wide table, created on first use with both built-in texts loaded.
TfrxResources& Resources();
