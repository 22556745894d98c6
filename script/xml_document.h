// A document of the script engine's own XML model: one root item, read from
// and written to text. Grammars and intermediate programs are held in it.
#pragma once

#include "script/xml_item.h"

#include <QString>

class TfsXMLDocument {
public:
    TfsXMLDocument();

    TfsXMLItem& Root() { return *root_; }
    const TfsXMLItem& Root() const { return *root_; }
    // Takes over a tree built elsewhere as the whole document.
    void SetRoot(std::unique_ptr<TfsXMLItem> root);
    void Clear();

    // Fills the root from the text; raises Exception "Invalid file format"
    // (with the offset) on anything it does not understand.
    void LoadFromText(const QString& text);
    // The "<?xml ...?>" line and the tree; with auto-indent one tag per line.
    QString SaveToText(bool autoIndent = true) const;
    // The tree of one item without the header line.
    static QString WriteItem(const TfsXMLItem& item, bool autoIndent = true);

private:
    std::unique_ptr<TfsXMLItem> root_;
};
