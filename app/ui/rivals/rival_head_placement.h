#pragma once
// The competitors' column heads over a table that pages its columns: the heads of the
// columns in sight stand in their cells, the others are hidden.
#include "app/keywords/rivals/rival_columns.h"
#include "app/ui/store_widgets/app_card_menu.h"

#include <QList>
#include <QRect>

#include <functional>

namespace quorvel {

// `cellOf` gives the head's place for the column's index among those in sight.
void placeRivalHeads(const QList<AppCardMenu *> &heads, const RivalColumnWindow &window,
                     const std::function<QRect(int shown)> &cellOf);

} // namespace quorvel
