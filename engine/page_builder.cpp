// Templates made from design objects, and pages rebuilt from their elements
// through the templates' recipes.
#include "engine/page_builder.h"

#include "core/exception.h"
#include "core/xml/xml_item.h"
#include "engine/picture_cache.h"
#include "engine/preview_pages_content.h"
#include "report/band.h"
#include "report/custom_engine.h"
#include "report/memo_view.h"
#include "report/picture_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <memory>

namespace PreparedPage {

int sourceIndexOfName(const QByteArray& name)
{
    if (!name.startsWith(kPagePrefix) || name.size() == kPagePrefix.size() || name.size() > kPagePrefix.size() + 9)
        return -1;
    bool ok = false;
    const int i = name.mid(kPagePrefix.size()).toInt(&ok);
    return ok && i >= 0 ? i : -1;
}

bool isWholePageName(const QByteArray& name)
{
    return name == "TfrxReportPage" || name == "TfrxDMPPage";
}

const ClassInfo* objectClass(const QByteArray& name)
{
    const ClassInfo* info = classRegistry().Find(QString::fromUtf8(name));
    if (!info || !info->factory() || !info->inheritsFrom(TfrxReportComponent::staticClassInfo()))
        return nullptr;
    return info;
}

TfrxComponent* create(const ClassInfo& info, TfrxComponent* parent)
{
    Persistent* p = info.factory()(parent);
    auto* c = ClassCast<TfrxComponent>(p);
    if (!c) {
        delete p;
        throw Exception(QStringLiteral("Class %1 cannot stand on a prepared page").arg(info.name()));
    }
    if (parent && c->Parent() != parent)
        c->SetParent(parent);
    return c;
}

QByteArray stripLeadingSpace(QByteArray text)
{
    // Taken by value and cut in place: the attribute text of every object
    // of a prepared page passes here, and a copy of it was a copy too many.
    if (text.startsWith(' '))
        text.remove(0, 1);
    return text;
}

PictureLink pictureLink(TfrxComponent& object)
{
    PictureLink link;
    const PropertyInfo* pic = object.classInfo().findProperty(QStringLiteral("Picture"));
    const PropertyInfo* index = object.classInfo().findProperty(QStringLiteral("ImageIndex"));
    if (!pic || pic->kind != PropertyKind::Object || !pic->getObject || !index || !index->set)
        return link;
    Persistent* picture = pic->getObject(object);
    const ExtraDataInfo* data = picture ? picture->classInfo().findExtraData(QStringLiteral("Data")) : nullptr;
    if (!data || !data->getBytes || !data->setBytes)
        return link;
    return PictureLink{picture, data, index};
}

void checkPageName(const TfrxXMLItem& page, int sourceCount)
{
    if (isWholePageName(page.Name()))
        return;
    const int source = sourceIndexOfName(page.Name());
    if (source < 0 || source >= sourceCount)
        throw Exception(QStringLiteral("Invalid prepared report: page element \"%1\" names no source page")
                            .arg(QString::fromUtf8(page.Name().left(64))));
}

void checkPageItem(const TfrxXMLItem& page, int sourceCount, TfrxDictionary& dictionary, BuildLookups& lookups)
{
    checkPageName(page, sourceCount);
    const bool whole = isWholePageName(page.Name());
    std::vector<const TfrxXMLItem*> stack{&page};
    while (!stack.empty()) {
        const TfrxXMLItem* item = stack.back();
        stack.pop_back();
        for (int i = 0; i < item->Count(); ++i) {
            const TfrxXMLItem& child = item->Items(i);
            if ((whole || !lookups.entry(dictionary, child.Name())) && !objectClass(child.Name()))
                throw Exception(QStringLiteral("Invalid prepared report: unknown object \"%1\"")
                                    .arg(QString::fromUtf8(child.Name().left(64))));
            stack.push_back(&child);
        }
    }
}

} // namespace PreparedPage

using namespace PreparedPage;

namespace {

// A copy in storage of its own. Rebuilt objects take their names from the
// templates on the export's thread while the engine copies the design
// objects' names on its own: shared, both threads would keep moving the one
// reference count between the cores.
QString ownCopy(const QString& text)
{
    return text.isEmpty() ? text : QString(text.constData(), text.size());
}

// The name a template goes by in its source page and in the dictionary. A
// design object without a name (a report file may leave it out) gets one
// that neither the report nor the source page uses: a saved prepared report
// finds each template by its name when it is read back, and templates
// without names would all answer to the first of them.
QString templateName(const TfrxComponent& design, const TfrxComponent& sourcePage)
{
    if (!design.Name().isEmpty())
        return ownCopy(design.Name());
    const TfrxComponent* report = design.Report();
    const QString base = design.BaseName();
    for (int n = 1;; ++n) {
        const QString candidate = base + QString::number(n);
        if (!sourcePage.FindObject(candidate) && !(report && report->FindObject(candidate)))
            return candidate;
    }
}

// Applies the template's attributes one by one to a probe object under the
// same parent and keeps those after which the probe's state (every published
// property, defaults included) changed. The state takes in what a file would
// leave out as well: a highlight's font and colour come before its condition,
// and while the probe has no condition they would seem to change nothing.
// Attributes whose effect the state does not show (references, picture data,
// failures) are kept.
QByteArray reducedTemplate(const ClassInfo& info, const QByteArray& text, TfrxComponent* parent)
{
    const std::unique_ptr<TfrxComponent> probe(create(info, parent));
    TfrxXMLSerializer reader;
    TfrxXMLSerializer state;
    state.SerializeDefaultValues = true;
    state.SerializeUnstoredValues = true;
    QByteArray before = state.ObjToXML(*probe);
    QByteArray kept;
    for (const QByteArray& attribute : TfrxXMLSerializer::SplitAttributes(text)) {
        const int errors = reader.Errors.Count();
        const size_t fixups = reader.Fixups().size();
        reader.XMLToObj(attribute, *probe);
        QByteArray after = state.ObjToXML(*probe);
        if (after != before || reader.Errors.Count() != errors || reader.Fixups().size() != fixups ||
            attribute.contains("PropData="))
            kept += attribute;
        before = std::move(after);
    }
    reader.ClearFixups();
    return kept + ' ';
}

// Rebuilds object elements under Parent: an alias starts from its template,
// a class name from a new object of that class.
// One serializer serves the whole page, so attribute names resolve once per class.
void buildObjects(TfrxXMLSerializer& serializer, const TfrxXMLItem& parentItem, TfrxComponent* parent,
                  TfrxDictionary& dictionary, TfrxPictureCache& pictures, bool wholePage,
                  std::map<const TfrxDictionary::Entry*, TemplateRecipe>& recipes, BuildLookups& lookups)
{
    parent->ReserveObjects(parent->Objects().size() + parentItem.Count());
    for (int i = 0; i < parentItem.Count(); ++i) {
        const TfrxXMLItem& item = parentItem.Items(i);
        TfrxDictionary::Entry* entry = wholePage ? nullptr : lookups.entry(dictionary, item.Name());
        TfrxComponent* object = nullptr;
        if (entry) {
            const ClassInfo& info = entry->Object->classInfo();
            if (entry->TemplateText.isEmpty())
                entry->TemplateText = serializer.ObjToXML(*entry->Object) + ' ';
            auto found = recipes.find(entry);
            if (found == recipes.end()) {
                const std::unique_ptr<TfrxComponent> sample(create(info, nullptr));
                found = recipes.emplace(entry, TemplateRecipe{}).first;
                found->second.Attributes = serializer.CompileAttributes(entry->TemplateText, *sample);
            }
            TemplateRecipe& recipe = found->second;
            if (!recipe.Reduced && ++recipe.Uses > TemplateRecipe::UsesBeforeReducing) {
                const QByteArray reduced = reducedTemplate(info, entry->TemplateText, parent);
                const std::unique_ptr<TfrxComponent> sample(create(info, nullptr));
                recipe.Attributes = serializer.CompileAttributes(reduced, *sample);
                recipe.Reduced = true;
                recipe.ParentFont = parent->Font();
            }
            object = create(info, parent);
            // A new object's state follows its parent's font: cut down for
            // another font, the template is read whole.
            if (!recipe.Reduced || recipe.ParentFont == parent->Font())
                serializer.ApplyAttributes(recipe.Attributes, *object);
            else
                serializer.XMLToObj(entry->TemplateText, *object);
            // A rebuilt page belongs to no report, so no other component can
            // hold the name: the search through the report is skipped.
            object->SetNameKnownUnique(entry->Object->Name());
        } else {
            const ClassInfo* info = objectClass(item.Name());
            if (!info)
                throw Exception(QStringLiteral("Invalid prepared report: unknown object \"%1\"")
                                    .arg(QString::fromUtf8(item.Name().left(64))));
            object = create(*info, parent);
        }
        serializer.XMLToObj(item.Text(), *object);
        if (lookups.mayHavePicture(*object)) {
            const PictureLink link = pictureLink(*object);
            if (link.Picture && link.Data->getBytes(*link.Picture).isEmpty())
                link.Data->setBytes(*link.Picture, pictures.Get(int(link.ImageIndex->get
                                                                        ? link.ImageIndex->get(*object).toInt()
                                                                        : 0)));
        }
        buildObjects(serializer, item, object, dictionary, pictures, wholePage, recipes, lookups);
    }
}

} // namespace

void TfrxPreviewPages::MakeTemplates(int sourceIndex, TfrxComponent* design, TfrxComponent* copyParent)
{
    for (TfrxComponent* object : design->Objects()) {
        if (!object->InPreparedPages() || !object->classInfo().factory())
            continue;
        TfrxComponent* copy = create(object->classInfo(), copyParent);
        // A template without its picture makes rebuilt views read theirs
        // from the picture cache, and keeps the bytes out of the source pages.
        auto* picture = dynamic_cast<TfrxPictureView*>(object);
        const bool pictureStored = picture && picture->IsPictureStored;
        if (picture)
            picture->IsPictureStored = false;
        copy->Assign(*object);
        if (picture)
            picture->IsPictureStored = pictureStored;
        copy->SetName(templateName(*object, *c_->SourcePages[size_t(sourceIndex)]));
        // Templates never fetch data: what a text shows comes with its page element.
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(copy)) {
            memo->DataField.clear();
            memo->DataSetBinding().SetDataSet(nullptr);
            memo->DataSetBinding().SetDataSetName(QString());
        }
        const QString key = dynamic_cast<TfrxBand*>(copy) ? QStringLiteral("b") : copy->BaseName().left(1).toLower();
        const QString alias = c_->Dictionary.AddUnique(
            key, QStringLiteral("Page%1.%2").arg(sourceIndex).arg(copy->Name()), copy);
        c_->TemplateOfDesign[object] = copy;
        c_->AliasOfTemplate[copy] = alias;
        MakeTemplates(sourceIndex, object, copy);
    }
}

void TfrxPreviewPages::AddSourcePage(TfrxReportPage* page)
{
    DiscardReadAhead();
    const auto lock = LockBuildInputs();
    auto copy = std::unique_ptr<TfrxComponent>(create(page->classInfo(), nullptr));
    copy->Assign(*page);
    copy->SetName(ownCopy(page->Name()));
    const int index = SourcePageCount();
    c_->SourcePages.push_back(std::move(copy));
    c_->DesignPages.push_back(page);
    MakeTemplates(index, page, c_->SourcePages.back().get());
}

void TfrxPreviewPages::AddToSourcePage(TfrxComponent* object)
{
    DiscardReadAhead();
    const auto lock = LockBuildInputs();
    if (c_->SourcePages.empty() || c_->TemplateOfDesign.count(object) || !object->classInfo().factory())
        return;
    const int index = SourcePageCount() - 1;
    TfrxComponent* page = c_->SourcePages.back().get();
    TfrxComponent* copy = create(object->classInfo(), page);
    copy->Assign(*object);
    copy->SetName(templateName(*object, *page));
    const QString key = dynamic_cast<TfrxBand*>(copy) ? QStringLiteral("b") : copy->BaseName().left(1).toLower();
    const QString alias =
        c_->Dictionary.AddUnique(key, QStringLiteral("Page%1.%2").arg(index).arg(copy->Name()), copy);
    c_->TemplateOfDesign[object] = copy;
    c_->AliasOfTemplate[copy] = alias;
}

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::BuildPage(int index)
{
    // Built here, the page shares the templates' recipes with the read-ahead thread.
    DiscardReadAhead();
    // A page in the file cache is built from a copy read for the purpose
    // while the engine is done with it: loading it into the store would
    // keep it in memory until the page cache lets it go, and then write it
    // to the file a second time.
    std::unique_ptr<TfrxXMLItem> copy;
    if (!(Engine && Engine->Running())) {
        const auto lock = LockBuildInputs();
        copy = c_->Document.ReadItemCopy(PageItem(index));
    }
    const TfrxXMLItem& item = copy ? *copy : LoadedPageItem(index);
    const auto lock = LockBuildInputs();
    return BuildPageFrom(item);
}

std::unique_ptr<TfrxReportPage> TfrxPreviewPages::BuildPageFrom(const TfrxXMLItem& item)
{
    BuildLookups lookups;
    // The objects are checked as they are built: an element that names
    // nothing buildable raises the same error there, and the page made so
    // far is dropped with it. A walk through the whole page first cost every
    // page of a long export a pass over its elements.
    checkPageName(item, SourcePageCount());
    std::unique_ptr<TfrxReportPage> page;
    if (isWholePageName(item.Name())) {
        const ClassInfo* info = classRegistry().Find(QString::fromUtf8(item.Name()));
        if (!info || !info->factory())
            info = &TfrxReportPage::staticClassInfo();
        page.reset(dynamic_cast<TfrxReportPage*>(create(*info, nullptr)));
        if (!page)
            page = std::make_unique<TfrxReportPage>(nullptr);
        TfrxXMLSerializer serializer;
        serializer.XMLToObj(item.Text(), *page);
        buildObjects(serializer, item, page.get(), c_->Dictionary, c_->PictureCache, true, c_->Recipes, lookups);
    } else {
        const TfrxComponent* source = SourcePage(sourceIndexOfName(item.Name()));
        page.reset(dynamic_cast<TfrxReportPage*>(create(source->classInfo(), nullptr)));
        if (!page)
            page = std::make_unique<TfrxReportPage>(nullptr);
        auto recipe = c_->PageRecipes.find(source);
        if (recipe == c_->PageRecipes.end()) {
            // What copying the page through its text would read.
            TfrxXMLSerializer writer;
            writer.SerializeDefaultValues = true;
            recipe = c_->PageRecipes.emplace(source, writer.CompileAttributes(writer.ObjToXML(*source), *page)).first;
        }
        TfrxXMLSerializer reader;
        reader.Owner = page.get();
        page->SetLoading(true);
        reader.ApplyAttributes(recipe->second, *page);
        reader.ResolveFixups();
        page->SetLoading(false);
        page->SetName(source->Name());
        TfrxXMLSerializer serializer;
        buildObjects(serializer, item, page.get(), c_->Dictionary, c_->PictureCache, false, c_->Recipes, lookups);
    }
    page->AlignChildren();
    return page;
}
