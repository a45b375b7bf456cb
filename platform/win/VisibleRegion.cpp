/*
 * Computes what of a window shows on its surface as a list of disjoint rectangles. Subtract splits
 * each rectangle it hits into at most four pieces around the cut. Intersect clips each rectangle
 * and drops the empty ones. Of starts from the client area cut by every ancestor, then subtracts
 * the visible children and, at each level, the visible siblings above.
 */
#include "platform/win/VisibleRegion.h"

namespace kv {

// Cutting (40,40,60,60) from (0,0,100,100) leaves (0,0,100,40), (0,60,100,100), (0,40,40,60) and
// (60,40,100,60). The side pieces cover only the cut's rows, so the pieces do not overlap.
// Rectangles the cut misses are kept as they are.
void VisibleRegion::Subtract(std::vector<TRect>& region, const TRect& cut) {
    if (cut.IsEmpty()) return;
    std::vector<TRect> out;
    out.reserve(region.size() + 4);
    for (const TRect& r : region) {
        TRect c = r.Intersect(cut);
        if (c.IsEmpty()) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: above, below, left and right of the cut.
        if (r.Top < c.Top) out.push_back({r.Left, r.Top, r.Right, c.Top});
        if (c.Bottom < r.Bottom) out.push_back({r.Left, c.Bottom, r.Right, r.Bottom});
        if (r.Left < c.Left) out.push_back({r.Left, c.Top, c.Left, c.Bottom});
        if (c.Right < r.Right) out.push_back({c.Right, c.Top, r.Right, c.Bottom});
    }
    region = std::move(out);
}

void VisibleRegion::Intersect(std::vector<TRect>& region, const TRect& with) {
    std::vector<TRect> out;
    for (const TRect& r : region) {
        TRect c = r.Intersect(with);
        if (!c.IsEmpty()) out.push_back(c);
    }
    region = std::move(out);
}

// Child bounds are in this window's client coordinates, so they are offset by its surface origin.
// Sibling bounds are in the parent's client coordinates, so they are offset by the parent's.
// Children are listed bottom first, so every sibling after w in the list is above it. An empty
// clipped client area gives an empty region.
std::vector<TRect> VisibleRegion::Of(const Window& window, bool clipChildren, bool clipSiblings) {
    TPoint origin = window.SurfaceOrigin();
    TRect client = window.ClientRect().Offset(origin.X, origin.Y);
    // Cut by every ancestor's client area.
    for (const Window* a = window.parent; a; a = a->parent) {
        TPoint o = a->SurfaceOrigin();
        client = client.Intersect(a->ClientRect().Offset(o.X, o.Y));
    }
    std::vector<TRect> region;
    if (!client.IsEmpty()) region.push_back(client);
    for (const Window* c : window.children)
        if (clipChildren && c->IsVisible()) Subtract(region, c->bounds.Offset(origin.X, origin.Y));
    for (const Window* w = &window; clipSiblings && w->parent; w = w->parent) {
        const auto& sibs = w->parent->children;
        TPoint po = w->parent->SurfaceOrigin();
        bool above = false;
        for (const Window* s : sibs) {
            if (s == w) {
                above = true;
                continue;
            }
            if (above && s->IsVisible()) Subtract(region, s->bounds.Offset(po.X, po.Y));
        }
    }
    return region;
}

} // namespace kv
