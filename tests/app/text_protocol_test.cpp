// The protocol of the sample data file on the export matrix and as a text
// file: the table's cells follow the template's geometry, and the text file,
// read by iconv, holds each meter row on one line in the order pdftotext
// reads it from the PDF export.
#include "app/protocol_template.h"
#include "app/protocol_values.h"
#include "engine/engine_services.h"
#include "export/matrix/ie_matrix.h"
#include "export/pdf/pdf_export.h"
#include "export/text/simple_text_export.h"
#include "export/text/simple_text_page.h"
#include "report/custom_export_filter.h"
#include "report/memo_view.h"
#include "report/report.h"
#include "report/report_page.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Path of the sample data file, fixed at compile time from the source directory; the fixture's
// ProtocolValues reads its values from it.
const QString DataFile = QStringLiteral(VANTOR_SOURCE_DIR "/examples/VantorProtocol.ini");

// Runs an external program, waits up to a minute and returns what it wrote to standard output,
// decoded as UTF-8; standard error is not read.
QString output(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Keeps the matrix of the one protocol page, set up as the text export sets it up.
class MatrixFilter : public TfrxCustomExportFilter {
public:
    using TfrxCustomExportFilter::TfrxCustomExportFilter;
    // Set up by SetUpTextMatrix before the export, so the matrix is built the same way the text
    // export builds its own.
    TfrxIEMatrix matrix;
    // Every component the report hands to the filter goes straight into the matrix; nothing is
    // written to a file.
    void ExportComponent(TfrxComponent* component) override { matrix.PlaceObject(component); }
};

// Each test gets a freshly prepared report with the template loaded and the sample values
// connected; dir holds the exported files and is removed with the fixture.
struct TextProtocol : ::testing::Test {
    TfrxReport report;
    ProtocolValues values{DataFile};
    QTemporaryDir dir;

    // The order matters: services are registered before the template is loaded, and values are
    // connected before PrepareReport. Silent mode keeps the engine from opening dialogs. On
    // failure, the report's errors are printed one per line.
    void SetUp() override
    {
        RegisterEngineServices();
        report.EngineOptions().NewSilentMode = simSilent;
        LoadProtocolTemplate(report);
        ConnectProtocolValues(report, values);
        ASSERT_TRUE(report.PrepareReport()) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();
    }

    // Exports the prepared report to protocol.txt and reads it back through iconv rather than the
    // project's own code-page functions, so an outside tool checks the file's bytes.
    QString exportText(bool oem)
    {
        TfrxSimpleTextExport filter(nullptr, true);
        filter.ShowDialog = false;
        filter.ShowProgress = false;
        filter.OEMCodepage = oem;
        filter.FileName = dir.filePath(QStringLiteral("protocol.txt"));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(report.Export(&filter)) << report.Errors.Items().join(QLatin1Char('\n')).toStdString();
        int code = -1;
        // CP866 for the OEM export, CP1251 otherwise; iconv exits non-zero when the bytes do not
        // fit the named page.
        const QString text = output(QStringLiteral("iconv"), {QStringLiteral("-f"), QString::fromLatin1(oem ? "CP866" : "CP1251"),
                                                              QStringLiteral("-t"), QStringLiteral("UTF-8"), filter.FileName},
                                    &code);
        EXPECT_EQ(code, 0) << "iconv refuses the text file";
        return text;
    }

    // The tokens of meter i (1 to 8) as the protocol prints them.
    QStringList meterTokens(int i) const
    {
        // The first token is the meter's number with a dot, e.g. "3." for i = 3, followed by the
        // values stored under Counter3, K3max, K3mid and K3min.
        QStringList tokens{QStringLiteral("%1.").arg(i)};
        for (const char* key : {"Counter%1", "K%1max", "K%1mid", "K%1min"})
            tokens += values.Value(QString::fromLatin1(key).arg(i)).toString();
        return tokens;
    }
};

// The boundaries the template's objects make: every left and right (or top
// and bottom) edge, a run of edges closer than half a pixel counted once.
std::vector<double> boundaries(const std::vector<std::pair<double, double>>& extents)
{
    // All edges go into one list; sorting puts near-equal edges next to each other so they can be
    // merged.
    std::vector<double> edges;
    for (const auto& [from, to] : extents) {
        edges.push_back(from);
        edges.push_back(to);
    }
    std::sort(edges.begin(), edges.end());
    std::vector<double> merged;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // An edge is skipped when the next one lies within 0.5, so each run keeps only its last
        // edge. For example, 10, 10.2, 10.4, 30 gives 10.4 and 30. Gaps are measured between
        // neighbours, so a chain of small steps collapses even if its ends are further apart.
        if (i + 1 < edges.size() && edges[i + 1] - edges[i] < 0.5)
            continue;
        merged.push_back(edges[i]);
    }
    return merged;
}

int boundariesBetween(const std::vector<double>& edges, double from, double to)
{
    // The 0.5 margin leaves out edges that merely coincide with the object's own bounds. For
    // example, edges {0, 50, 100, 150} with from 0 and to 150 count 50 and 100, giving 2.
    return int(std::count_if(edges.begin(), edges.end(), [&](double e) { return e > from + 0.5 && e < to - 0.5; }));
}

} // namespace

TEST_F(TextProtocol, TableCellsFollowTheTemplate)
{
    // The template's own geometry: the objects of its page, before preparing.
    std::vector<std::pair<double, double>> across, down;
    // Only memos add extents; the correction header is picked out by its text prefix.
    const TfrxMemoView* correction = nullptr;
    for (TfrxComponent* c : report.AllObjects()) {
        auto* memo = ClassCast<TfrxMemoView>(c);
        if (!memo)
            continue;
        // The extents are the template's geometry, taken before any preparing or exporting.
        across.emplace_back(memo->Left(), memo->Left() + memo->Width());
        down.emplace_back(memo->Top(), memo->Top() + memo->Height());
        if (memo->Text().startsWith(QStringLiteral("Коррекция")))
            correction = memo;
    }
    ASSERT_NE(correction, nullptr);
    const std::vector<double> columns = boundaries(across);
    // "Коррекция, %" spans as many columns as boundaries lie inside it, plus one.
    const int correctionColumns =
        boundariesBetween(columns, correction->Left(), correction->Left() + correction->Width()) + 1;

    // Configured as the text export configures its matrix, so its columns and rows should match
    // the template's distinct boundaries.
    MatrixFilter filter(nullptr, true);
    filter.ShowDialog = false;
    filter.ShowProgress = false;
    SetUpTextMatrix(filter.matrix);
    ASSERT_TRUE(report.Export(&filter));
    TfrxIEMatrix& m = filter.matrix;
    // Build must run after the export and before any count or entry is queried.
    m.Build();
    EXPECT_EQ(m.ColumnCount(), int(columns.size()));
    EXPECT_EQ(m.RowCount(), int(boundaries(down).size()));

    // Finds the first placed entry whose text lines, joined by spaces, equal the text. A miss
    // records a failure and returns an empty span, so the test goes on.
    auto entryOf = [&](const QString& text) {
        for (int i = 0; i < m.EntryCount(); ++i) {
            if (m.EntryPlaced(i) && m.EntryObject(i)->Text.join(u' ') == text)
                return m.EntrySpan(i);
        }
        ADD_FAILURE() << "no cell shows " << text.toStdString();
        return TfrxIEMSpan{};
    };
    const TfrxIEMSpan qmax = entryOf(QStringLiteral("Расход Qmax"));
    const TfrxIEMSpan qmid = entryOf(QStringLiteral("Расход 0,2 Qmax"));
    const TfrxIEMSpan qmin = entryOf(QStringLiteral("Расход Qmin"));
    // The three flow-rate heads must share a row and sit side by side, with each one starting
    // where the previous one ends.
    EXPECT_EQ(qmax.Y, qmid.Y);
    EXPECT_EQ(qmax.Y, qmin.Y) << "the three flow rates head one row";
    EXPECT_EQ(qmax.X + qmax.SpanX, qmid.X);
    EXPECT_EQ(qmid.X + qmid.SpanX, qmin.X);
    const TfrxIEMSpan header = entryOf(QStringLiteral("Коррекция, %"));
    EXPECT_EQ(header.X, qmax.X);
    // The header's column span must equal the count taken from the template's own boundaries.
    EXPECT_EQ(header.SpanX, correctionColumns);
    EXPECT_EQ(header.X + header.SpanX, qmin.X + qmin.SpanX) << "\"Коррекция, %\" spans exactly the three flow rates";
    EXPECT_EQ(header.Y + header.SpanY, qmax.Y) << "and stands right above them";

    // A value may repeat in another row: each is looked for in its own.
    auto inRow = [&](const QString& text, int row) {
        for (int i = 0; i < m.EntryCount(); ++i) {
            if (m.EntryPlaced(i) && m.EntrySpan(i).Y == row && m.EntryObject(i)->Text.join(u' ') == text)
                return true;
        }
        return false;
    };
    // Starting from the heads' row means the first meter must lie below the heads.
    int previousRow = qmax.Y;
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        const QStringList tokens = meterTokens(i);
        // Each meter is located by its "i." token; its other tokens must then stand in that same
        // row.
        const TfrxIEMSpan number = entryOf(tokens[0]);
        EXPECT_GT(number.Y, previousRow) << "the meters come in order, below the heads";
        previousRow = number.Y;
        for (const QString& token : tokens.mid(1))
            EXPECT_TRUE(inRow(token, number.Y)) << token.toStdString();
    }
}

TEST_F(TextProtocol, TextFileHoldsEachMeterRowInTheOrderOfThePdf)
{
    // The text file is decoded from CP1251, and the PDF of the same prepared report is exported
    // for comparison.
    const QString text = exportText(false);
    TfrxPDFExport pdf(nullptr, true);
    pdf.ShowDialog = false;
    pdf.ShowProgress = false;
    pdf.FileName = dir.filePath(QStringLiteral("protocol.pdf"));
    ASSERT_TRUE(report.Export(&pdf));
    int code = -1;
    // -layout keeps the page's horizontal arrangement, and "-" sends the text to standard output,
    // where output() collects it.
    const QString layout = output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf.FileName, QStringLiteral("-")}, &code);
    ASSERT_EQ(code, 0);

    // The text export separates pages with form feeds, so exactly one is expected.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << "one page";
    for (const char* fixed : {"Протокол", "Коррекция, %", "Расход 0,2 Qmax", "№ счётчика", "°С"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(fixed))) << fixed;
    // The flow rates stand in the heads' cells, under their transparent texts.
    for (const char* key : {"Qmax", "Qmid", "Qmin"})
        EXPECT_TRUE(text.contains(values.Value(QString::fromLatin1(key)).toString())) << key;

    // The tokens of a line in the order they stand on it.
    auto order = [](const QString& line, QStringList tokens) {
        // Tokens are sorted by where " token " first occurs. The spaces stop "1." from matching
        // inside "11.". A missing token has index -1 and sorts first.
        std::sort(tokens.begin(), tokens.end(), [&](const QString& a, const QString& b) {
            return line.indexOf(QLatin1Char(' ') + a + QLatin1Char(' ')) < line.indexOf(QLatin1Char(' ') + b + QLatin1Char(' '));
        });
        return tokens;
    };
    auto lineWith = [](const QString& page, const QString& token) {
        // Splits on runs of CR, LF and FF, and returns the first line containing the token with
        // its whitespace collapsed and padded with spaces, so tokens at either end still match.
        for (const QString& line : page.split(QRegularExpression(QStringLiteral("[\r\n\f]+")))) {
            if (line.contains(token))
                return QLatin1Char(' ') + line.simplified() + QLatin1Char(' ');
        }
        return QString();
    };
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        const QStringList tokens = meterTokens(i);
        // The line is found by the counter value, tokens[1], in both the PDF's text and the
        // exported text.
        const QString inPdf = lineWith(layout, tokens[1]);
        const QString inText = lineWith(text, tokens[1]);
        for (const QString& token : tokens) {
            EXPECT_TRUE(inPdf.contains(QLatin1Char(' ') + token + QLatin1Char(' '))) << inPdf.toStdString();
            EXPECT_TRUE(inText.contains(QLatin1Char(' ') + token + QLatin1Char(' '))) << inText.toStdString();
        }
        // Both lines must hold the tokens in the same left-to-right order.
        EXPECT_EQ(order(inText, tokens), order(inPdf, tokens));
    }
}

TEST_F(TextProtocol, OemTextFileIsReadAsCp866)
{
    // The OEM export is decoded as CP866; its fixed texts must come back whole.
    const QString text = exportText(true);
    for (const char* fixed : {"Протокол", "Коррекция, %", "№ счётчика", "°С", "Кузнецова Н.П."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(fixed))) << fixed;
}
