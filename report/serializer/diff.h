// The difference encodings of prepared pages: attribute texts that hold only
// what a copied object changed against its design object. Classes that add
// to the base encoding build on TfrxDiffWriter.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <cstdint>
#include <memory>

class Persistent;
class TfrxComponent;
class TfrxFrame;

// The reference's side of the class difference, read from the reference
// the first time and kept: a template of the prepared pages stays as it was
// made, while every object printed from it is compared with it. Only for a
// reference that does not change while the values are kept.
class TfrxDiffReference {
public:
    TfrxDiffReference();
    ~TfrxDiffReference();
    TfrxDiffReference(const TfrxDiffReference&) = delete;
    TfrxDiffReference& operator=(const TfrxDiffReference&) = delete;

    struct Values;
    Values& values() { return *values_; }

private:
    std::unique_ptr<Values> values_;
};

class TfrxDiffWriter {
public:
    TfrxDiffWriter() = default;
    // Compares with the values kept in `reference` where it can.
    explicit TfrxDiffWriter(TfrxDiffReference* reference) : frozen_(reference) {}
    TfrxDiffReference* Frozen() const { return frozen_; }

    // Floating-point values count as different beyond 0.0001.
    void Float(const char* name, double value, double reference);
    void Ordinal(const char* name, int64_t value, int64_t reference);
    // "1" or "0".
    void Boolean(const char* name, bool value, bool reference);
    void Text(const char* name, const QString& value, const QString& reference, bool escaped = true);
    // Written whatever the reference holds; the value is already escaped.
    void Always(const char* name, const QByteArray& value);
    // A text written whatever the reference holds, in UTF-8 with XML's references.
    void AlwaysText(const char* name, QStringView text);
    // A published property by name (dotted names reach into sub-objects),
    // compared with the reference's: ordinals as numbers (Booleans as
    // "1"/"0"), floats and texts as above. Names the class lacks are skipped.
    void Property(const char* name, const Persistent& object, const Persistent& reference, bool escaped = true);
    // The frame attributes ("Frame.Color" … "Frame.BottomLine.Width").
    void Frame(const TfrxFrame& frame, const TfrxFrame& reference);

    // The attribute text, each attribute after a space.
    QByteArray Result() const { return QByteArray(out_.constData(), out_.size()); }

private:
    void AppendName(const char* name); // ` name="`
    void Append(const char* name, QByteArrayView value);

    // Built on the stack and copied out once: every object of a long report
    // is written here, and growing a byte array attribute by attribute cost
    // more than the comparisons.
    QVarLengthArray<char, 256> out_;
    TfrxDiffReference* frozen_ = nullptr;
};

// Geometry, visibility, font and tag as the base difference writes them.
void WriteBaseDiff(TfrxDiffWriter& writer, const TfrxComponent& object, const TfrxComponent& reference);
// What views, text objects, shapes and group headers add, found through
// their published properties. For a text object this also hands the
// paragraph end on: LastParaBreak moves into FirstParaBreak.
void WriteClassDiff(TfrxDiffWriter& writer, TfrxComponent& object, const TfrxComponent& reference);
// The same through the published properties' records alone, as it is
// written for every class that has no shortcut of its own.
void WriteClassDiffByProperties(TfrxDiffWriter& writer, TfrxComponent& object, const TfrxComponent& reference);
// A float as prepared pages write it.
QByteArray DiffFloatText(double value);
