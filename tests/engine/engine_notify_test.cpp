// The engine's notify list: objects told of every data row, the report
// emptying the list before each run, and objects leaving it mid-run.
#include "engine_fixture.h"

#include "report/custom_engine.h"
#include "report/data_page.h"

#include <gtest/gtest.h>

namespace {

// Asks to be told of data rows when the report starts, as a report object
// that sums over rows would, and notes what told it.
struct Listener : TfrxComponent {
    using TfrxComponent::TfrxComponent;
    // When false, the listener only gets on the list if the test adds it by hand, as the
    // stale-list and mid-print tests do.
    bool joinOnStart = true;
    // -1 means it never leaves; the check runs after the sender is recorded, so 2 makes it leave
    // right after its second row, which gives First exactly MasterData1 then DetailData1.
    int leaveAfter = -1;               // leaves the list after that many rows
    TfrxComponent* removeOther = nullptr; // takes this one off the list at its first row
    QStringList senders;

    // Runs on every prepare, so a second run adds the listener again; the first test checks that
    // this does not tell it of each row twice.
    void BeforeStartReport() override
    {
        if (joinOnStart)
            Report()->Engine()->AddToNotifyList(this);
    }
    void OnNotify(TfrxComponent* sender) override
    {
        // The sender is recorded before any removal below, so the row on which a listener leaves
        // still counts for it.
        senders << sender->Name();
        if (removeOther) {
            Report()->Engine()->RemoveFromNotifyList(removeOther);
            // Cleared so the other object is removed only once, at the first row this listener is
            // told of.
            removeOther = nullptr;
        }
        if (leaveAfter >= 0 && senders.size() >= leaveAfter)
            Report()->Engine()->RemoveFromNotifyList(this);
    }
};

// Three master rows, each followed by its two detail rows, so one run sends nine notifications in
// the order of kEveryRow.
struct NotifyReport : BandedReport {
    RowData masters{QStringLiteral("Masters"), 3};
    RowData details{QStringLiteral("Details"), 2};
    // Listeners are made on this data page rather than on a band, so none of them is a run-time
    // object of a printed band.
    TfrxDataPage* dataPage = new TfrxDataPage(&report);

    NotifyReport()
    {
        use(masters);
        use(details);
        data(QStringLiteral("MasterData1"), 0, 20, masters);
        auto* detail = band<TfrxDetailData>(QStringLiteral("DetailData1"), 50, 20);
        detail->DataSetBinding().SetDataSet(&details.set);
    }
    Listener* listener(const QString& name)
    {
        auto* l = new Listener(dataPage);
        l->SetName(name);
        return l;
    }
};

// Three masters times one master row plus two detail rows gives these nine names.
const QStringList kEveryRow{"MasterData1", "DetailData1", "DetailData1", "MasterData1", "DetailData1",
                            "DetailData1", "MasterData1", "DetailData1", "DetailData1"};

TEST(EngineNotify, ListedObjectsAreToldOfEveryDataRow)
{
    NotifyReport r;
    Listener* listener = r.listener(QStringLiteral("Listener1"));
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    EXPECT_EQ(listener->senders, kEveryRow) << "each master row and each detail row, as shown";

    listener->senders.clear();
    // If the second BeforeStartReport added a duplicate entry, senders would hold eighteen names
    // here instead of nine.
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    EXPECT_EQ(listener->senders, kEveryRow) << "joining again in a new run does not list it twice";
}

TEST(EngineNotify, TheReportEmptiesTheListBeforeEachRun)
{
    NotifyReport r;
    Listener* stale = r.listener(QStringLiteral("Stale"));
    stale->joinOnStart = false;
    // Put on the list before prepare and never re-added, so it hears nothing if the run starts
    // from an empty list.
    r.report.Engine()->AddToNotifyList(stale);
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    EXPECT_TRUE(stale->senders.isEmpty()) << "listed before the run, not by it";
}

TEST(EngineNotify, ObjectsLeavingTheListMidRunAreNotToldAgain)
{
    NotifyReport r;
    Listener* first = r.listener(QStringLiteral("First"));
    Listener* second = r.listener(QStringLiteral("Second"));
    Listener* third = r.listener(QStringLiteral("Third"));
    first->leaveAfter = 2;
    // On the first row First runs before Third and removes it, so Third is never told; First
    // leaves after two rows, leaving only Second listed at the end.
    first->removeOther = third;
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    EXPECT_EQ(first->senders, (QStringList{"MasterData1", "DetailData1"})) << "left after its second row";
    EXPECT_EQ(second->senders, kEveryRow);
    EXPECT_TRUE(third->senders.isEmpty()) << "taken off before its turn on the first row";
    EXPECT_EQ(r.report.Engine()->NotifyList(), (std::vector<TfrxComponent*>{second}));
}

TEST(EngineNotify, ObjectsMadeWhileABandPrintsLeaveTheListWithIt)
{
    NotifyReport r;
    TfrxComponent* master = r.report.FindObject(QStringLiteral("MasterData1"));
    int made = 0;
    // Fires for each of the three master rows; every listener made here is a child of the master
    // band and joins the list mid-run.
    r.report.OnBeforePrint = [&](TfrxReportComponent* object) {
        if (object != master)
            return;
        auto* listener = new Listener(master);
        listener->joinOnStart = false;
        r.report.Engine()->AddToNotifyList(listener);
        ++made;
    };
    ASSERT_TRUE(r.prepare()) << r.errors().toStdString();
    EXPECT_EQ(made, 3);
    // All three listeners are gone from the list once prepare returns.
    EXPECT_TRUE(r.report.Engine()->NotifyList().empty()) << "freed with the band's run-time objects";
}

} // namespace
