// The small parts of an OpenDocument package around content.xml: the page
// layout and default style (styles.xml), the meta data (meta.xml) and the
// list of parts (META-INF/manifest.xml).
#pragma once

#include "export/odf/odf_content.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

struct OdfPageLayout {
    // Report pixels.
    double Width = 0;
    double Height = 0;
    // Millimetres.
    double LeftMargin = 0;
    double RightMargin = 0;
    double TopMargin = 0;
    double BottomMargin = 0;
};

// `language` is a language code ("en"), written lower case as the language
// and upper case as the country.
QByteArray OdfStylesXml(const OdfPageLayout& page, const QString& language);
QByteArray OdfMetaXml(const QString& creator, const QDateTime& created);
// `kind` is "spreadsheet" or "text".
QByteArray OdfManifestXml(const QString& kind, const std::vector<OdfPictureFile>& pictures);
