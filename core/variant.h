// The dynamic value shared by scripts, report variables, expression results,
// text-object values and aggregates. Kinds and their type codes follow the
// report's script constants (varEmpty … varArray); Empty and Null differ.
// Conversions between kinds live here; operators are the script engine's.
#pragma once

#include "core/exception.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

enum VarType : uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,   // wide (UTF-16) string
    varDispatch = 9, // automation object reference
    varError = 10,
    varBoolean = 11,
    varVariant = 12,
    varUnknown = 13,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varString = 0x100, // byte string in the ANSI code page
    varAny = 0x101,
    varTypeMask = 0x0FFF,
    varArray = 0x2000,
    // A reference to an object of the report model (a component, font, frame)
    // that scripts pass around. It is its own kind, so no number can ever be
    // taken for an object.
    varObject = 0x4000,
};

class Persistent;

// Fixed-point money value with four decimals, held as value × 10000.
struct Currency {
    int64_t scaled = 0;

    static Currency fromDouble(double value); // rounds halves to even; raises on overflow
    double toDouble() const { return double(scaled) / 10000.0; }
    friend bool operator==(Currency a, Currency b) { return a.scaled == b.scaled; }
};

// An automation object held by a Variant. The system offers no automation
// server on this platform; scripts that create one get an error, but the
// kind exists so values of it can be passed around and tested for.
class DispatchObject {
public:
    virtual ~DispatchObject() = default;
    virtual QString className() const = 0;
};

class Variant {
public:
    Variant() = default; // Empty
    Variant(bool value) : type_(varBoolean) { data_.b = value; }
    Variant(int value) : type_(varInteger) { data_.i32 = value; }
    Variant(int64_t value) : type_(varInt64) { data_.i64 = value; }
    Variant(long long value) : Variant(int64_t(value)) {}
    Variant(double value) : type_(varDouble) { data_.f64 = value; }
    Variant(Currency value) : type_(varCurrency) { data_.i64 = value.scaled; }
    Variant(const QString& value) : type_(varOleStr), text_(value) {}
    Variant(const char16_t* value) : Variant(QString::fromUtf16(value)) {}
    Variant(const char*) = delete; // say QStringLiteral or fromByteString

    static Variant null();
    static Variant fromShortInt(int8_t value);
    static Variant fromByte(uint8_t value);
    static Variant fromSmallint(int16_t value);
    static Variant fromWord(uint16_t value);
    static Variant fromLongWord(uint32_t value);
    static Variant fromSingle(float value);
    static Variant fromDate(double days); // days since 30 December 1899
    static Variant fromByteString(const QByteArray& ansi);
    static Variant fromDispatch(std::shared_ptr<DispatchObject> object);
    // nullptr gives Null, as a nil object reads.
    static Variant fromObject(Persistent* object);
    // A new array with the given (low, high) bounds per dimension, every element Empty.
    // A typed array (an element type other than varVariant) keeps every element
    // it is given converted to that type.
    static Variant createArray(const std::vector<std::pair<int, int>>& bounds, VarType elementType = varVariant);
    // A one-dimensional array indexed from 0 holding the values in order.
    static Variant arrayOf(const std::vector<Variant>& values);

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == varEmpty; }
    bool isNull() const { return type_ == varNull; }
    bool isArray() const { return type_ == varArray; }
    bool isString() const { return type_ == varOleStr || type_ == varString; }
    bool isOrdinal() const; // any integer kind or Boolean
    bool isFloat() const { return type_ == varSingle || type_ == varDouble; }
    bool isNumeric() const; // integer, float or currency kinds

    // Conversions. Each raises EVariantError ("Could not convert variant of
    // type (X) into type (Y)") when the kinds cannot be converted, and a
    // string that does not read as the wanted kind raises EVariantError too.
    // Empty converts to 0, false or the empty text; Null raises, except in
    // toString, which gives the empty text as the report's text functions do.
    QString toString() const;
    QByteArray toByteString() const; // ANSI code page
    double toDouble() const;
    int32_t toInt() const;           // floats round halves to even; raises on overflow
    int64_t toInt64() const;
    bool toBool() const;
    Currency toCurrency() const;
    double toDate() const;
    std::shared_ptr<DispatchObject> toDispatch() const;
    // The referenced object; Null and Empty give nullptr, other kinds raise.
    Persistent* toObject() const;
    bool isObject() const { return type_ == varObject; }

    // A copy converted to the given kind (strict: Null stays Null only for
    // varNull/varVariant targets, otherwise raises).
    Variant convertTo(VarType target) const;

    // Raw reads of the stored value, valid only for the matching kind.
    int64_t rawInteger() const; // every integer kind and Boolean (True is -1)
    double rawFloat() const { return type_ == varSingle ? double(data_.f32) : data_.f64; }

    // Arrays: bounds are per dimension; indices must be within them
    // (EVariantError "Variant array index out of bounds" otherwise).
    int dimCount() const;
    int lowBound(int dim) const;  // dim from 1
    int highBound(int dim) const;
    Variant element(const std::vector<int>& indices) const;
    // varVariant for an array of any values, otherwise the type of its elements.
    VarType arrayElementType() const;
    void setElement(const std::vector<int>& indices, const Variant& value);

    // Same kind and same value (arrays element by element); for tests and caches.
    bool identical(const Variant& other) const;

    // The kind's name as conversion messages spell it ("Integer", "OleStr", "Null", ...).
    static QString typeName(VarType type);

private:
    struct ArrayData;
    explicit Variant(VarType type) : type_(type) {}
    [[noreturn]] void conversionError(VarType target) const;
    ArrayData& detachedArray();

    VarType type_ = varEmpty;
    union {
        bool b;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        float f32;
        double f64;
        Persistent* object;
    } data_{};
    QString text_;
    QByteArray bytes_;
    std::shared_ptr<ArrayData> array_;       // shared until written (value semantics)
    std::shared_ptr<DispatchObject> dispatch_;
};
