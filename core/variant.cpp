#include "core/variant.h"

#include "core/codepage.h"
#include "core/date_time.h"
#include "core/number_text.h"
#include "core/rounding.h"

#include <cmath>
#include <limits>

// bounds holds each dimension's inclusive low and high index, and items holds every element flat
// with the last dimension varying fastest. With elementType varVariant, values are stored as
// given; with any other type, setElement converts them first.
struct Variant::ArrayData {
    std::vector<std::pair<int, int>> bounds;
    std::vector<Variant> items;
    VarType elementType = varVariant;

    // Flattens the indices Horner-style after checking the dimension count and each index. With
    // bounds (1,3),(0,4) and indices 2,3: offset = 0*3 + (2-1) = 1, then 1*5 + 3 = 8.
    size_t offset(const std::vector<int>& indices) const
    {
        if (indices.size() != bounds.size())
            throw EVariantError(QStringLiteral("Variant array index out of bounds"));
        size_t offset = 0;
        for (size_t d = 0; d < bounds.size(); ++d) {
            const auto [low, high] = bounds[d];
            if (indices[d] < low || indices[d] > high)
                throw EVariantError(QStringLiteral("Variant array index out of bounds"));
            offset = offset * size_t(high - low + 1) + size_t(indices[d] - low);
        }
        return offset;
    }
};

namespace {

// The largest variant array the system creates; scripts size arrays from
// outside data, and a bad bound must not exhaust memory.
constexpr size_t kMaxArrayElements = size_t(1) << 26;

// Boolean is not among these, so callers that accept it test varBoolean separately, as isOrdinal
// and toInt do.
bool isIntegerKind(VarType t)
{
    switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte:
    case varWord: case varLongWord: case varInt64:
        return true;
    default:
        return false;
    }
}

// Whole-number value of a double, rounded half to even, if it fits the range.
template <typename Int>
bool roundToInteger(double value, Int& out)
{
    // Gives false for NaN, infinities and results outside Int. For int32, 2147483647.5 rounds half
    // to even up to 2147483648, which the upper test rejects, while 2147483646.5 gives 2147483646.
    if (!std::isfinite(value))
        return false;
    const double rounded = RoundHalfEvenValue(value);
    // -min is max + 1, a power of two every double holds exactly.
    if (rounded < double(std::numeric_limits<Int>::min()) || rounded >= -double(std::numeric_limits<Int>::min()))
        return false;
    out = Int(rounded);
    return true;
}

} // namespace

// The raw value is the amount in ten-thousandths, so 1.5 becomes 15000. Beyond about 9.22e14 in
// magnitude, the scaled value leaves the int64 range and the conversion throws.
Currency Currency::fromDouble(double value)
{
    int64_t scaled = 0;
    if (!roundToInteger(value * 10000.0, scaled))
        throw EVariantError(QStringLiteral("Arithmetic overflow converting to Currency"));
    return Currency{scaled};
}

Variant Variant::null() { return Variant(varNull); }

// The types narrower than 32 bits share i32, widened by their own signedness. LongWord uses u32
// because its upper half does not fit int32. rawInteger reads all of them back the same way.
Variant Variant::fromShortInt(int8_t value) { Variant v(varShortInt); v.data_.i32 = value; return v; }
Variant Variant::fromByte(uint8_t value) { Variant v(varByte); v.data_.i32 = value; return v; }
Variant Variant::fromSmallint(int16_t value) { Variant v(varSmallint); v.data_.i32 = value; return v; }
Variant Variant::fromWord(uint16_t value) { Variant v(varWord); v.data_.i32 = value; return v; }
Variant Variant::fromLongWord(uint32_t value) { Variant v(varLongWord); v.data_.u32 = value; return v; }
Variant Variant::fromSingle(float value) { Variant v(varSingle); v.data_.f32 = value; return v; }
Variant Variant::fromDate(double days) { Variant v(varDate); v.data_.f64 = days; return v; }

Variant Variant::fromByteString(const QByteArray& ansi)
{
    Variant v(varString);
    v.bytes_ = ansi;
    return v;
}

Variant Variant::fromDispatch(std::shared_ptr<DispatchObject> object)
{
    Variant v(varDispatch);
    v.dispatch_ = std::move(object);
    return v;
}

// A null pointer gives a Null variant rather than an Object holding nullptr, and toObject turns
// Null and Empty back into nullptr.
Variant Variant::fromObject(Persistent* object)
{
    if (!object)
        return null();
    Variant v(varObject);
    v.data_.object = object;
    return v;
}

Persistent* Variant::toObject() const
{
    if (type_ == varObject)
        return data_.object;
    if (type_ == varNull || type_ == varEmpty)
        return nullptr;
    conversionError(varObject);
}

Variant Variant::createArray(const std::vector<std::pair<int, int>>& bounds, VarType elementType)
{
    if (bounds.empty())
        throw EVariantError(QStringLiteral("Variant array needs at least one dimension"));
    // Lengths are computed in int64, so a bound pair such as INT_MIN, INT_MAX cannot overflow. A
    // length of 0 (high one below low) makes an empty array, and a negative length throws. The
    // product is checked by division before each multiplication: two dimensions of 0..9999 throw,
    // since 10000 exceeds 67108864 / 10000 = 6710.
    size_t count = 1;
    for (const auto& [low, high] : bounds) {
        const int64_t length = int64_t(high) - int64_t(low) + 1;
        if (length < 0 || (length > 0 && count > kMaxArrayElements / size_t(length)))
            throw EVariantError(QStringLiteral("Variant array bounds out of range"));
        count *= size_t(length);
    }
    Variant v(varArray);
    v.array_ = std::make_shared<ArrayData>();
    v.array_->bounds = bounds;
    v.array_->items.resize(count);
    v.array_->elementType = elementType;
    return v;
}

Variant Variant::arrayOf(const std::vector<Variant>& values)
{
    // An empty vector gives bounds (0, -1), which is a one-dimensional array of length zero.
    Variant v = createArray({{0, int(values.size()) - 1}});
    v.array_->items = values;
    return v;
}

bool Variant::isOrdinal() const
{
    return isIntegerKind(type_) || type_ == varBoolean;
}

bool Variant::isNumeric() const
{
    return isIntegerKind(type_) || isFloat() || type_ == varCurrency;
}

// Meaningful only for integer kinds and Boolean, so callers check the type first. True reads as
// -1, and a LongWord above 2147483647 stays positive because it comes from u32.
int64_t Variant::rawInteger() const
{
    switch (type_) {
    case varBoolean: return data_.b ? -1 : 0;
    case varLongWord: return data_.u32;
    case varInt64: return data_.i64;
    default: return data_.i32;
    }
}

QString Variant::typeName(VarType type)
{
    switch (type) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varDispatch: return QStringLiteral("Dispatch");
    case varError: return QStringLiteral("Error");
    case varBoolean: return QStringLiteral("Boolean");
    case varVariant: return QStringLiteral("Variant");
    case varUnknown: return QStringLiteral("Unknown");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varString: return QStringLiteral("String");
    case varAny: return QStringLiteral("Any");
    case varArray: return QStringLiteral("Array");
    case varObject: return QStringLiteral("Object");
    default: return QStringLiteral("Unknown");
    }
}

// Throws on every call, so the to* methods that end with it need no return after it.
void Variant::conversionError(VarType target) const
{
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(typeName(type_), typeName(target)));
}

QString Variant::toString() const
{
    switch (type_) {
    case varEmpty:
    case varNull:
        return QString();
    case varOleStr: return text_;
    // ANSI bytes are decoded with the ANSI code page, the reverse of what toByteString does.
    case varString: return ToUnicode(bytes_, AnsiCodePage);
    case varBoolean: return data_.b ? QStringLiteral("True") : QStringLiteral("False");
    case varSingle: return FloatToStrGeneral(data_.f32, 7);
    case varDouble: return FloatToStr(data_.f64);
    case varCurrency: {
        // Exact decimal text of the fixed-point value, trailing zeros dropped.
        const uint64_t magnitude = data_.i64 < 0 ? 0 - uint64_t(data_.i64) : uint64_t(data_.i64);
        QString text = QString::number(magnitude / 10000);
        QString fraction = QString::number(magnitude % 10000).rightJustified(4, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        if (!fraction.isEmpty())
            text += formatSettings().DecimalSeparator + fraction;
        return data_.i64 < 0 ? QLatin1Char('-') + text : text;
    }
    case varDate: return DateTimeToStr(data_.f64);
    default:
        if (isIntegerKind(type_))
            return IntToStr(rawInteger());
        conversionError(varOleStr);
    }
}

QByteArray Variant::toByteString() const
{
    // ANSI strings come back byte for byte, without being decoded and re-encoded through toString.
    if (type_ == varString)
        return bytes_;
    return FromUnicode(toString(), AnsiCodePage);
}

// Empty gives 0, but Null reaches the default branch and throws. Strings try TextToFloat first and
// fall back to TextToInt64 only when that fails.
double Variant::toDouble() const
{
    switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return data_.b ? -1 : 0;
    case varSingle: return data_.f32;
    case varDouble:
    case varDate: return data_.f64;
    case varCurrency: return double(data_.i64) / 10000.0;
    case varOleStr:
    case varString: {
        const QString text = toString();
        if (const auto value = TextToFloat(text))
            return *value;
        if (const auto integer = TextToInt64(text))
            return double(*integer);
        conversionError(varDouble);
    }
    default:
        if (isIntegerKind(type_))
            return double(rawInteger());
        conversionError(varDouble);
    }
}

int64_t Variant::toInt64() const
{
    switch (type_) {
    case varEmpty: return 0;
    case varBoolean: return data_.b ? -1 : 0;
    case varSingle:
    case varDouble:
    case varDate:
    case varCurrency:
    case varOleStr:
    case varString: {
        if (isString())
            if (const auto integer = TextToInt64(toString()))
                return *integer;
        int64_t out = 0;
        if (!roundToInteger(toDouble(), out))
            conversionError(varInt64);
        return out;
    }
    default:
        if (isIntegerKind(type_))
            return rawInteger();
        conversionError(varInt64);
    }
}

int32_t Variant::toInt() const
{
    if (isIntegerKind(type_) || type_ == varBoolean || type_ == varEmpty) {
        const int64_t value = toInt64();
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            throw EVariantError(QStringLiteral("Overflow while converting variant of type (%1) into type (Integer)").arg(typeName(type_)));
        return int32_t(value);
    }
    int32_t out = 0;
    if (isString())
        if (const auto integer = TextToInt64(toString()))
            if (*integer >= std::numeric_limits<int32_t>::min() && *integer <= std::numeric_limits<int32_t>::max())
                return int32_t(*integer);
    if (!roundToInteger(toDouble(), out))
        throw EVariantError(QStringLiteral("Overflow while converting variant of type (%1) into type (Integer)").arg(typeName(type_)));
    return out;
}

bool Variant::toBool() const
{
    switch (type_) {
    case varEmpty: return false;
    case varBoolean: return data_.b;
    case varOleStr:
    case varString: {
        // Text is trimmed, then matched against "true" and "false" in any case, then read as a
        // number where any nonzero value is true. Text that is none of these throws.
        const QString text = toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        if (const auto value = TextToFloat(text))
            return *value != 0;
        conversionError(varBoolean);
    }
    default:
        if (isNumeric() || type_ == varDate)
            return toDouble() != 0;
        conversionError(varBoolean);
    }
}

Currency Variant::toCurrency() const
{
    if (type_ == varCurrency)
        return Currency{data_.i64};
    if (isIntegerKind(type_) || type_ == varBoolean || type_ == varEmpty) {
        const int64_t value = rawInteger();
        if (value > std::numeric_limits<int64_t>::max() / 10000 || value < std::numeric_limits<int64_t>::min() / 10000)
            conversionError(varCurrency);
        return Currency{type_ == varEmpty ? 0 : value * 10000};
    }
    return Currency::fromDouble(toDouble());
}

double Variant::toDate() const
{
    switch (type_) {
    case varDate: return data_.f64;
    case varOleStr:
    case varString: {
        const QString text = toString();
        // Text is first taken as a number of days, then parsed as a date and time. A parse failure
        // is rethrown as the variant conversion error.
        if (const auto value = TextToFloat(text))
            return *value;
        try {
            return StrToDateTime(text);
        } catch (const EConvertError&) {
            conversionError(varDate);
        }
    }
    default:
        return toDouble();
    }
}

std::shared_ptr<DispatchObject> Variant::toDispatch() const
{
    // Empty gives a null pointer; Null throws here, unlike in toObject.
    if (type_ == varDispatch)
        return dispatch_;
    if (type_ == varEmpty)
        return nullptr;
    conversionError(varDispatch);
}

Variant Variant::convertTo(VarType target) const
{
    // Converting to the variant's own type or to varVariant returns an unchanged copy. Null
    // converts only to Null, and arrays are neither converted nor produced.
    if (target == type_ || target == varVariant)
        return *this;
    if (type_ == varNull) {
        if (target == varNull)
            return *this;
        conversionError(target);
    }
    if (type_ == varArray || target == varArray)
        conversionError(target);
    // Range check for the narrow integer targets. A Double of 300.4 converted to Byte rounds to
    // 300 and throws the overflow error, while 255.4 gives 255.
    auto checkedInt = [&](int64_t low, int64_t high) {
        const int64_t value = type_ == varLongWord ? int64_t(data_.u32) : toInt64();
        if (value < low || value > high)
            throw EVariantError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                    .arg(typeName(type_), typeName(target)));
        return value;
    };
    switch (target) {
    case varEmpty: return Variant();
    case varNull: return null();
    case varSmallint: return fromSmallint(int16_t(checkedInt(INT16_MIN, INT16_MAX)));
    case varInteger: return Variant(toInt());
    case varShortInt: return fromShortInt(int8_t(checkedInt(INT8_MIN, INT8_MAX)));
    case varByte: return fromByte(uint8_t(checkedInt(0, UINT8_MAX)));
    case varWord: return fromWord(uint16_t(checkedInt(0, UINT16_MAX)));
    case varLongWord: return fromLongWord(uint32_t(checkedInt(0, UINT32_MAX)));
    case varInt64: return Variant(toInt64());
    case varSingle: return fromSingle(float(toDouble()));
    case varDouble: return Variant(toDouble());
    case varCurrency: return Variant(toCurrency());
    case varDate: return fromDate(toDate());
    case varBoolean: return Variant(toBool());
    case varOleStr: return Variant(toString());
    case varString: return fromByteString(toByteString());
    case varDispatch: return fromDispatch(toDispatch());
    default: conversionError(target);
    }
}

int Variant::dimCount() const
{
    return type_ == varArray ? int(array_->bounds.size()) : 0;
}

int Variant::lowBound(int dim) const
{
    if (dim < 1 || dim > dimCount())
        throw EVariantError(QStringLiteral("Variant array index out of bounds"));
    return array_->bounds[size_t(dim - 1)].first;
}

int Variant::highBound(int dim) const
{
    if (dim < 1 || dim > dimCount())
        throw EVariantError(QStringLiteral("Variant array index out of bounds"));
    return array_->bounds[size_t(dim - 1)].second;
}

Variant Variant::element(const std::vector<int>& indices) const
{
    if (type_ != varArray)
        throw EVariantError(QStringLiteral("Variant is not an array"));
    return array_->items[array_->offset(indices)];
}

VarType Variant::arrayElementType() const
{
    if (type_ != varArray)
        throw EVariantError(QStringLiteral("Variant is not an array"));
    return array_->elementType;
}

Variant::ArrayData& Variant::detachedArray()
{
    // Copies the ArrayData when another Variant shares it, so a write through this variant leaves
    // those other holders as they were.
    if (array_.use_count() > 1)
        array_ = std::make_shared<ArrayData>(*array_);
    return *array_;
}

void Variant::setElement(const std::vector<int>& indices, const Variant& value)
{
    if (type_ != varArray)
        throw EVariantError(QStringLiteral("Variant is not an array"));
    const size_t offset = array_->offset(indices);
    // Converted before the array is touched: a value that does not convert leaves it as it was.
    Variant stored = array_->elementType == varVariant ? value : value.convertTo(array_->elementType);
    // Detaching happens only after the index and the value have passed their checks, so a failing
    // setElement copies nothing.
    ArrayData& data = detachedArray();
    data.items[offset] = std::move(stored);
}

bool Variant::identical(const Variant& other) const
{
    // Types must match exactly, so Integer 1 and Int64 1 are not identical.
    if (type_ != other.type_)
        return false;
    switch (type_) {
    case varEmpty:
    case varNull: return true;
    case varOleStr: return text_ == other.text_;
    case varString: return bytes_ == other.bytes_;
    case varSingle: return data_.f32 == other.data_.f32;
    case varDouble:
    // Floating values use plain ==, so NaN never equals itself, while 0.0 and -0.0 count as
    // identical.
    case varDate: return data_.f64 == other.data_.f64;
    case varCurrency: return data_.i64 == other.data_.i64;
    // Dispatch and Object variants are identical only when they point at the same object.
    case varDispatch: return dispatch_ == other.dispatch_;
    case varObject: return data_.object == other.data_.object;
    case varArray:
        // Arrays compare their bounds, then each element recursively; elementType is not compared.
        if (array_->bounds != other.array_->bounds)
            return false;
        for (size_t i = 0; i < array_->items.size(); ++i)
            if (!array_->items[i].identical(other.array_->items[i]))
                return false;
        return true;
    default:
        return rawInteger() == other.rawInteger();
    }
}
