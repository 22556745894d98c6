/*
 * Implements the data band's row count, its lazily made virtual data set and its current column,
 * and registers class info for the data band and its six level subclasses. The virtual data set
 * ends by count, so its RangeEndCount tracks RowCount whether the count is set before or after the
 * set is made. Each level class names the data band's class info as its parent, so it inherits
 * every property and adds only a factory for its own type.
 */
#include "report/data_band.h"

#include "report/data_set.h"

namespace {

// Class info for a data-level subclass: the data band's info as parent, and a factory that makes T
// with the owner cast to a component.
template <class T>
ClassInfo dataLevelClass(const char* name)
{
    return ClassInfo(QString::fromLatin1(name), &TfrxDataBand::staticClassInfo(),
                     [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
}

} // namespace

TfrxDataBand::TfrxDataBand(TfrxComponent* owner) : TfrxBand(owner) {}

TfrxDataBand::~TfrxDataBand() = default;

TfrxUserDataSet* TfrxDataBand::VirtualDataSet()
{
    // Made on the first call with no owner. RangeEnd reCount makes Next and Eof stop after
    // RangeEndCount records: with RowCount 3 the walk visits records 0, 1 and 2, and Eof turns
    // true on the step to 3. With RowCount 0, Eof is already true after First.
    if (!virtualDataSet_) {
        virtualDataSet_ = std::make_unique<TfrxUserDataSet>(nullptr);
        virtualDataSet_->RangeEnd = reCount;
        virtualDataSet_->RangeEndCount = rowCount_;
    }
    return virtualDataSet_.get();
}

bool TfrxDataBand::IsVirtualDataSet(const TfrxComponent* dataSet) const
{
    // A null argument never matches, even while no virtual data set exists and the held pointer is
    // null too.
    return dataSet && static_cast<const TfrxComponent*>(virtualDataSet_.get()) == dataSet;
}

void TfrxDataBand::SetRowCount(int value)
{
    // Clamped, then copied into an existing virtual data set so a later change still limits its
    // walk; a set made afterwards reads rowCount_ when it is created.
    rowCount_ = value < 0 ? 0 : value;
    if (virtualDataSet_)
        virtualDataSet_->RangeEndCount = rowCount_;
}

void TfrxDataBand::SetCurColumn(int value)
{
    // Past Columns wraps to 1: with Columns 3, a value of 4 gives column 1. With Columns 0, any
    // value above 0 wraps, so the column stays 1.
    if (value > Columns)
        value = 1;
    // Column numbers are 1-based; anything below restarts the row.
    if (value < 1)
        value = 1;
    curColumn_ = value;
    // The band's left edge is (column - 1) * (ColumnWidth + ColumnGap): column 3 with width 200
    // and gap 10 gives 420.
    SetLeft((value - 1) * (ColumnWidth + ColumnGap));
}

const ClassInfo& TfrxDataBand::staticClassInfo()
{
    using T = TfrxDataBand;
    // Built once, on the first call. Properties shared with other bands come from AddBandProperty,
    // the band's own fields are bound through member pointers with their defaults, and DataSet and
    // DataSetName come from the binding.
    static const ClassInfo info = [] {
        ClassInfo i(QStringLiteral("TfrxDataBand"), &TfrxBand::staticClassInfo(),
                    [](Persistent* owner) { return new T(ClassCast<TfrxComponent>(owner)); });
        PropertyBuilder<T> b(i);
        AddBandProperty(i, "AllowSplit");
        AddBandProperty(i, "Child");
        b.integer("Columns", &T::Columns, &T::Columns, 0);
        b.floating("ColumnWidth", &T::ColumnWidth, &T::ColumnWidth);
        b.floating("ColumnGap", &T::ColumnGap, &T::ColumnGap);
        AddDataSetProperties(i, [](const Persistent& o) -> TfrxDataSetBinding& {
            // The property callbacks receive a const object; the cast reaches the non-const
            // binding so that setting DataSet or DataSetName can change it.
            return const_cast<T&>(static_cast<const T&>(o)).DataSetBinding();
        });
        b.boolean("FooterAfterEach", &T::FooterAfterEach, &T::FooterAfterEach, false);
        AddBandProperty(i, "KeepChild");
        b.boolean("KeepFooter", &T::KeepFooter, &T::KeepFooter, false);
        b.boolean("KeepHeader", &T::KeepHeader, &T::KeepHeader, false);
        b.boolean("KeepTogether", &T::KeepTogether, &T::KeepTogether, false);
        AddBandProperty(i, "OutlineText");
        AddBandProperty(i, "PrintChildIfInvisible");
        b.boolean("PrintIfDetailEmpty", &T::PrintIfDetailEmpty, &T::PrintIfDetailEmpty, false);
        // Goes through SetRowCount, so a negative count from a file or a script is clamped and the
        // virtual data set follows it.
        b.integer("RowCount", &T::RowCount, &T::SetRowCount);
        AddBandProperty(i, "StartNewPage");
        AddBandProperty(i, "Stretched");
        b.event("OnMasterDetail", &T::OnMasterDetail, &T::OnMasterDetail);
        return i;
    }();
    return info;
}

const ClassInfo& TfrxMasterData::staticClassInfo()
{
    static const ClassInfo info = dataLevelClass<TfrxMasterData>("TfrxMasterData");
    return info;
}

const ClassInfo& TfrxDetailData::staticClassInfo()
{
    static const ClassInfo info = dataLevelClass<TfrxDetailData>("TfrxDetailData");
    return info;
}

const ClassInfo& TfrxSubdetailData::staticClassInfo()
{
    static const ClassInfo info = dataLevelClass<TfrxSubdetailData>("TfrxSubdetailData");
    return info;
}

const ClassInfo& TfrxDataBand4::staticClassInfo()
{
    static const ClassInfo info = dataLevelClass<TfrxDataBand4>("TfrxDataBand4");
    return info;
}

const ClassInfo& TfrxDataBand5::staticClassInfo()
{
    static const ClassInfo info = dataLevelClass<TfrxDataBand5>("TfrxDataBand5");
    return info;
}

const ClassInfo& TfrxDataBand6::staticClassInfo()
{
    static const ClassInfo info = dataLevelClass<TfrxDataBand6>("TfrxDataBand6");
    return info;
}
