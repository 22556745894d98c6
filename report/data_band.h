// Bands printed once per record of a data set, at data levels 1 to 6, with
// page columns of their own. Without a data set a data band prints RowCount
// times, walking a data set of its own with that many records.
#pragma once

#include "report/band.h"
#include "report/data_set_binding.h"

#include <memory>

class TfrxUserDataSet;

class TfrxDataBand : public TfrxBand {
    VANTOR_PERSISTENT(TfrxDataBand)
public:
    explicit TfrxDataBand(TfrxComponent* owner = nullptr);
    ~TfrxDataBand() override;

    int Columns = 0;
    double ColumnWidth = 0; // report pixels
    double ColumnGap = 0;   // report pixels
    TfrxDataSetBinding& DataSetBinding() { return dataSet_; }
    const TfrxDataSetBinding& DataSetBinding() const { return dataSet_; }
    bool FooterAfterEach = false;
    bool KeepFooter = false;
    bool KeepHeader = false;
    bool KeepTogether = false;
    bool PrintIfDetailEmpty = false;
    int RowCount() const { return rowCount_; }
    // Negative counts are taken as 0: the band then prints no rows. The
    // count is also the record count of the band's virtual data set.
    void SetRowCount(int value);
    // The data set of RowCount records the engine gives the band for a run
    // when none is assigned, so that scripts see a DataSet with RecNo and
    // RecordCount as they do on a band with a real data set. It belongs to
    // the band and has no name: it is never saved and no lookup finds it.
    // Made when first asked for: the prepared pages make bands by the
    // thousand and never run them.
    TfrxUserDataSet* VirtualDataSet();
    bool IsVirtualDataSet(const TfrxComponent* dataSet) const;
    QString OnMasterDetail;

    // 1-based column the engine prints in; past Columns it starts over at 1.
    int CurColumn() const { return curColumn_; }
    void SetCurColumn(int value);

    // Run-time state of the engine.
    TfrxBand* Header = nullptr;
    TfrxBand* Footer = nullptr;
    TfrxBand* Group = nullptr;
    int LineN = 0;
    int LineThrough = 0;

private:
    TfrxDataSetBinding dataSet_;
    int rowCount_ = 0;
    int curColumn_ = 1;
    std::unique_ptr<TfrxUserDataSet> virtualDataSet_;
};

class TfrxMasterData : public TfrxDataBand {
    VANTOR_PERSISTENT(TfrxMasterData)
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxDetailData : public TfrxDataBand {
    VANTOR_PERSISTENT(TfrxDetailData)
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxSubdetailData : public TfrxDataBand {
    VANTOR_PERSISTENT(TfrxSubdetailData)
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxDataBand4 : public TfrxDataBand {
    VANTOR_PERSISTENT(TfrxDataBand4)
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxDataBand5 : public TfrxDataBand {
    VANTOR_PERSISTENT(TfrxDataBand5)
public:
    using TfrxDataBand::TfrxDataBand;
};

class TfrxDataBand6 : public TfrxDataBand {
    VANTOR_PERSISTENT(TfrxDataBand6)
public:
    using TfrxDataBand::TfrxDataBand;
};
