// Style files and the application of styles to a report's text objects.
#include "core/codepage.h"
#include "core/xml/xml_document.h"
#include "report/report.h"
#include "report/serializer/xml_serializer.h"
#include "report/styles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// Sets each text object's style again by the name it already holds. If no style of that name
// exists, the name is cleared.
void TfrxStyles::Apply()
{
    if (!report_)
        return;
    for (TfrxComponent* c : report_->AllObjects()) {
        if (!c->InheritsFrom(QStringLiteral("TfrxCustomMemoView")))
            continue;
        const PropertyInfo* style = c->classInfo().findProperty(QStringLiteral("Style"));
        // Objects whose Style property cannot be both read and written are left as they are.
        if (!style || !style->get || !style->set)
            continue;
        const QString name = style->get(*c).toString();
        if (name.isEmpty())
            continue;
        // Setting the name again copies the style's font, colour and frame.
        style->set(*c, Variant(Find(name) ? name : QString()));
    }
}

void TfrxStyles::LoadFromStream(QIODevice& stream)
{
    // The loaded styles replace the old ones. A file whose root is not "style" therefore leaves
    // the set empty, and Apply then clears every text object's style name.
    Clear();
    Name.clear();
    TfrxXMLDocument document;
    document.LoadFromStream(stream);
    const TfrxXMLItem& root = document.Root();
    if (root.Name().compare("style", Qt::CaseInsensitive) == 0) {
        TfrxXMLSerializer serializer;
        // OldFormat decides how XMLToObj decodes texts in the items.
        serializer.OldFormat = document.OldVersion();
        serializer.Owner = report_;
        Name = ToUnicode(root.Prop("Name"), AnsiCodePage);
        for (int i = 0; i < root.Count(); ++i) {
            const TfrxXMLItem& element = root.Items(i);
            if (element.Name().compare("item", Qt::CaseInsensitive) == 0)
                serializer.XMLToObj(element.Text(), *Add());
        }
        // References read from any item are resolved only once all items exist.
        serializer.ResolveFixups();
        // Without a report, the serializer's errors are dropped.
        if (report_)
            report_->Errors.AddStrings(serializer.Errors.Items());
    }
    Apply();
}

void TfrxStyles::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    LoadFromStream(file);
}

void TfrxStyles::SaveToStream(QIODevice& stream) const
{
    TfrxXMLDocument document;
    document.SetAutoIndent(true);
    TfrxXMLItem& root = document.Root();
    root.SetName("style");
    // The style set's name is the root's only attribute, escaped like every other value.
    root.SetText("Name=\"" + EscapeXMLValue(FromUnicode(Name, AnsiCodePage)) + '"');
    TfrxXMLSerializer serializer;
    serializer.Owner = report_;
    for (const auto& item : items_) {
        TfrxXMLItem& element = root.Add();
        element.SetName("item");
        element.SetText(serializer.ObjToXML(*item));
    }
    document.SaveToStream(stream);
}

void TfrxStyles::SaveToFile(const QString& fileName) const
{
    // QSaveFile replaces the target only on commit, so a failed write leaves the existing file
    // untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    SaveToStream(file);
    if (!file.commit())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}
