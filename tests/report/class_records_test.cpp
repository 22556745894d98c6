// Casts of report objects go by their class records, which must then follow
// the C++ class tree: every registered class's record derives from the
// record of each base class the object has, and from no other.
#include "report/bands.h"
#include "report/check_box_view.h"
#include "report/data_band.h"
#include "report/line_view.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"
#include "report/shape_view.h"
#include "report/subreport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(ClassRecords, FollowTheClassTreeOfEveryRegisteredClass)
{
    // Registration fills classRegistry before the loop reads it. Without it, too few classes are
    // built and the final count check fails.
    RegisterReportClasses();
    struct Base {
        const char* name;
        const ClassInfo& record;
        std::function<bool(Persistent*)> is;
    };
    // Each Base holds a name for failure messages, a class record, and a dynamic_cast test. The
    // pointer that test returns turns into true exactly when the object is that C++ type.
    auto base = [](const char* name, const ClassInfo& record, std::function<bool(Persistent*)> is) {
        return Base{name, record, std::move(is)};
    };
    const Base bases[] = {
        base("TfrxComponent", TfrxComponent::staticClassInfo(), [](Persistent* p) { return dynamic_cast<TfrxComponent*>(p); }),
        base("TfrxReportComponent", TfrxReportComponent::staticClassInfo(),
             [](Persistent* p) { return dynamic_cast<TfrxReportComponent*>(p); }),
        base("TfrxView", TfrxView::staticClassInfo(), [](Persistent* p) { return dynamic_cast<TfrxView*>(p); }),
        base("TfrxCustomMemoView", TfrxCustomMemoView::staticClassInfo(),
             [](Persistent* p) { return dynamic_cast<TfrxCustomMemoView*>(p); }),
        base("TfrxCustomLineView", TfrxCustomLineView::staticClassInfo(),
             [](Persistent* p) { return dynamic_cast<TfrxCustomLineView*>(p); }),
        base("TfrxShapeView", TfrxShapeView::staticClassInfo(), [](Persistent* p) { return dynamic_cast<TfrxShapeView*>(p); }),
        base("TfrxCheckBoxView", TfrxCheckBoxView::staticClassInfo(),
             [](Persistent* p) { return dynamic_cast<TfrxCheckBoxView*>(p); }),
        base("TfrxBand", TfrxBand::staticClassInfo(), [](Persistent* p) { return dynamic_cast<TfrxBand*>(p); }),
        base("TfrxDataBand", TfrxDataBand::staticClassInfo(), [](Persistent* p) { return dynamic_cast<TfrxDataBand*>(p); }),
        base("TfrxPageHeader", TfrxPageHeader::staticClassInfo(), [](Persistent* p) { return dynamic_cast<TfrxPageHeader*>(p); }),
        base("TfrxPageFooter", TfrxPageFooter::staticClassInfo(), [](Persistent* p) { return dynamic_cast<TfrxPageFooter*>(p); }),
        base("TfrxReportPage", TfrxReportPage::staticClassInfo(), [](Persistent* p) { return dynamic_cast<TfrxReportPage*>(p); }),
        base("TfrxReport", TfrxReport::staticClassInfo(), [](Persistent* p) { return dynamic_cast<TfrxReport*>(p); }),
    };
    int made = 0;
    // For each registered name whose factory gives an object, inheritsFrom must agree with the
    // dynamic_cast for every listed base. So a record chained to a wrong parent, or left
    // unchained, fails either way. Names with no record or factory, and factories that return
    // null, are skipped and not counted.
    for (const QString& name : classRegistry().Names()) {
        const ClassInfo* info = classRegistry().Find(name);
        if (!info || !info->factory())
            continue;
        const std::unique_ptr<Persistent> object(info->factory()(nullptr));
        if (!object)
            continue;
        ++made;
        for (const Base& b : bases) {
            EXPECT_EQ(object->classInfo().inheritsFrom(b.record), b.is(object.get()))
                << name.toStdString() << " as " << b.name;
        }
    }
    // Requiring more than 30 built objects keeps an empty registry from passing by checking
    // nothing.
    EXPECT_GT(made, 30) << "the report classes are registered";
}
