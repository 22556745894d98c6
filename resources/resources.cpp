#include "resources/resources.h"

#include "core/codepage.h"
#include "core/exception.h"
#include "core/xml/xml_document.h"
#include "core/xml/xml_escape.h"
#include "platform/app_folder.h"
#include "platform/open_document.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const QString helpFileName = QStringLiteral("RUDadi.viz");

QStringList listLanguages()
{
    QDir dir(applicationFolder(), QStringLiteral("*.frc"), QDir::NoSort, QDir::Files | QDir::Readable);
    QStringList names;
    for (QString name : dir.entryList()) {
        name = name.toLower();
        name.chop(4); // ".frc"
        if (name.isEmpty())
            continue;
        name[0] = name[0].toUpper();
        names.append(name);
    }
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    return names;
}

// Code page 0 stands for the system's ANSI page, which for this program is the Russian one.
int effectiveCodePage(int codePage)
{
    return codePage == 0 ? AnsiCodePage : codePage;
}

int parseCodePage(const QByteArray& text)
{
    bool ok = false;
    const int codePage = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("Resource text: code page \"%1\" is not a number")
                                .arg(QString::fromLatin1(text.left(40))));
    if (codePage != 0 && !IsCodePageSupported(codePage))
        throw Exception(QStringLiteral("Resource text: code page %1 is not available").arg(codePage));
    return codePage;
}

} // namespace

TfrxResources::TfrxResources()
    : languages_(listLanguages())
{
}

void TfrxResources::AddText(const QString& key, const QString& text)
{
    texts_.insert_or_assign(key, text);
}

void TfrxResources::LoadFromText(const QByteArray& xml)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

void TfrxResources::LoadFromStream(QIODevice& stream)
{
    TfrxXMLDocument document;
    document.LoadFromStream(stream);
    const TfrxXMLItem& root = document.Root();
    if (root.Name() != "Resources")
        return;

    // Everything is decoded before anything is stored, so that a text that
    // fails halfway (a bad reference, an unknown code page) leaves the table
    // exactly as it was.
    const int codePage = parseCodePage(root.Prop("CodePage"));
    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(size_t(root.Count()));
    for (int i = 0; i < root.Count(); ++i) {
        const TfrxXMLItem& item = root.Items(i);
        if (item.Name() != "StrRes")
            continue;
        // The attribute reader unescaped once; texts are stored escaped twice
        // so that markup characters survive that first pass.
        entries.emplace_back(QString::fromUtf8(item.Prop("Name")),
            QString::fromUtf8(XMLToStr(item.Prop("Text"))));
    }

    codePage_ = codePage;
    for (auto& [key, text] : entries)
        AddText(key, text);
    RunLoadHooks();
}

QByteArray TfrxResources::GetText(const QString& key) const
{
    const auto it = texts_.find(key);
    if (it == texts_.end())
        return FromUnicode(key, effectiveCodePage(codePage_));
    QByteArray text = FromUnicode(it->second, effectiveCodePage(codePage_));
    if (text.startsWith('!'))
        text.remove(0, 1);
    return text;
}

QByteArray TfrxResources::GetTextById(int id) const
{
    return GetText(QString::number(id));
}

QString TfrxResources::Get(const QString& key) const
{
    const auto it = texts_.find(key);
    if (it == texts_.end())
        return key;
    if (it->second.startsWith(QLatin1Char('!')))
        return it->second.mid(1);
    return it->second;
}

QString TfrxResources::GetById(int id) const
{
    return Get(QString::number(id));
}

bool TfrxResources::Contains(const QString& key) const
{
    return texts_.find(key) != texts_.end();
}

void TfrxResources::AddLoadHook(LoadHook hook)
{
    if (!hook)
        return;
    hook(*this);
    loadHooks_.push_back(std::move(hook));
}

void TfrxResources::RunLoadHooks() const
{
    for (const LoadHook& hook : loadHooks_)
        hook(*this);
}

QString TfrxResources::HelpFile() const
{
    return applicationFolder() + helpFileName;
}

bool TfrxResources::ShowHelp(const QString& /*windowClassName*/) const
{
    const QString file = HelpFile();
    if (!QFileInfo(file).isFile())
        return false;
    return openDocument(file);
}

// Outside any namespace: the registration function that Q_INIT_RESOURCE
// declares must match the one the resource compiler generated. Calling it
// also keeps the linker from dropping the embedded texts out of the static
// library, since nothing else refers to them.
static void registerBuiltInTexts()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

std::unique_ptr<TfrxResources> createWithBuiltInTexts()
{
    registerBuiltInTexts();
    auto table = std::make_unique<TfrxResources>();
    for (const char* path : {":/vantor/resources/texts/main.xml", ":/vantor/resources/texts/export.xml",
                             ":/vantor/resources/texts/program.xml"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Built-in resource text %1 is missing").arg(file.fileName()));
        table->LoadFromStream(file);
    }
    return table;
}

} // namespace

TfrxResources& Resources()
{
    static const std::unique_ptr<TfrxResources> table = createWithBuiltInTexts();
    return *table;
}
