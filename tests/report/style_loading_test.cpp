#include "report/data_band.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// A text object that names a style but has its own look keeps that look
// through a save and a load: the file carries both, and the style must not
// overwrite what follows it in the same element.
TEST(StyleLoading, OwnLookOfAStyledTextReadsBack)
{
    TfrxReport report;
    TfrxStyleItem* head = report.Styles().Add();
    head->SetName(QStringLiteral("Head"));
    head->Color = clRed;
    auto* page = new TfrxReportPage(&report);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    auto* memo = new TfrxMemoView(band);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetStyle(QStringLiteral("Head"));
    ASSERT_EQ(memo->Color, clRed) << "naming a style outside loading applies it";
    memo->Color = clBlue;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    report.SaveToStream(buffer);
    buffer.close();
    buffer.open(QIODevice::ReadOnly);

    TfrxReport back;
    back.LoadFromStream(buffer);
    auto* loaded = dynamic_cast<TfrxMemoView*>(back.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Style(), QStringLiteral("Head"));
    EXPECT_EQ(loaded->Color, clBlue);
}

} // namespace
