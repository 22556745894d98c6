#include "report/view_alignment.h"

#include "report/view.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace {

// Views are ordered by the text of their Left, the way the layout has always
// ordered them: non-negative Lefts after negative ones, each group in the
// order of its formatted magnitude.
QString sortKey(double left)
{
    return left >= 0 ? QStringLiteral("1") + QString::asprintf("%9.2f", left)
                     : QStringLiteral("0") + QString::asprintf("%9.2f", -left);
}

struct Entry {
    QString key;
    TfrxView* view;
    // The passes move views sideways only, so the vertical extent is taken
    // once: the neighbour search compares every pair in the worst case, and
    // walking up the tree for each comparison would multiply that cost.
    double top;
    double height;
};

bool overlapVertically(const Entry& a, const Entry& b)
{
    constexpr double tolerance = 0.0001;
    return !(a.top >= b.top + b.height - tolerance || b.top >= a.top + a.height - tolerance);
}

} // namespace

void AlignViews(TfrxComponent& parent)
{
    // Most bands align nothing: every page rebuilt for an export passes
    // here, and the ordering below costs a formatted key per view.
    bool aligned = false;
    for (TfrxComponent* child : parent.Objects()) {
        const bool isView = child->classInfo().inheritsFrom(TfrxView::staticClassInfo());
        const auto* view = isView ? static_cast<const TfrxView*>(child) : nullptr;
        if (view && view->Align != baNone) {
            aligned = true;
            break;
        }
    }
    if (!aligned)
        return;
    std::vector<Entry> list;
    for (TfrxComponent* child : parent.Objects())
        if (child->classInfo().inheritsFrom(TfrxView::staticClassInfo())) {
            auto* view = static_cast<TfrxView*>(child);
            list.push_back({sortKey(view->Left()), view, view->AbsTop(), view->Height()});
        }
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    const int count = int(list.size());

    for (int i = 0; i < count; ++i) {
        TfrxView* view = list[i].view;
        if (view->Align != baLeft && view->Align != baWidth)
            continue;
        TfrxView* neighbour = nullptr;
        for (int j = i - 1; j >= 0 && !neighbour; --j) {
            TfrxView* candidate = list[j].view;
            if (view->Align == baWidth && candidate->Left() > view->Left())
                continue;
            if (overlapVertically(list[i], list[j]))
                neighbour = candidate;
        }
        view->SetLeft(neighbour ? neighbour->Left() + neighbour->Width() : 0);
    }

    for (int i = count - 1; i >= 0; --i) {
        TfrxView* view = list[i].view;
        if (view->Align != baRight && view->Align != baWidth)
            continue;
        TfrxView* neighbour = nullptr;
        for (int j = i + 1; j < count && !neighbour; ++j) {
            TfrxView* candidate = list[j].view;
            if (view->Align == baWidth && candidate->Left() + candidate->Width() < view->Left() + view->Width())
                continue;
            if (overlapVertically(list[i], list[j]))
                neighbour = candidate;
        }
        const double edge = neighbour ? neighbour->Left() : parent.Width();
        if (view->Align == baRight)
            view->SetLeft(edge - view->Width());
        else
            view->SetWidth(edge - view->Left());
    }

    for (TfrxComponent* child : parent.Objects()) {
        if (!child->InheritsFrom(QStringLiteral("TfrxView")))
            continue;
        auto* view = static_cast<TfrxView*>(child);
        switch (view->Align) {
        case baCenter:
            view->SetLeft((parent.Width() - view->Width()) / 2);
            break;
        case baBottom:
            view->SetTop(parent.Height() - view->Height());
            break;
        case baClient:
            view->SetBounds(0, 0, parent.Width(), parent.Height());
            break;
        default:
            break;
        }
    }
}
