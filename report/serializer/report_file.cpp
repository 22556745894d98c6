// Loading and saving of whole reports: TfrxReport's file operations and its
// base-report inheritance, on top of the component serializer.
#include "core/codepage.h"
#include "core/xml/xml_exception.h"
#include "platform/output_file.h"
#include "report/picture_view.h"
#include "report/report.h"
#include "report/serializer/xml_serializer.h"
#include "resources/resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A base report may itself have a base; a chain longer than this is taken
// to refer back to itself.
constexpr int kMaxInheritanceDepth = 8;

PasswordPrompt& passwordPrompt()
{
    static PasswordPrompt prompt;
    return prompt;
}

// Files keep the password with every byte moved by a fixed amount, so that
// it is not readable at a glance.
QString shiftBytes(const QString& text, int delta)
{
    QByteArray bytes = FromUnicode(text, AnsiCodePage);
    for (char& c : bytes)
        c = char(uint8_t(uint8_t(c) + delta));
    return ToUnicode(bytes, AnsiCodePage);
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

void SetPasswordPrompt(PasswordPrompt prompt)
{
    passwordPrompt() = std::move(prompt);
}

bool TfrxReport::LoadFromFile(const QString& fileName, bool exceptionIfNotFound)
{
    Clear();
    FileName.clear();
    const QFileInfo info(fileName);
    const bool exists = info.isFile();
    if (!exists && !exceptionIfNotFound)
        return false;
    // A device or a pipe would be read for ever, or wait for a writer.
    if (info.exists() && !exists)
        throw Exception(QStringLiteral("Cannot open file \"%1\". It is not a regular file").arg(nativePath(fileName)));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(nativePath(fileName), file.errorString()));
    FileName = fileName;
    LoadFromStream(file);
    return exists;
}

void TfrxReport::LoadFromStream(QIODevice& stream)
{
    Errors.Clear();
    reportOptions_.Password.clear();

    // The program's own settings outlive the file's.
    TfrxEngineOptions engine;
    engine.Assign(engineOptions_);
    TfrxPreviewOptions preview;
    preview.Assign(previewOptions_);
    const QString iniFile = IniFile;
    const bool oldStyleProgress = OldStyleProgress;
    const bool showProgress = ShowProgress;
    const bool storeInDFM = StoreInDFM;
    const QString acceptedPassword = reportOptions_.AcceptedPassword;
    const bool wasLoading = IsLoading();
    SetLoading(true);

    {
        struct LoadingFlag {
            TfrxReport* report;
            bool previous;
            ~LoadingFlag() { report->SetLoading(previous); }
        } flag{this, wasLoading};
        try {
            TfrxComponent::LoadFromStream(stream);
        } catch (const TfrxInvalidXMLException& e) {
            Errors.Add(e.Described());
        } catch (const Exception& e) {
            // Reading ends at the fault; what was read before it stays.
            Errors.Add(e.message());
        }
    }

    // A picture whose data cannot be read is left empty; the operator is told
    // which one, rather than finding a blank on the page.
    for (TfrxComponent* c : AllObjects())
        if (auto* view = ClassCast<TfrxPictureView>(c); view && !view->Picture().LastError().isEmpty())
            Errors.Add(QStringLiteral("%1: %2").arg(view->Name(), view->Picture().LastError()));

    // Every report has a data page, first among its pages; dialog components
    // of older files move onto it in a row.
    const ClassInfo* dataPageClass = classRegistry().Find(QStringLiteral("TfrxDataPage"));
    if (dataPageClass && dataPageClass->factory()) {
        const QList<TfrxComponent*> all = AllObjects();
        bool hasDataPage = false;
        for (const TfrxComponent* c : all)
            hasDataPage = hasDataPage || c->classInfo().inheritsFrom(*dataPageClass);
        if (!hasDataPage) {
            auto* page = dynamic_cast<TfrxComponent*>(dataPageClass->factory()(this));
            if (page) {
                if (FindObject(QStringLiteral("Data")))
                    page->CreateUniqueName();
                else
                    page->SetName(QStringLiteral("Data"));
                MoveChild(page, 0);
                int placed = 0;
                for (TfrxComponent* c : all) {
                    if (!c->InheritsFrom(QStringLiteral("TfrxDialogComponent")))
                        continue;
                    c->SetParent(page);
                    c->SetTop(20);
                    c->SetLeft(60 + 64 * placed++);
                }
            }
        }
    }

    // The file's engine and preview options count only where they belong to the report.
    const bool convertNulls = engineOptions_.ConvertNulls;
    const bool ignoreDevByZero = engineOptions_.IgnoreDevByZero;
    const bool doublePass = engineOptions_.DoublePass;
    engineOptions_.Assign(engine);
    engineOptions_.ConvertNulls = convertNulls;
    engineOptions_.IgnoreDevByZero = ignoreDevByZero;
    engineOptions_.DoublePass = doublePass;
    const bool outlineVisible = previewOptions_.OutlineVisible;
    const int outlineWidth = previewOptions_.OutlineWidth;
    const bool outlineExpand = previewOptions_.OutlineExpand;
    const int pagesInCache = previewOptions_.PagesInCache;
    const bool thumbnailVisible = previewOptions_.ThumbnailVisible;
    previewOptions_.Assign(preview);
    previewOptions_.OutlineVisible = outlineVisible;
    previewOptions_.OutlineWidth = outlineWidth;
    previewOptions_.OutlineExpand = outlineExpand;
    previewOptions_.PagesInCache = pagesInCache;
    previewOptions_.ThumbnailVisible = thumbnailVisible;
    IniFile = iniFile;
    OldStyleProgress = oldStyleProgress;
    ShowProgress = showProgress;
    StoreInDFM = storeInDFM;

    reportOptions_.Password = shiftBytes(reportOptions_.Password, 10);
    // Clearing for the load forgot the password typed earlier in this run.
    reportOptions_.AcceptedPassword = acceptedPassword;

    const QString clErrors = Resources().Get(QStringLiteral("clErrors"));
    const QString& password = reportOptions_.Password;
    if (!password.isEmpty() && password != reportOptions_.AcceptedPassword) {
        const std::optional<QString> typed = passwordPrompt() ? passwordPrompt()() : std::nullopt;
        if (!typed || *typed != password) {
            Errors.Add(Resources().Get(QStringLiteral("Invalid password")));
            // Nothing of a protected file stays without its password.
            Clear();
            ShowErrorMessage(clErrors + QStringLiteral("\r\n") + Errors.Items().join(QStringLiteral("\r\n")));
            return;
        }
        reportOptions_.AcceptedPassword = *typed;
    }
    if (!Errors.IsEmpty())
        ShowErrorMessage(clErrors + QStringLiteral("\r\n") + Errors.Items().join(QStringLiteral("\r\n")));
}

void TfrxReport::SaveToStream(QIODevice& stream, bool saveChildren, bool ignoreInheritance, bool saveDefaultValues)
{
    const QString password = reportOptions_.Password;
    reportOptions_.AcceptedPassword = password;
    reportOptions_.Password = shiftBytes(password, -10);
    struct Restore {
        TfrxReportOptions& options;
        QString password;
        ~Restore() { options.Password = password; }
    } restore{reportOptions_, password};

    TfrxXMLSerializer serializer(&stream);
    serializer.Owner = this;
    serializer.SerializeDefaultValues = saveDefaultValues;
    serializer.OnGetAncestor = [this](const TfrxComponent& c) -> const Persistent* {
        if (!parentReportObject_)
            return nullptr;
        if (&c == this)
            return parentReportObject_.get();
        return parentReportObject_->FindObject(c.Name());
    };
    serializer.WriteRootComponent(this, saveChildren, ignoreInheritance);
}

void TfrxReport::SaveToFile(const QString& fileName)
{
    // A base report named by an absolute path is kept relative to the file,
    // so the pair can move together.
    const bool drive = ParentReport.size() >= 2 && ParentReport.at(1) == QLatin1Char(':');
    if (drive || QDir::isAbsolutePath(ParentReport))
        ParentReport = QFileInfo(fileName).absoluteDir().relativeFilePath(ParentReport);

    OutputFile file(fileName);
    if (!file.Open())
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(nativePath(fileName), file.ErrorString()));
    try {
        SaveToStream(file.Device(), true, false, false);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(nativePath(fileName), e.message()));
    }
    if (!file.Commit())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(nativePath(fileName), file.ErrorString()));
}

void TfrxReport::SetParentReport(const QString& value)
{
    ParentReport = value;
    parentReportObject_.reset();
    if (value.isEmpty()) {
        for (TfrxComponent* c : AllObjects())
            c->SetAncestor(false);
        return;
    }
    if (inheritanceDepth_ >= kMaxInheritanceDepth)
        throw Exception(QStringLiteral("The base report \"%1\" refers back to itself or its chain is deeper than %2")
                            .arg(value)
                            .arg(kMaxInheritanceDepth));

    const QString savedFileName = FileName;
    TfrxXMLSerializer* const reader = XMLSerializer;
    // Loading the base clears this report: references collected so far
    // belong to objects that are about to go.
    if (reader)
        reader->ClearFixups();
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(inheritanceDepth_);

    if (OnLoadTemplate) {
        OnLoadTemplate(this, value);
    } else {
        QString name = value;
        const bool absolute = QDir::isAbsolutePath(name) || (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
            || name.startsWith(QStringLiteral("\\\\"));
        if (!absolute) {
            const QString besideReport = QFileInfo(FileName).absoluteDir().filePath(name);
            name = !FileName.isEmpty() && QFileInfo::exists(besideReport)
                ? besideReport
                : QDir(GetApplicationFolder()).filePath(value);
        }
        // A missing base is an error (without it the inherited parts would
        // vanish unnoticed), found before anything of this report is cleared.
        if (!QFileInfo(name).isFile())
            throw Exception(QStringLiteral("Cannot open file \"%1\". No such file").arg(nativePath(name)));
        LoadFromFile(name, true);
    }

    FileName = savedFileName;
    XMLSerializer = reader;
    // The copy is the base as it stands, not a report that loads its own base again.
    ParentReport.clear();
    auto base = std::make_unique<TfrxReport>();
    base->AssignAll(*this, true);
    parentReportObject_ = std::move(base);
    for (TfrxComponent* c : AllObjects())
        c->SetAncestor(true);
    ParentReport = value;
}
