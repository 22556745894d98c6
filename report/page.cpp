/*
 * Builds the page's class info once on top of the component's, adding Font and a Visible flag that
 * defaults to true.
 */
#include "report/page.h"

TfrxPage::TfrxPage(TfrxComponent* owner) : TfrxComponent(owner) {}

const ClassInfo& TfrxPage::staticClassInfo()
{
    using T = TfrxPage;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxPage"), &TfrxComponent::staticClassInfo());
        PropertyBuilder<T> b(i);
        // Font is stored only while ParentFont is false.
        b.object("Font", TFont::staticClassInfo(), [](const T& p) { return &p.Font(); }).stored =
            [](const Persistent& o) { return !static_cast<const T&>(o).ParentFont(); };
        b.boolean("Visible", &T::Visible, &T::SetVisible, true);
        return i;
    }();
    return info;
}
