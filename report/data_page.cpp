/*
 * Makes the data page 1000 by 1000 report pixels and publishes its position and size as floating
 * properties through the page's setters.
 */
#include "report/data_page.h"

TfrxDataPage::TfrxDataPage(TfrxComponent* owner) : TfrxPage(owner)
{
    SetWidth(1000);
    SetHeight(1000);
}

const ClassInfo& TfrxDataPage::staticClassInfo()
{
    using T = TfrxDataPage;
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxDataPage"), &TfrxPage::staticClassInfo(),
                    [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        // Loaded values pass through the setters, replacing the constructor's 1000 by 1000.
        b.floating("Height", &T::Height, &T::SetHeight);
        b.floating("Left", &T::Left, &T::SetLeft);
        b.floating("Top", &T::Top, &T::SetTop);
        b.floating("Width", &T::Width, &T::SetWidth);
        return i;
    }();
    return info;
}
