#pragma once
// A phrase as the title of a line: the dot of its place in the listing when known, the
// title cut with an ellipsis (secondary when dimmed) taking no more room than it needs,
// the brand badge when asked, then a trailing piece; under it an optional subtitle.
#include "app/core/util/enums.h"

#include <QWidget>

#include <optional>

namespace quorvel {

class LineLabel;
class SpotDot;
class TagBadge;

class PhraseTitleRow : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        QString title;
        std::optional<EListingSpot> spot;
        EStore store = EStore::appStore;
        bool dimmed = false;
        bool badge = false;
        std::optional<QString> subtitle;
    };

    // The row takes over the trailing piece, which may be null.
    PhraseTitleRow(const Look &look, QWidget *trailing, QWidget *parent = nullptr);

    SpotDot *spotDot() const { return m_spot; }
    LineLabel *title() const { return m_title; }
    TagBadge *badge() const { return m_badge; }
    LineLabel *subtitle() const { return m_subtitle; }

private:
    SpotDot *m_spot = nullptr;
    LineLabel *m_title = nullptr;
    TagBadge *m_badge = nullptr;
    LineLabel *m_subtitle = nullptr;
};

} // namespace quorvel
