/*
 * Defines the enum name tables and the property lists for the report's engine, print, preview and
 * report option groups. Each group has an Assign that copies another instance field by field, a
 * Clear that resets a chosen subset of fields, and a staticClassInfo that builds its property list
 * once, on the first call, through a PropertyBuilder. Properties marked with the never predicate
 * can still be read and set through the list but are not written. Fields that Assign copies but
 * that have no property entry are never serialized. The enum tables are shared by these property
 * lists and follow the declaration order of the enums in the header.
 */
#include "report/report_options.h"

#include "core/date_time.h"
#include "resources/resources.h"

namespace {

// Storage predicate that returns false for every object; attaching it to a property keeps the
// property readable and settable but out of written files.
bool never(const Persistent&) { return false; }

// Keeps the names in the order given, so each caller's list has to follow the declaration order of
// its enum.
EnumInfo makeEnum(const char* name, std::initializer_list<const char*> members)
{
    EnumInfo info{QString::fromLatin1(name), {}};
    for (const char* m : members)
        info.members << QString::fromLatin1(m);
    return info;
}

} // namespace

const EnumInfo& silentModeEnum()
{
    // A function-local static, built on the first call and then shared by reference; the three
    // names follow TfrxSilentMode's declaration order.
    static const EnumInfo e = makeEnum("TfrxSilentMode", {"simMessageBoxes", "simSilent", "simReThrow"});
    return e;
}

const EnumInfo& printModeEnum()
{
    static const EnumInfo e = makeEnum("TfrxPrintMode", {"pmDefault", "pmSplit", "pmJoin", "pmScale"});
    return e;
}

const EnumInfo& printPagesEnum()
{
    static const EnumInfo e = makeEnum("TfrxPrintPages", {"ppAll", "ppOdd", "ppEven"});
    return e;
}

const EnumInfo& zoomModeEnum()
{
    static const EnumInfo e = makeEnum("TfrxZoomMode", {"zmDefault", "zmWholePage", "zmPageWidth", "zmManyPages"});
    return e;
}

const EnumInfo& previewButtonsEnum()
{
    // Listed in bit order, matching the header's flags from 1 << 0 (pbPrint) up to 1 << 14
    // (pbNoEmail); keep the two lists in step.
    static const EnumInfo e = makeEnum("TfrxPreviewButtons",
        {"pbPrint", "pbLoad", "pbSave", "pbExport", "pbZoom", "pbFind", "pbOutline", "pbPageSetup", "pbTools",
         "pbEdit", "pbNavigator", "pbExportQuick", "pbNoClose", "pbNoFullScreen", "pbNoEmail"});
    return e;
}

// --- engine options

void TfrxEngineOptions::Assign(const TfrxEngineOptions& s)
{
    // SilentMode needs no copy of its own because it is derived from NewSilentMode.
    ConvertNulls = s.ConvertNulls;
    DoublePass = s.DoublePass;
    MaxMemSize = s.MaxMemSize;
    PrintIfEmpty = s.PrintIfEmpty;
    NewSilentMode = s.NewSilentMode;
    TempDir = s.TempDir;
    UseFileCache = s.UseFileCache;
    IgnoreDevByZero = s.IgnoreDevByZero;
}

void TfrxEngineOptions::Clear()
{
    // Only these three are reset; MaxMemSize, PrintIfEmpty, NewSilentMode, TempDir, UseFileCache
    // and the two unstored flags keep whatever they held.
    ConvertNulls = true;
    IgnoreDevByZero = false;
    DoublePass = false;
}

const ClassInfo& TfrxEngineOptions::staticClassInfo()
{
    using T = TfrxEngineOptions;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxEngineOptions"), nullptr);
        PropertyBuilder<T> b(i);
        // Each entry gives the name, getter, setter and declared default; these defaults repeat
        // the member initialisers in the header, so change both together.
        b.boolean("ConvertNulls", &T::ConvertNulls, &T::ConvertNulls, true);
        b.boolean("DoublePass", &T::DoublePass, &T::DoublePass, false);
        b.integer("MaxMemSize", &T::MaxMemSize, &T::MaxMemSize, 10);
        b.boolean("PrintIfEmpty", &T::PrintIfEmpty, &T::PrintIfEmpty, true);
        // SilentMode is another view of NewSilentMode; only the latter is stored.
        b.boolean("SilentMode", &T::SilentMode, &T::SetSilentMode, false).stored = never;
        // Through the SilentMode accessors, true maps to simSilent and false to simMessageBoxes,
        // so simReThrow reads back as SilentMode false.
        b.enumeration("NewSilentMode", silentModeEnum(), &T::NewSilentMode, &T::NewSilentMode, simMessageBoxes);
        b.text("TempDir", &T::TempDir, &T::TempDir);
        b.boolean("UseFileCache", &T::UseFileCache, &T::UseFileCache, false);
        b.boolean("IgnoreDevByZero", &T::IgnoreDevByZero, &T::IgnoreDevByZero, false);
        // DestroyForms and UseGlobalDataSets stay settable through the list but never reach a
        // file.
        b.boolean("DestroyForms", &T::DestroyForms, &T::DestroyForms, true).stored = never;
        b.boolean("UseGlobalDataSets", &T::UseGlobalDataSets, &T::UseGlobalDataSets, true).stored = never;
        return i;
    }();
    return info;
}

// --- print options

TfrxPrintOptions::TfrxPrintOptions()
{
    // The constructor goes through Clear so that Printer gets its name from the resource table,
    // which no member initialiser in the header supplies.
    Clear();
}

void TfrxPrintOptions::Assign(const TfrxPrintOptions& s)
{
    // Also copies SplicingOverlap, Duplex and PagesOnSheet, which have no property entry and so
    // move between objects only through Assign.
    Copies = s.Copies;
    Collate = s.Collate;
    PageNumbers = s.PageNumbers;
    Printer = s.Printer;
    PrintMode = s.PrintMode;
    PrintOnSheet = s.PrintOnSheet;
    PrintPages = s.PrintPages;
    Reverse = s.Reverse;
    ShowDialog = s.ShowDialog;
    SwapPageSize = s.SwapPageSize;
    SplicingOverlap = s.SplicingOverlap;
    Duplex = s.Duplex;
    PagesOnSheet = s.PagesOnSheet;
}

void TfrxPrintOptions::Clear()
{
    Copies = 1;
    Collate = true;
    PageNumbers.clear();
    // The default printer name is looked up under the prDefault resource key rather than written
    // as a literal.
    Printer = Resources().Get(QStringLiteral("prDefault"));
    PrintMode = pmDefault;
    PrintOnSheet = 0;
    PrintPages = ppAll;
    Reverse = false;
    ShowDialog = true;
    SwapPageSize = false;
    SplicingOverlap = 3;
    Duplex = 0;
    PagesOnSheet = 0;
}

const ClassInfo& TfrxPrintOptions::staticClassInfo()
{
    using T = TfrxPrintOptions;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxPrintOptions"), nullptr);
        PropertyBuilder<T> b(i);
        b.integer("Copies", &T::Copies, &T::Copies, 1);
        b.boolean("Collate", &T::Collate, &T::Collate, true);
        b.text("PageNumbers", &T::PageNumbers, &T::PageNumbers);
        b.text("Printer", &T::Printer, &T::Printer);
        b.enumeration("PrintMode", printModeEnum(), &T::PrintMode, &T::PrintMode, pmDefault);
        b.integer("PrintOnSheet", &T::PrintOnSheet, &T::PrintOnSheet, 0);
        b.enumeration("PrintPages", printPagesEnum(), &T::PrintPages, &T::PrintPages, ppAll);
        b.boolean("Reverse", &T::Reverse, &T::Reverse, false);
        b.boolean("ShowDialog", &T::ShowDialog, &T::ShowDialog, true);
        // SwapPageSize is listed so it can be read and set, but it is never written.
        b.boolean("SwapPageSize", &T::SwapPageSize, &T::SwapPageSize, false).stored = never;
        return i;
    }();
    return info;
}

// --- preview options

void TfrxPreviewOptions::Assign(const TfrxPreviewOptions& s)
{
    // Copies every field, including RTLPreview, which has no property entry.
    AllowEdit = s.AllowEdit;
    Buttons = s.Buttons;
    DoubleBuffered = s.DoubleBuffered;
    Maximized = s.Maximized;
    MDIChild = s.MDIChild;
    Modal = s.Modal;
    OutlineExpand = s.OutlineExpand;
    OutlineVisible = s.OutlineVisible;
    OutlineWidth = s.OutlineWidth;
    PagesInCache = s.PagesInCache;
    ThumbnailVisible = s.ThumbnailVisible;
    ShowCaptions = s.ShowCaptions;
    Zoom = s.Zoom;
    ZoomMode = s.ZoomMode;
    PictureCacheInFile = s.PictureCacheInFile;
    RTLPreview = s.RTLPreview;
}

void TfrxPreviewOptions::Clear()
{
    // Resets only the outline, cache and thumbnail settings; Buttons, Zoom and the window flags
    // keep their values.
    OutlineExpand = true;
    OutlineVisible = false;
    OutlineWidth = 120;
    PagesInCache = 50;
    ThumbnailVisible = false;
}

const ClassInfo& TfrxPreviewOptions::staticClassInfo()
{
    using T = TfrxPreviewOptions;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxPreviewOptions"), nullptr);
        PropertyBuilder<T> b(i);
        b.boolean("AllowEdit", &T::AllowEdit, &T::AllowEdit, true);
        // DefaultButtons is (pbExportQuick << 1) - 1 = (2048 << 1) - 1 = 4095, which sets bits 0
        // to 11, so pbNoClose, pbNoFullScreen and pbNoEmail are off by default.
        b.set("Buttons", previewButtonsEnum(), &T::Buttons, &T::Buttons, DefaultButtons);
        b.boolean("DoubleBuffered", &T::DoubleBuffered, &T::DoubleBuffered, true);
        b.boolean("Maximized", &T::Maximized, &T::Maximized, true);
        b.boolean("MDIChild", &T::MDIChild, &T::MDIChild, false);
        b.boolean("Modal", &T::Modal, &T::Modal, true);
        b.boolean("OutlineExpand", &T::OutlineExpand, &T::OutlineExpand, true);
        b.boolean("OutlineVisible", &T::OutlineVisible, &T::OutlineVisible, false);
        b.integer("OutlineWidth", &T::OutlineWidth, &T::OutlineWidth, 120);
        b.integer("PagesInCache", &T::PagesInCache, &T::PagesInCache, 50);
        b.boolean("ThumbnailVisible", &T::ThumbnailVisible, &T::ThumbnailVisible, false);
        b.boolean("ShowCaptions", &T::ShowCaptions, &T::ShowCaptions, false);
        b.floating("Zoom", &T::Zoom, &T::Zoom);
        b.enumeration("ZoomMode", zoomModeEnum(), &T::ZoomMode, &T::ZoomMode, zmDefault);
        b.boolean("PictureCacheInFile", &T::PictureCacheInFile, &T::PictureCacheInFile, false);
        return i;
    }();
    return info;
}

// --- report options

TfrxReportOptions::TfrxReportOptions(TfrxReport* report) : report_(report)
{
    // Clear gives a new options object empty texts and stamps both dates with the current time.
    Clear();
}

void TfrxReportOptions::Assign(const TfrxReportOptions& s)
{
    // AcceptedPassword and the owning report pointer are not copied and stay those of the target.
    Author = s.Author;
    Compressed = s.Compressed;
    ConnectionName = s.ConnectionName;
    CreateDate = s.CreateDate;
    LastChange = s.LastChange;
    Description = s.Description;
    InitString = s.InitString;
    Name = s.Name;
    Password = s.Password;
    // The picture is copied through TPicture::Assign rather than by assignment.
    picture_.Assign(s.picture_);
    VersionBuild = s.VersionBuild;
    VersionMajor = s.VersionMajor;
    VersionMinor = s.VersionMinor;
    VersionRelease = s.VersionRelease;
}

void TfrxReportOptions::Clear()
{
    Author.clear();
    Compressed = false;
    ConnectionName.clear();
    InitString.clear();
    Name.clear();
    Password.clear();
    AcceptedPassword.clear();
    Description.clear();
    picture_.Clear();
    VersionBuild.clear();
    VersionMajor.clear();
    VersionMinor.clear();
    VersionRelease.clear();
    // LastChange is set from CreateDate rather than from a second call to Now(), so a freshly
    // cleared report has two equal dates.
    CreateDate = Now();
    LastChange = CreateDate;
}

const ClassInfo& TfrxReportOptions::staticClassInfo()
{
    using T = TfrxReportOptions;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxReportOptions"), nullptr);
        PropertyBuilder<T> b(i);
        b.text("Author", &T::Author, &T::Author);
        b.boolean("Compressed", &T::Compressed, &T::Compressed, false);
        b.text("ConnectionName", &T::ConnectionName, &T::ConnectionName);
        b.floating("CreateDate", &T::CreateDate, &T::CreateDate);
        b.lines("Description", &T::Description, &T::Description);
        b.text("InitString", &T::InitString, &T::InitString);
        b.floating("LastChange", &T::LastChange, &T::LastChange);
        b.text("Name", &T::Name, &T::Name);
        // AcceptedPassword has no entry here, so it exists only at run time.
        b.text("Password", &T::Password, &T::Password);
        // Picture is read and written through the Picture() accessor, which returns a reference to
        // picture_.
        b.object("Picture", TPicture::staticClassInfo(), [](const T& o) { return &o.Picture(); });
        b.text("VersionBuild", &T::VersionBuild, &T::VersionBuild);
        b.text("VersionMajor", &T::VersionMajor, &T::VersionMajor);
        b.text("VersionMinor", &T::VersionMinor, &T::VersionMinor);
        b.text("VersionRelease", &T::VersionRelease, &T::VersionRelease);
        return i;
    }();
    return info;
}
