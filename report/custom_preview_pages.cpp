#include "report/custom_preview_pages.h"

#include "report/report_page.h"

// A store that cannot hand pages over while the engine runs.
bool TfrxCustomPreviewPages::OpenPageStream(std::function<bool()> /*starting*/) { return false; }
std::unique_ptr<TfrxReportPage> TfrxCustomPreviewPages::NextStreamedPage(int& /*index*/) { return nullptr; }
int TfrxCustomPreviewPages::WaitForStreamEnd() { return -1; }
void TfrxCustomPreviewPages::AbandonPageStream() {}
void TfrxCustomPreviewPages::EndPageStream(bool /*completed*/) {}
bool TfrxCustomPreviewPages::ClosePageStream() { return false; }
