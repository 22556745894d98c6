/*
 * Exercises the element item. Attributes are held as raw text in Text and are read or rewritten by
 * name through Prop, HasProp and SetProp. Add, InsertItem, AddItem, MoveItems and RemoveItems move
 * children between parents and keep Parent pointing at the current owner. Memo builds a child with
 * two attributes that several tests start from. The later tests pin index checks, deep copies made
 * by Clone, and freeing a chain a million levels deep.
 */
#include "core/xml/xml_item.h"

#include "core/exception.h"

#include <gtest/gtest.h>

namespace {

// Returns the new child by reference; parent owns it.
TfrxXMLItem& Memo(TfrxXMLItem& parent)
{
    TfrxXMLItem& memo = parent.Add();
    memo.SetName("TfrxMemoView");
    memo.SetText("Name=\"Memo1\" Left=\"10\"");
    return memo;
}

TEST(XmlItem, PropReadsByNameIgnoringCase)
{
    TfrxXMLItem root;
    TfrxXMLItem& memo = Memo(root);
    EXPECT_EQ(memo.Prop("left"), "10");
    EXPECT_EQ(memo.Prop("NAME"), "Memo1");
    // A missing attribute reads as empty, not as an error.
    EXPECT_EQ(memo.Prop("Top"), "");
}

TEST(XmlItem, PropFindsAttributesWhateverBlanksStandBetweenThem)
{
    // A file edited by hand may have its attributes wrapped over lines; the
    // object reader takes them, and so must every look-up by name.
    struct Case { QByteArray text; QByteArray name; QByteArray value; const char* why; };
    // The separators in these cases are CR LF, LF, tab and runs of spaces. The last case puts '
    // B=' inside the first value, so only a scan that steps over quoted values finds the real B.
    const Case cases[] = {
        {"text=\"a1\"\r\n        page=\"1\"\r\n        top=\"0\"", "page", "1", "an attribute on a line of its own"},
        {"text=\"a1\"\r\n        page=\"1\"\r\n        top=\"0\"", "top", "0", "the last one too"},
        {"n=\"2\"\n\tt=\"2\"", "t", "2", "after a line feed and a tab"},
        {"\r\n Name=\"Memo1\"", "Name", "Memo1", "a text that starts with a line break"},
        {"A=\"1\"  B=\"2\"", "B", "2", "after two spaces"},
        {"A=\"x\r\n B=\" B=\"2\"", "B", "2", "a line break inside a value is still the value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxXMLItem item;
        item.SetText(c.text);
        EXPECT_EQ(item.Prop(c.name), c.value);
        // HasProp must find the same attribute that Prop reads.
        EXPECT_TRUE(item.HasProp(c.name));
    }
}

TEST(XmlItem, PropValuesAreUnescaped)
{
    TfrxXMLItem item;
    // Numeric and named references are both decoded, so a stored line break comes back as CR LF.
    item.SetText("Text=\"a&#13;&#10;b &lt;c&gt;\"");
    EXPECT_EQ(item.Prop("Text"), "a\r\nb <c>");
}

TEST(XmlItem, SetPropAppendsOrReplacesInPlace)
{
    struct Case { QByteArray text; QByteArray name; QByteArray value; QByteArray result; const char* why; };
    // Worked example of the glued case: B="2" is rewritten as B="3" with one space put before it,
    // so A="1"B="2" becomes A="1" B="3".
    const Case cases[] = {
        {"Name=\"Memo1\" Left=\"10\"", "Top", "5", "Name=\"Memo1\" Left=\"10\" Top=\"5\"", "a new attribute is appended after one space"},
        {"Name=\"Memo1\" Left=\"10\"", "Left", "7", "Name=\"Memo1\" Left=\"7\"", "an existing one is replaced where it stands"},
        {"Name=\"Memo1\" left=\"10\" Top=\"1\"", "LEFT", "7", "Name=\"Memo1\" LEFT=\"7\" Top=\"1\"", "the caller's letter case is written"},
        {"", "Left", "1", "Left=\"1\"", "no space before the first attribute"},
        {"A=\"1\" ", "B", "2", "A=\"1\" B=\"2\"", "no second space when the text ends with one"},
        {"A=\"1\"B=\"2\"", "B", "3", "A=\"1\" B=\"3\"", "a space is put in front of a replacement glued to its neighbour"},
        {"A=\"1\"", "B", "<\"&", "A=\"1\" B=\"&#60;&#34;&#38;\"", "values are escaped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TfrxXMLItem item;
        item.SetText(c.text);
        item.SetProp(c.name, c.value);
        EXPECT_EQ(item.Text(), c.result);
    }
}

TEST(XmlItem, AttributeNameInsideAValueIsNotTakenForAnAttribute)
{
    // A memo text such as `x Left=` is stored as the value of Text; a plain
    // search for ` Left="` would find it there and read or overwrite the wrong
    // bytes.
    TfrxXMLItem item;
    item.SetText("Text=\"x Left=\" Left=\"10\"");
    EXPECT_EQ(item.Prop("Left"), "10");
    item.SetProp("Left", "20");
    // Only the real attribute changes. The value of Text keeps its bytes.
    EXPECT_EQ(item.Text(), "Text=\"x Left=\" Left=\"20\"");
}

TEST(XmlItem, FindAndFindItem)
{
    TfrxXMLItem root;
    root.Add().SetName("page0");
    root.Add().SetName("Page1");
    // Find matches names without regard to case and returns the child's index, or -1 when there is
    // none.
    EXPECT_EQ(root.Find("PAGE1"), 1);
    EXPECT_EQ(root.Find("page2"), -1);
    EXPECT_EQ(&root.FindItem("page0"), &root.Items(0));
    // FindItem does not fail on a missing name. It appends a new child parented to root, which is
    // why Count goes from 2 to 3.
    TfrxXMLItem& added = root.FindItem("anchors");
    EXPECT_EQ(root.Count(), 3);
    EXPECT_EQ(added.Name(), "anchors");
    EXPECT_EQ(added.Parent(), &root);
}

TEST(XmlItem, AddItemMovesBetweenParents)
{
    TfrxXMLItem a, b;
    TfrxXMLItem& moved = Memo(a);
    Memo(b);
    // Inserting a child of another parent moves that same object: a loses it and the reference
    // stays valid.
    b.InsertItem(0, moved);
    EXPECT_EQ(a.Count(), 0);
    ASSERT_EQ(b.Count(), 2);
    EXPECT_EQ(&b.Items(0), &moved);
    EXPECT_EQ(moved.Parent(), &b);

    // AddItem on a child already in b takes it out first and then appends it, so it lands at index
    // 1 of two.
    b.AddItem(moved);
    EXPECT_EQ(b.IndexOf(moved), 1) << "moving within one parent goes to the end";
}

TEST(XmlItem, AddItemRefusesCyclesAndOrphans)
{
    TfrxXMLItem root;
    TfrxXMLItem& child = root.Add();
    TfrxXMLItem& grandchild = child.Add();
    // Each refusal throws before anything moves, as the parent and count checks below confirm.
    EXPECT_THROW(grandchild.AddItem(child), Exception) << "an ancestor would own itself";
    EXPECT_THROW(child.AddItem(child), Exception);
    EXPECT_THROW(child.AddItem(root), Exception) << "an item without a parent has no owner to give it away";
    EXPECT_EQ(grandchild.Parent(), &child);
    EXPECT_EQ(root.Count(), 1);
}

TEST(XmlItem, MovesAndRemovesTheTailOfItsChildren)
{
    TfrxXMLItem source, target;
    for (const char* name : {"a", "b", "c", "d"})
        source.Add().SetName(name);
    target.Add().SetName("x");
    // Moves children from index 2 to the end, here c and d. They are appended after x and
    // reparented to target.
    source.MoveItems(2, target);
    ASSERT_EQ(source.Count(), 2);
    ASSERT_EQ(target.Count(), 3);
    EXPECT_EQ(target.Items(1).Name(), "c");
    EXPECT_EQ(target.Items(2).Name(), "d");
    EXPECT_EQ(target.Items(2).Parent(), &target);
    source.MoveItems(2, target);
    EXPECT_EQ(target.Count(), 3) << "an empty tail moves nothing";
    target.RemoveItems(1);
    EXPECT_EQ(target.Count(), 1);
    // Index 3 is past source's two remaining children and -1 is below zero. Both calls throw and
    // leave source unchanged.
    EXPECT_THROW(source.MoveItems(3, target), Exception);
    EXPECT_THROW(source.RemoveItems(-1), Exception);
    EXPECT_EQ(source.Count(), 2);
}

TEST(XmlItem, CloneCopiesTheWholeTreeAndBelongsToNoParent)
{
    TfrxXMLItem root;
    TfrxXMLItem& memo = Memo(root);
    memo.SetValue("text");
    Memo(memo);
    // The copy's children are new objects, not shared with memo, as the differing addresses below
    // show.
    const std::unique_ptr<TfrxXMLItem> copy = memo.Clone();
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->Name(), memo.Name());
    EXPECT_EQ(copy->Prop("Name"), "Memo1");
    EXPECT_EQ(copy->Value(), "text");
    ASSERT_EQ(copy->Count(), 1);
    EXPECT_EQ(copy->Items(0).Text(), memo.Items(0).Text());
    EXPECT_NE(&copy->Items(0), &memo.Items(0));
    EXPECT_TRUE(copy->HasProp("left"));
    EXPECT_FALSE(copy->HasProp("Top"));
}

TEST(XmlItem, BadIndexRaises)
{
    TfrxXMLItem root;
    root.Add();
    EXPECT_THROW(root.Items(1), Exception);
    EXPECT_THROW(root.Items(-1), Exception);
    // Index 2 lies beyond the single child, so the insert is refused and Count stays at 1.
    EXPECT_THROW(root.InsertItem(2, std::make_unique<TfrxXMLItem>()), Exception);
    EXPECT_EQ(root.Count(), 1);
}

TEST(XmlItem, DeepTreeIsFreedWithoutRecursion)
{
    // A chain a million levels deep. Recursive destruction would exhaust the stack, so the test
    // passes by reset completing.
    auto root = std::make_unique<TfrxXMLItem>();
    TfrxXMLItem* item = root.get();
    for (int i = 0; i < 1'000'000; ++i)
        item = &item->Add();
    root.reset();
}

} // namespace
