#include "capture/PlainPageLayout.h"

QList<PlainPageLayout::Place> PlainPageLayout::place(const QList<double> &heights, double H,
                                                     double T)
{
    QList<Place> out;
    out.reserve(heights.size());
    const double limit = H - 2 * T;
    int page = 0;
    double y = T;
    bool pageUsed = false;
    for (double height : heights) {
        // A line too tall for any page goes on the page it starts, not after an empty one.
        if (y + height > limit && pageUsed) {
            ++page;
            y = T;
        }
        out.append({page, y});
        pageUsed = true;
        y += height + T / 8;
    }
    return out;
}
