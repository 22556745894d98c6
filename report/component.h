// The component tree every report element lives in: TfrxComponent (name,
// geometry, font, children) and TfrxReportComponent (the base of everything
// printable). Components are owned by their report and linked to a parent;
// the parent's Objects list gives the drawing and file order.
#pragma once

#include "core/class_info.h"
#include "core/font.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;
class TfrxDiffReference;
class TfrxReport;

enum TfrxRestriction { rfDontModify = 1, rfDontSize = 2, rfDontMove = 4, rfDontDelete = 8, rfDontEdit = 16 };
using TfrxRestrictions = int;
const EnumInfo& restrictionsEnum();

class TfrxComponent : public Persistent {
    VANTOR_PERSISTENT(TfrxComponent)
public:
    // When Owner is a component, the new one belongs to Owner's report (or to
    // nobody when Owner has none) and becomes Owner's last child; a component
    // without a report is freed by its parent.
    explicit TfrxComponent(TfrxComponent* owner = nullptr);
    ~TfrxComponent() override;
    TfrxComponent(const TfrxComponent&) = delete;
    TfrxComponent& operator=(const TfrxComponent&) = delete;

    // Designer-side construction: sets the designing flag first.
    void CreateForDesign() { designing_ = true; }
    // A report about to run makes every object a run-time one.
    void EndDesigning() { designing_ = false; }

    const QString& Name() const { return name_; }
    void SetName(const QString& name);
    // For readers that keep their own index of the names in use: sets a name
    // the caller knows no other component of the report has, skipping the
    // search through the whole report (which would make reading a file of
    // many objects take quadratic time). The name must still be an identifier.
    void SetNameKnownUnique(const QString& name);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    double Left() const { return left_; }
    double Top() const { return top_; }
    double Width() const { return width_; }
    double Height() const { return height_; }
    virtual void SetLeft(double value);
    virtual void SetTop(double value);
    virtual void SetWidth(double value);
    virtual void SetHeight(double value);
    void SetBounds(double left, double top, double width, double height);
    double AbsLeft() const;
    double AbsTop() const;

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    // Copies the font and stops taking the parent's.
    virtual void SetFont(const TFont& font);
    bool ParentFont() const { return parentFont_; }
    virtual void SetParentFont(bool value);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool value) { visible_ = value; }
    TfrxRestrictions Restrictions() const { return restrictions_; }
    void SetRestrictions(TfrxRestrictions value) { restrictions_ = value; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }

    // Tree.
    TfrxComponent* Owner() const { return owner_; }
    TfrxComponent* Parent() const { return parent_; }
    virtual void SetParent(TfrxComponent* parent);
    const QList<TfrxComponent*>& Objects() const { return objects_; }
    // Room for `count` children in all, for a caller about to add many.
    void ReserveObjects(qsizetype count) { objects_.reserve(count); }
    virtual const QList<TfrxComponent*>& GetContainedObjects() const { return objects_; }
    // Moves a child to another place in Objects (the drawing and file order).
    void MoveChild(TfrxComponent* child, int index);
    // Every descendant, depth first in Objects order, each before its own children.
    QList<TfrxComponent*> AllObjects() const;
    TfrxComponent* FindObject(const QString& name) const;
    TfrxReport* Report() const;
    // The nearest page at or above this component.
    TfrxComponent* Page() const;
    // Components this one owns (for a report: every component of the report).
    QList<TfrxComponent*> OwnedComponents() const;
    QString PersistentName() const override { return name_; }
    QList<Persistent*> OwnedPersistents() const override;

    // The class name without its first "Tfrx" and first "View": the stem of new names.
    virtual QString BaseName() const;
    void CreateUniqueName();

    // Frees every child, except children inherited from a base report, which
    // are cleared themselves and kept.
    virtual void Clear();
    // Deletes this component (it leaves its parent and its owner).
    void Free() { delete this; }

    // Replaces this component's content (and children) with a stored one;
    // failed attributes and unknown classes land in the report's Errors, a
    // damaged document raises its parse error.
    virtual void LoadFromStream(QIODevice& stream);
    // Writes this component (and its children) as a report-file document.
    // IgnoreInheritance writes inherited objects under their class names.
    virtual void SaveToStream(QIODevice& stream, bool saveChildren = true, bool ignoreInheritance = false,
                              bool saveDefaultValues = false);
    // Copies the source's values (every property, defaults included) through
    // the file form; Assign drops this component's children, AssignAll also
    // copies the source's.
    void Assign(const TfrxComponent& source);
    void AssignAll(const TfrxComponent& source, bool ignoreInheritance = false);

    // The attribute text prepared pages store for this object: what differs
    // from the reference it was copied from (Diff), or everything (AllDiff).
    // Views, text objects, shapes and group headers are covered through their
    // published properties; a class that needs more (a picture entering the
    // picture store) extends Diff.
    // `frozen`, when given, keeps the reference's values from one call to
    // the next: the reference must not change meanwhile.
    virtual QByteArray Diff(const TfrxComponent* reference, TfrxDiffReference* frozen = nullptr);
    QByteArray AllDiff(const TfrxComponent* reference);

    virtual void FontChanged();
    virtual QString GetDescription() const { return ClassName(); }
    virtual void AlignChildren() {}
    virtual void OnNotify(TfrxComponent* /*sender*/) {}
    virtual void BeforeStartReport() {}

    bool IsDesigning() const { return designing_; }
    bool IsLoading() const;
    void SetLoading(bool value) { loading_ = value; }
    bool IsAncestor() const { return ancestor_; }
    void SetAncestor(bool value) { ancestor_ = value; }
    bool InPreparedPages() const { return inPreparedPages_; }
    bool FullDiff() const { return fullDiff_; }

protected:
    void SetInPreparedPages(bool value) { inPreparedPages_ = value; }
    void SetFullDiff(bool value) { fullDiff_ = value; }
    // Set by the report's constructor: Report() asks every ancestor of every
    // object that evaluates an expression, and a flag is cheaper to read
    // than the class record. Between the report's constructor body and the
    // start of the base destructor it agrees with the class record.
    void SetIsReport(bool value) { isReport_ = value; }

private:
    void adopt(TfrxComponent* component);
    void forget(TfrxComponent* component);
    void destroyOwnedComponents();
    void checkNewName(const QString& name) const;

    QString name_;
    int tag_ = 0;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TFont font_;
    bool parentFont_ = true;
    bool visible_ = true;
    TfrxRestrictions restrictions_ = 0;
    int groupIndex_ = 0;

    TfrxComponent* owner_ = nullptr;
    TfrxComponent* parent_ = nullptr;
    QList<TfrxComponent*> objects_;                       // children, not owned through this list
    std::vector<std::unique_ptr<TfrxComponent>> owned_;   // what this component owns
    bool designing_ = false;
    bool loading_ = false;
    bool ancestor_ = false;
    bool inPreparedPages_ = true;
    bool fullDiff_ = false;
    bool isReport_ = false;

protected:
    // Set by a container whose children are placed in its own client area
    // (a dialog page): positions of its children are not offset by it.
    bool ownOrigin_ = false;
};

// Base of every printable element: saves its bounds around printing and
// lists the objects it shifts when it grows.
class TfrxReportComponent : public TfrxComponent {
    VANTOR_PERSISTENT(TfrxReportComponent)
public:
    explicit TfrxReportComponent(TfrxComponent* owner = nullptr);

    const QString& Description() const { return description_; }
    void SetDescription(const QString& value) { description_ = value; }

    virtual void BeforePrint();
    virtual void GetData() {}
    virtual void AfterPrint();
    virtual QString GetComponentText() const { return QString(); }
    struct Bounds {
        double left = 0, top = 0, right = 0, bottom = 0;
    };
    virtual Bounds GetRealBounds() const;

    // Objects below this one that move when it grows; kept by the engine.
    QList<TfrxReportComponent*>& ShiftChildren() { return shiftChildren_; }

private:
    QString description_;
    double savedLeft_ = 0, savedTop_ = 0, savedWidth_ = 0, savedHeight_ = 0;
    QList<TfrxReportComponent*> shiftChildren_;
};

// Non-visual components of dialog and data pages (data sets, databases).
class TfrxDialogComponent : public TfrxReportComponent {
    VANTOR_PERSISTENT(TfrxDialogComponent)
public:
    explicit TfrxDialogComponent(TfrxComponent* owner = nullptr);
};
