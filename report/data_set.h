// Data sets: the record sources that data bands walk and that
// DataSet."Field" names read. Every data set of the process is entered in
// one list while it lives, so that reports can find data sets they do not own.
#pragma once

#include "core/variant.h"
#include "report/component.h"

#include <QStringList>

#include <functional>
#include <vector>

enum TfrxRangeBegin { rbFirst, rbCurrent };
enum TfrxRangeEnd { reLast, reCurrent, reCount };
enum TfrxFieldType { fftNumeric, fftString, fftBoolean };

const EnumInfo& rangeBeginEnum();
const EnumInfo& rangeEndEnum();

class TfrxDataSet : public TfrxDialogComponent {
    VANTOR_PERSISTENT(TfrxDataSet)
public:
    explicit TfrxDataSet(TfrxComponent* owner = nullptr);
    ~TfrxDataSet() override;

    bool Enabled = true;
    TfrxRangeBegin RangeBegin = rbFirst;
    TfrxRangeEnd RangeEnd = reLast;
    int RangeEndCount = 0;
    const QString& UserName() const { return userName_; }
    // A name that is blank after trimming is refused ("prInvProp").
    void SetUserName(const QString& value);

    std::function<void(TfrxDataSet* sender, bool& eof)> OnCheckEOF;
    std::function<void(TfrxDataSet* sender)> OnFirst;
    std::function<void(TfrxDataSet* sender)> OnNext;
    std::function<void(TfrxDataSet* sender)> OnPrior;
    std::function<void(TfrxDataSet* sender)> OnOpen;
    std::function<void(TfrxDataSet* sender)> OnClose;

    virtual QString DisplayText(const QString& field);
    virtual int DisplayWidth(const QString& field);
    virtual TfrxFieldType FieldType(const QString& field);
    virtual Variant Value(const QString& field);
    virtual void Initialize() {}
    virtual void Finalize() {}
    virtual void Open();
    virtual void Close();
    virtual void First();
    virtual void Next();
    virtual void Prior();
    virtual bool Eof();
    virtual int FieldsCount() { return 0; }
    virtual bool IsBlobField(const QString&) { return false; }
    // The bytes of a binary field of the current record; the base has none.
    virtual QByteArray BlobBytes(const QString&) { return {}; }
    virtual int RecordCount();
    virtual void GetFieldList(QStringList&) {}
    bool HasField(const QString& name);
    int RecNo() const { return recNo_; }

protected:
    int recNo_ = 0;
    bool eof_ = false;

private:
    QString userName_;
};

// A data set whose rows the program supplies: Fields names the fields and
// the value events answer for the current record.
class TfrxUserDataSet : public TfrxDataSet {
    VANTOR_PERSISTENT(TfrxUserDataSet)
public:
    using TfrxDataSet::TfrxDataSet;

    QStringList Fields;
    std::function<void(const QString& varName, Variant& value)> OnGetValue;
    std::function<void(TfrxDataSet* sender, const QString& varName, Variant& value)> OnNewGetValue;

    QString DisplayText(const QString& field) override;
    Variant Value(const QString& field) override;
    int FieldsCount() override { return int(Fields.size()); }
    void GetFieldList(QStringList& list) override { list = Fields; }
};

// Every data set alive in the process, in creation order, copied under the
// list's lock.
std::vector<TfrxDataSet*> AllDataSets();
