// The report's four option groups: engine, print, preview and report options.
// Each is an owned sub-object of the report, written as EngineOptions.X etc.
#pragma once

#include "core/class_info.h"
#include "report/picture.h"

#include <QString>
#include <QStringList>

class TfrxReport;

enum TfrxSilentMode { simMessageBoxes, simSilent, simReThrow };
enum TfrxPrintMode { pmDefault, pmSplit, pmJoin, pmScale };
enum TfrxPrintPages { ppAll, ppOdd, ppEven };
enum TfrxZoomMode { zmDefault, zmWholePage, zmPageWidth, zmManyPages };
enum TfrxPreviewButton {
    pbPrint = 1 << 0, pbLoad = 1 << 1, pbSave = 1 << 2, pbExport = 1 << 3, pbZoom = 1 << 4, pbFind = 1 << 5,
    pbOutline = 1 << 6, pbPageSetup = 1 << 7, pbTools = 1 << 8, pbEdit = 1 << 9, pbNavigator = 1 << 10,
    pbExportQuick = 1 << 11, pbNoClose = 1 << 12, pbNoFullScreen = 1 << 13, pbNoEmail = 1 << 14,
};
using TfrxPreviewButtons = int;

const EnumInfo& silentModeEnum();
const EnumInfo& printModeEnum();
const EnumInfo& printPagesEnum();
const EnumInfo& zoomModeEnum();
const EnumInfo& previewButtonsEnum();

class TfrxEngineOptions : public Persistent {
    VANTOR_PERSISTENT(TfrxEngineOptions)
public:
    bool ConvertNulls = true;
    bool DoublePass = false;
    int MaxMemSize = 10;
    bool PrintIfEmpty = true;
    TfrxSilentMode NewSilentMode = simMessageBoxes;
    QString TempDir;
    bool UseFileCache = false;
    bool IgnoreDevByZero = false;
    bool DestroyForms = true;      // not stored
    bool UseGlobalDataSets = true; // not stored

    bool SilentMode() const { return NewSilentMode == simSilent; }
    void SetSilentMode(bool value) { NewSilentMode = value ? simSilent : simMessageBoxes; }
    // Copies the stored settings (not DestroyForms or UseGlobalDataSets).
    void Assign(const TfrxEngineOptions& source);
    // What clearing the report resets.
    void Clear();
};

class TfrxPrintOptions : public Persistent {
    VANTOR_PERSISTENT(TfrxPrintOptions)
public:
    TfrxPrintOptions();
    int Copies = 1;
    bool Collate = true;
    QString PageNumbers;
    QString Printer;
    TfrxPrintMode PrintMode = pmDefault;
    int PrintOnSheet = 0;
    TfrxPrintPages PrintPages = ppAll;
    bool Reverse = false;
    bool ShowDialog = true;
    bool SwapPageSize = false; // never stored
    int SplicingOverlap = 3;   // millimetres, not stored
    int Duplex = 0;            // not stored
    int PagesOnSheet = 0;      // not stored

    void Assign(const TfrxPrintOptions& source);
    void Clear();
};

class TfrxPreviewOptions : public Persistent {
    VANTOR_PERSISTENT(TfrxPreviewOptions)
public:
    static constexpr TfrxPreviewButtons DefaultButtons = (pbExportQuick << 1) - 1; // pbPrint … pbExportQuick

    bool AllowEdit = true;
    TfrxPreviewButtons Buttons = DefaultButtons;
    bool DoubleBuffered = true;
    bool Maximized = true;
    bool MDIChild = false;
    bool Modal = true;
    bool OutlineExpand = true;
    bool OutlineVisible = false;
    int OutlineWidth = 120;
    int PagesInCache = 50;
    bool ThumbnailVisible = false;
    bool ShowCaptions = false;
    double Zoom = 1.0;
    TfrxZoomMode ZoomMode = zmDefault;
    bool PictureCacheInFile = false;
    bool RTLPreview = false; // not stored

    void Assign(const TfrxPreviewOptions& source);
    void Clear();
};

class TfrxReportOptions : public Persistent {
    VANTOR_PERSISTENT(TfrxReportOptions)
public:
    explicit TfrxReportOptions(TfrxReport* report = nullptr);
    QString Author;
    bool Compressed = false;
    QString ConnectionName;
    double CreateDate = 0;
    double LastChange = 0;
    QStringList Description;
    QString InitString;
    QString Name;
    QString Password;
    // The report's own picture (a preview of it that designers keep); kept
    // so that a report read and written again still has it.
    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }
    QString VersionBuild, VersionMajor, VersionMinor, VersionRelease;
    // The last password typed correctly for this report (run time only).
    QString AcceptedPassword;

    TfrxReport* Report() const { return report_; }
    void Assign(const TfrxReportOptions& source);
    void Clear();

private:
    TfrxReport* report_;
    TPicture picture_;
};
