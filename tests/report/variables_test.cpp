/*
 * Tests name lookup in TfrxVariables and how TfrxXMLSerializer writes a variable and a report data
 * set item. Names match regardless of letter case, Cyrillic included, and a leading blank is part
 * of the name, so " Счетчик 1" and "Счетчик 1" differ. Serialization writes Name and Value
 * attributes, texts in the ANSI code page with special characters escaped, and a null or empty
 * value as an empty attribute that reads back as empty text.
 */
#include "core/codepage.h"
#include "report/report_data_sets.h"
#include "report/serializer/xml_serializer.h"
#include "report/variables.h"

#include <gtest/gtest.h>

namespace {

TEST(Variables, LookUpByNameInAnyCase)
{
    TfrxVariables variables;
    // Variables are indexed in the order they are set: this one is 0 and Counter1 is 1.
    variables.Set(QStringLiteral(" Счетчик 1"), Variant::null());
    variables.Set(QStringLiteral("Counter1"), Variant(QStringLiteral("'A-17'")));
    struct Case {
        QString name;
        int index;
        const char* why;
    };
    const Case cases[] = {
        {QStringLiteral("counter1"), 1, "names match in any case"},
        {QStringLiteral(" СЧЕТЧИК 1"), 0, "Cyrillic letters too"},
        {QStringLiteral("Счетчик 1"), -1, "a category heading is found only with its blank"},
        {QStringLiteral("Counter2"), -1, "an unknown name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(variables.IndexOf(c.name), c.index);
    }
    EXPECT_TRUE(variables.Get(QStringLiteral("Counter2")).isNull());
    EXPECT_TRUE(variables.Items(0)->Value.isNull()) << "a new variable is null";

    // Setting a known name in another case replaces the value in place: the count stays 2 and the
    // stored name keeps its first spelling.
    variables.Set(QStringLiteral("COUNTER1"), Variant(5));
    EXPECT_EQ(variables.Count(), 2) << "setting a known name replaces its value";
    EXPECT_EQ(variables.Get(QStringLiteral("Counter1")).toInt(), 5);
    EXPECT_EQ(variables.Items(1)->Name, QStringLiteral("Counter1")) << "and keeps its name";
}

TEST(Variables, ItemsAreWrittenAsNameAndValue)
{
    TfrxVariable variable;
    variable.Name = QStringLiteral(" Рампы");
    TfrxXMLSerializer serializer;
    // The expected bytes come from FromUnicode, so the test holds whatever AnsiCodePage is.
    const QByteArray name = FromUnicode(variable.Name, AnsiCodePage);
    EXPECT_EQ(serializer.ObjToXML(variable), " Name=\"" + name + "\" Value=\"\"")
        << "the name in the ANSI code page, a null value as empty";

    TfrxVariable read;
    serializer.XMLToObj(" Name=\"" + name + "\" Value=\"\"", read);
    EXPECT_EQ(read.Name, variable.Name);
    EXPECT_EQ(read.Value.toString(), QString());
    // A null value is written as empty and reads back as empty text, so its nullness does not
    // survive the round trip.
    EXPECT_FALSE(read.Value.isNull()) << "an empty value reads back as empty text";
}

TEST(Variables, ValuesAreWrittenAsText)
{
    struct Case {
        Variant value;
        QByteArray written;
        const char* why;
    };
    const Case cases[] = {
        {Variant::null(), "", "null as empty"},
        {Variant(), "", "empty as empty"},
        {Variant(true), "1", "true as 1"},
        {Variant(false), "0", "false as 0"},
        {Variant(int64_t(5000000000LL)), "5000000000", "a 64-bit integer in full"},
        {Variant(QStringLiteral("<Итог> & \"x\"")),
         "&#60;" + FromUnicode(QStringLiteral("Итог"), AnsiCodePage) + "&#62; &#38; &#34;x&#34;",
         "a text in the ANSI code page, escaped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxVariable variable;
        variable.Name = QStringLiteral("V");
        variable.Value = c.value;
        TfrxXMLSerializer serializer;
        EXPECT_EQ(serializer.ObjToXML(variable), " Name=\"V\" Value=\"" + c.written + '"');
    }
}

TEST(ReportDataSets, ItemsCarryTheDataSetName)
{
    TfrxReportDataSets dataSets;
    dataSets.Add()->DataSetBinding().SetDataSetName(QStringLiteral("Customers"));
    // Find matches "customers" to "Customers" regardless of case, returns the item itself, and
    // gives nullptr for an unknown name.
    EXPECT_EQ(dataSets.Find(QStringLiteral("customers")), dataSets.Items(0));
    EXPECT_EQ(dataSets.Find(QStringLiteral("Orders")), nullptr);
    TfrxXMLSerializer serializer;
    // An item is written with its DataSetName attribute alone.
    EXPECT_EQ(serializer.ObjToXML(*dataSets.Items(0)), " DataSetName=\"Customers\"");
}

} // namespace
