// Rebuilding prepared pages from their elements: the templates made from
// design objects, the recipes that apply a template quickly, and what a page
// element may hold. Shared by the files of the prepared-pages store only.
#pragma once

#include "core/class_info.h"
#include "core/font.h"
#include "engine/dictionary.h"
#include "report/component.h"
#include "report/serializer/xml_serializer.h"

#include <QByteArray>

#include <array>
#include <map>
#include <unordered_map>
#include <vector>

class TfrxXMLItem;

// How a template's copies are built: its attributes, read once. The
// template's text lists every property, most at the value a new object has
// anyway; a page of a long report builds thousands of copies of a few
// templates, so a template that is used often is cut down to the attributes
// that change a new object of its class under a parent of the same font.
// Cutting it down costs as much as building a hundred copies, so a template
// used only a few times (a one-page form has a template for every object)
// keeps all its attributes.
struct TemplateRecipe {
    static constexpr int UsesBeforeReducing = 64;

    std::vector<TfrxXMLSerializer::CompiledAttribute> Attributes;
    // Set once the attributes are cut down: they then hold under a parent
    // of this font only.
    bool Reduced = false;
    TFont ParentFont;
    int Uses = 0;
};

namespace PreparedPage {

inline const QByteArray kPagePrefix = QByteArrayLiteral("page");

// "page12" gives 12; anything else -1.
int sourceIndexOfName(const QByteArray& name);
bool isWholePageName(const QByteArray& name);
// The registered report component class of that name, else null.
const ClassInfo* objectClass(const QByteArray& name);
TfrxComponent* create(const ClassInfo& info, TfrxComponent* parent);
QByteArray stripLeadingSpace(QByteArray text);

// A picture view publishes its picture as a sub-object carrying the bytes
// ("Data") and the index of those bytes in the picture cache.
struct PictureLink {
    Persistent* Picture = nullptr;
    const ExtraDataInfo* Data = nullptr;
    const PropertyInfo* ImageIndex = nullptr;
};

PictureLink pictureLink(TfrxComponent& object);

// What the rebuilding of one page looks up per object, found once per name or class.
struct BuildLookups {
    // Aliases are a few bytes long: a plain byte hash finds them faster than
    // an ordered map or a seeded hash.
    struct AliasHash {
        size_t operator()(const QByteArray& alias) const
        {
            size_t h = 1469598103934665603ULL;
            for (char c : alias)
                h = (h ^ uchar(c)) * 1099511628211ULL;
            return h;
        }
    };
    std::unordered_map<QByteArray, TfrxDictionary::Entry*, AliasHash> Entries;
    std::map<const ClassInfo*, bool> HasPicture;
    // The elements the engine writes share one name per template: the
    // aliases met last are known again by their bytes' address, without
    // hashing. The page's elements outlive the look-ups, so an address seen
    // here still holds the same alias.
    struct Recent {
        const char* Data = nullptr;
        qsizetype Size = -1;
        TfrxDictionary::Entry* Entry = nullptr;
    };
    std::array<Recent, 8> Recents{};
    size_t NextRecent = 0;

    TfrxDictionary::Entry* entry(TfrxDictionary& dictionary, const QByteArray& alias)
    {
        for (const Recent& r : Recents)
            if (r.Data == alias.constData() && r.Size == alias.size())
                return r.Entry;
        const auto found = Entries.find(alias);
        TfrxDictionary::Entry* e = nullptr;
        if (found != Entries.end()) {
            e = found->second;
        } else {
            e = dictionary.Find(QString::fromUtf8(alias));
            Entries.emplace(alias, e);
        }
        Recents[NextRecent] = {alias.constData(), alias.size(), e};
        NextRecent = (NextRecent + 1) % Recents.size();
        return e;
    }
    bool mayHavePicture(TfrxComponent& object)
    {
        const ClassInfo* info = &object.classInfo();
        const auto found = HasPicture.find(info);
        if (found != HasPicture.end())
            return found->second;
        const bool has = info->findProperty(QStringLiteral("Picture")) != nullptr;
        HasPicture.emplace(info, has);
        return has;
    }
};

// A page element is a whole page or names a source page of the file.
void checkPageName(const TfrxXMLItem& page, int sourceCount);
// Everything a page element may hold must be buildable: checked before a
// loaded file replaces anything (a rebuilt page checks its objects as it
// makes them).
void checkPageItem(const TfrxXMLItem& page, int sourceCount, TfrxDictionary& dictionary, BuildLookups& lookups);

} // namespace PreparedPage
