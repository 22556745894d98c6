// What the prepared-pages store holds, shared by the files of the store.
#pragma once

#include "core/xml/xml_document.h"
#include "engine/dictionary.h"
#include "engine/page_builder.h"
#include "engine/picture_cache.h"
#include "engine/preview_pages.h"
#include "report/report_page.h"
#include "report/serializer/diff.h"

#include <QIODevice>
#include <QString>

#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct TfrxPreviewPages::Content {
    TfrxXMLDocument Document;
    std::vector<std::unique_ptr<TfrxComponent>> SourcePages;
    std::vector<TfrxComponent*> DesignPages; // none after Finish or a load
    TfrxDictionary Dictionary;
    TfrxPictureCache PictureCache;
    std::map<const TfrxComponent*, TfrxComponent*> TemplateOfDesign;
    std::map<const TfrxComponent*, QString> AliasOfTemplate;
    // What adding an object made from a template reads of the template, made
    // at its first object: the element name (its alias, converted once) and
    // the values the difference writer compares with (templates do not
    // change once made).
    struct TemplateUse {
        QByteArray ElementName;
        TfrxDiffReference Kept;
    };
    std::unordered_map<const TfrxComponent*, TemplateUse> TemplateUses;
    std::list<std::pair<int, std::unique_ptr<TfrxReportPage>>> PageCache;
    std::map<const TfrxDictionary::Entry*, TemplateRecipe> Recipes;
    // The image index each picture view's picture was entered under: a
    // picture repeated on many pages is stored once, until it changes.
    std::unordered_map<const TfrxComponent*, int> EnteredPictures;
    // Whether objects of a class may carry a picture, found once per class.
    std::unordered_map<const ClassInfo*, bool> HasPicture;
    // The properties of each source page, converted once: every rebuilt
    // page starts as a copy of its source page.
    std::map<const TfrxComponent*, std::vector<TfrxXMLSerializer::CompiledAttribute>> PageRecipes;
    // The logical page number of each prepared page and, once its sequence
    // has ended, the sequence's length (-1 until then). Kept here rather than
    // as elements of the document, which are written from these on saving: a
    // long report has one for every page.
    struct LogicalNumber {
        int Number = 0;
        int Total = -1;
    };
    std::vector<LogicalNumber> LogicalNumbers;
    // "page<N>" for each source page N: the page elements share these.
    std::vector<QByteArray> PageElementNames;
    // The top elements found by name, with their places: the pages element
    // is asked for at every object added and every count of the pages.
    struct FoundElement {
        const char* Name;
        int Index;
        TfrxXMLItem* Item;
    };
    std::vector<FoundElement> FoundElements;
    qint64 XMLSize = 0;
    double LastY = 0;
    int FirstPassPage = -1;
    int FirstPassObjects = 0;
    int FirstPassOutline = 0;
    int LogicalPageNumber = 0;

    Content() { Document.Root().SetName("preparedreport"); }
};
