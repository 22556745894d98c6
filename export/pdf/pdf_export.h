// The PDF export: every object of the prepared pages at its own position,
// text as glyphs of TrueType fonts, lines and shapes as vector paths, other
// views as JPEG pictures; outline, links, document information, viewer
// preferences and optional password protection.
#pragma once

#include "export/pdf/pdf_security.h"
#include "report/custom_export_filter.h"

#include <QString>

#include <memory>

class TfrxPDFExport : public TfrxCustomExportFilter {
    VANTOR_PERSISTENT(TfrxPDFExport)
public:
    explicit TfrxPDFExport(TfrxComponent* owner = nullptr, bool unregistered = false);
    ~TfrxPDFExport() override;

    bool Compressed = true;
    bool EmbeddedFonts = false;
    bool EmbedFontsIfProtected = true;
    bool OpenAfterExport = false;
    bool PrintOptimized = false;
    bool Outline = false;
    bool Background = false;
    bool HTMLTags = true;
    int Quality = 95;
    QString Title;
    QString Author = QStringLiteral("Reduduz Report");
    QString Subject = QStringLiteral("Reduduz Report PDF export");
    QString Keywords;
    QString Creator;
    QString Producer;
    QByteArray UserPassword;
    QByteArray OwnerPassword;
    TfrxPDFProtectionFlags ProtectionFlags = ePrint | eModify | eCopy | eAnnot;
    bool HideToolbar = false;
    bool HideMenubar = false;
    bool HideWindowUI = false;
    bool FitWindow = false;
    bool CenterWindow = false;
    bool PrintScaling = false;

    QString ExportDescription() const override;
    // Before the dialog an empty Title takes the report's name and Outline
    // the report's outline setting.
    int ShowSetupDialog() override;
    bool StartExport() override;
    void StartExportPage(TfrxReportPage* page, int index) override;
    void ExportComponent(TfrxComponent* component) override;
    void EndExportPage(TfrxReportPage* page, int index) override;
    void EndExport() override;
    bool OpenAfterExportRequested() const override { return OpenAfterExport; }
    // Links to anchors wait for the end of the run (the pass sees to it).
    bool ExportsBesideEngine() const override { return true; }

private:
    struct Writer;
    std::unique_ptr<Writer> w_;
};
