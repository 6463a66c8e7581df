/*
 * Matches each head to its column by list position, so heads must be in the same order as the
 * columns that the window counts.
 */
#include "app/ui/rivals/rival_head_placement.h"

namespace quorvel {

void placeRivalHeads(const QList<AppCardMenu *> &heads, const RivalColumnWindow &window,
                     const std::function<QRect(int shown)> &cellOf)
{
    for (int i = 0; i < int(heads.size()); ++i) {
        // With first 2 and shown 3, heads 2, 3 and 4 take cells 0, 1 and 2.
        const int shown = i - window.first;
        AppCardMenu *head = heads[i];
        if (shown < 0 || shown >= window.shown) {
            head->hide();
            continue;
        }
        head->setGeometry(cellOf(shown));
        head->show();
    }
}

} // namespace quorvel
