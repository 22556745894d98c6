/*
 * Installs the setup dialog of each export filter for the windowed run, together with the
 * printer-text and mail windows. The five picture formats share one dialog, registered once per
 * class name. That dialog never touches a filter directly: optionsOf copies a filter's fields into
 * a TfrxIMGExportOptions record before the dialog opens, and applyOptions writes the record back
 * after it closes.
 */
#include "app/export_dialogs.h"

#include "app/mail_windows.h"
#include "app/txt_export_printing.h"
#include "export/image/image_formats.h"
#include "preview/img_export_dialog.h"
#include "preview/odf_export_dialog.h"
#include "preview/pdf_export_dialog.h"
#include "preview/rtf_export_dialog.h"
#include "preview/simple_text_export_dialog.h"
#include "preview/spreadsheet_export_dialogs.h"

namespace {

// The picture dialog lives below the export classes: the options travel
// through its record.
TfrxIMGExportOptions optionsOf(const TfrxCustomExportFilter& filter)
{
    // A filter that passes neither cast below returns this record with its initial values.
    TfrxIMGExportOptions options;
    if (const auto* picture = ClassCast<const TfrxCustomImageExport>(&filter)) {
        options.Resolution = picture->Resolution;
        options.SeparateFiles = picture->SeparateFiles;
        options.CropImages = picture->CropImages;
        options.Monochrome = picture->Monochrome;
    }
    // This is a separate test, not an else of the picture cast, so a filter that passes both casts
    // fills both sets of fields.
    if (const auto* jpeg = ClassCast<const TfrxJPEGExport>(&filter)) {
        options.JPEG = true;
        options.JPEGQuality = jpeg->JPEGQuality;
    }
    options.GIF = ClassCast<const TfrxGIFExport>(&filter) != nullptr;
    return options;
}

// The JPEG and GIF flags are never written back, because they follow from the filter's class; only
// the settings the filter's class actually holds are copied.
void applyOptions(TfrxCustomExportFilter& filter, const TfrxIMGExportOptions& options)
{
    if (auto* picture = ClassCast<TfrxCustomImageExport>(&filter)) {
        picture->Resolution = options.Resolution;
        picture->SeparateFiles = options.SeparateFiles;
        picture->CropImages = options.CropImages;
        picture->Monochrome = options.Monochrome;
    }
    if (auto* jpeg = ClassCast<TfrxJPEGExport>(&filter))
        jpeg->JPEGQuality = options.JPEGQuality;
}

} // namespace

// The image dialog is registered under each picture class's own name, so each picture filter finds
// the same dialog with the same two converters.
void RegisterExportDialogs()
{
    RegisterPdfExportDialog();
    RegisterRtfExportDialog();
    RegisterSimpleTextExportDialog();
    RegisterSpreadsheetExportDialogs();
    RegisterODFExportDialog(QStringLiteral("TfrxODTExport"));
    RegisterODFExportDialog(QStringLiteral("TfrxODSExport"));
    RegisterTxtExportDialogs();
    RegisterMailWindows();
    for (const ClassInfo* info : {&TfrxBMPExport::staticClassInfo(), &TfrxJPEGExport::staticClassInfo(),
                                  &TfrxTIFFExport::staticClassInfo(), &TfrxGIFExport::staticClassInfo(),
                                  &TfrxPNGExport::staticClassInfo()})
        RegisterIMGExportDialog(info->name(), optionsOf, applyOptions);
}
