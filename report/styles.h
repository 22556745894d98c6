// Named styles of a report: a font, a fill colour and a frame that text
// objects take by naming the style.
#pragma once

#include "core/class_info.h"
#include "core/font.h"
#include "report/frame.h"

#include <QStringList>

#include <memory>
#include <vector>

class QIODevice;
class TfrxReport;
class TfrxStyles;

class TfrxStyleItem : public Persistent {
    VANTOR_PERSISTENT(TfrxStyleItem)
public:
    explicit TfrxStyleItem(TfrxStyles* collection = nullptr);

    const QString& Name() const { return name_; }
    // Another item of the collection with the same name (any case) is an error ("clDupName").
    void SetName(const QString& name);
    TColor Color = clNone;
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    TfrxFrame& Frame() { return frame_; }
    const TfrxFrame& Frame() const { return frame_; }

    void Assign(const TfrxStyleItem& source);

private:
    TfrxStyles* collection_;
    QString name_;
    TFont font_;
    TfrxFrame frame_;
};

class TfrxStyles {
public:
    explicit TfrxStyles(TfrxReport* report = nullptr) : report_(report) {}

    QString Name;

    TfrxStyleItem* Add();
    int Count() const { return int(items_.size()); }
    TfrxStyleItem* Items(int index) const { return items_.at(size_t(index)).get(); }
    // The item of that name, compared without regard to case, or none.
    TfrxStyleItem* Find(const QString& name) const;
    QStringList GetList() const;
    void Clear() { items_.clear(); }
    void Assign(const TfrxStyles& source);
    TfrxReport* Report() const { return report_; }

    // Gives every text object of the report its style again; a text object
    // naming a style that is not in the collection loses the name.
    void Apply();
    // Style files: root "style" with the collection's Name, one "item" per
    // style. Loading replaces the collection and applies it; a file whose
    // root is not "style" leaves the collection empty.
    void LoadFromFile(const QString& fileName);
    void LoadFromStream(QIODevice& stream);
    void SaveToFile(const QString& fileName) const;
    void SaveToStream(QIODevice& stream) const;

private:
    TfrxReport* report_;
    std::vector<std::unique_ptr<TfrxStyleItem>> items_;
};
