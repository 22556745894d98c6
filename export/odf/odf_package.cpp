/*
 * Builds the three small XML parts of an OpenDocument package as byte arrays, each with its own
 * indented OdfXmlWriter. styles.xml holds one default paragraph style, one page layout and the
 * master page that names it. meta.xml holds the generator, creator and creation date. manifest.xml
 * lists the root media type, the three XML parts and the given pictures. Every Start is matched by
 * an End, and the End calls are chained where two elements close together.
 */
#include "export/odf/odf_package.h"

#include "export/odf/odf_text.h"
#include "export/odf/odf_xml.h"

namespace {

// The page size is taken at 37.8 report pixels to the centimetre.
constexpr double kPagePixelsPerCm = 37.8;

QString marginCm(double millimetres)
{
    return QString::number(millimetres / 10, 'f', 3) + QStringLiteral("cm");
}

}  // namespace

QByteArray OdfStylesXml(const OdfPageLayout& page, const QString& language)
{
    // One code serves as both: "en" gives "en" as language and "EN" as country, written into the
    // western, Asian and complex slots alike.
    const QString lang = language.toLower();
    const QString country = language.toUpper();
    OdfXmlWriter xml(true);
    xml.Start("office:document-styles");
    OdfNamespaces(xml);
    xml.Start("office:styles");
    xml.Start("style:default-style").Attr("style:family", "paragraph");
    xml.Empty("style:paragraph-properties", {{"style:text-autospace", QStringLiteral("ideograph-alpha")},
                                             {"style:punctuation-wrap", QStringLiteral("hanging")},
                                             {"style:line-break", QStringLiteral("strict")},
                                             {"style:writing-mode", QStringLiteral("page")}});
    xml.Empty("style:text-properties", {{"fo:color", QStringLiteral("#000000")},
                                        {"style:font-name", QStringLiteral("Times New Roman")},
                                        {"fo:font-size", QStringLiteral("12pt")},
                                        {"fo:language", lang},
                                        {"fo:country", country},
                                        {"style:font-name-asian", QStringLiteral("Arial Unicode MS")},
                                        {"style:font-size-asian", QStringLiteral("12pt")},
                                        {"style:language-asian", lang},
                                        {"style:country-asian", country},
                                        {"style:font-name-complex", QStringLiteral("Tahoma1")},
                                        {"style:font-size-complex", QStringLiteral("12pt")},
                                        {"style:language-complex", lang},
                                        {"style:country-complex", country}});
    // Closes style:default-style, then office:styles.
    xml.End().End();
    xml.Start("office:automatic-styles");
    // The layout name pm1 is what style:page-layout-name on the master page points to; renaming
    // one means renaming the other.
    xml.Start("style:page-layout").Attr("style:name", "pm1");
    // Width and height are report pixels at 37.8 to the centimetre with one place: 794 pixels
    // gives 21.005, written "21.0cm".
    xml.Empty("style:page-layout-properties",
              {{"fo:page-width", OdfCentimetres(page.Width, kPagePixelsPerCm, 1)},
               {"fo:page-height", OdfCentimetres(page.Height, kPagePixelsPerCm, 1)},
               {"fo:margin-top", marginCm(page.TopMargin)},
               {"fo:margin-bottom", marginCm(page.BottomMargin)},
               {"fo:margin-left", marginCm(page.LeftMargin)},
               {"fo:margin-right", marginCm(page.RightMargin)}});
    xml.End().End();
    xml.Start("office:master-styles");
    xml.Empty("style:master-page", {{"style:name", QStringLiteral("PageDef")},
                                    {"style:page-layout-name", QStringLiteral("pm1")}});
    xml.End();
    xml.End();
    // Moves the finished buffer out of the writer, which goes out of scope here.
    return std::move(xml.Bytes());
}

QByteArray OdfMetaXml(const QString& creator, const QDateTime& created)
{
    OdfXmlWriter xml(true);
    xml.Start("office:document-meta")
        .Attr("xmlns:office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0")
        .Attr("xmlns:xlink", "http://www.w3.org/1999/xlink")
        .Attr("xmlns:dc", "http://purl.org/dc/elements/1.1/")
        .Attr("xmlns:meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0");
    xml.Start("office:meta");
    xml.Start("meta:generator").Raw(OdfEscaped(u"vantor-protocol")).End();
    xml.Start("meta:initial-creator").Raw(OdfEscaped(creator)).End();
    // The date is written without a time zone; its digits and separators need no escaping, so it
    // goes in raw.
    xml.Start("meta:creation-date").Raw(created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8()).End();
    xml.End().End();
    return std::move(xml.Bytes());
}

QByteArray OdfManifestXml(const QString& kind, const std::vector<OdfPictureFile>& pictures)
{
    OdfXmlWriter xml(true);
    xml.Start("manifest:manifest").Attr("xmlns:manifest", "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
    auto entry = [&](const QString& mediaType, const QString& path) {
        xml.Empty("manifest:file-entry", {{"manifest:media-type", mediaType}, {"manifest:full-path", path}});
    };
    // The root entry "/" carries the package's media type, e.g.
    // "application/vnd.oasis.opendocument.spreadsheet"; then come content, styles and meta, then
    // each picture in the order given with its own media type and path.
    entry(QStringLiteral("application/vnd.oasis.opendocument.") + kind, QStringLiteral("/"));
    entry(QStringLiteral("text/xml"), QStringLiteral("content.xml"));
    entry(QStringLiteral("text/xml"), QStringLiteral("styles.xml"));
    entry(QStringLiteral("text/xml"), QStringLiteral("meta.xml"));
    for (const OdfPictureFile& picture : pictures)
        entry(picture.MediaType, picture.Path);
    xml.End();
    return std::move(xml.Bytes());
}
