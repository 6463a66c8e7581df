#pragma once
// The drafts tab before the first draft of the listing language: the listing now (never
// for an idea) and one card per goal to come (reach, top, brand) in a responsive grid,
// then a centred line saying what will appear.
#include "app/core/records/domain_records.h"
#include "app/core/util/enums.h"
#include "app/keywords/listings/listing_held_count.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class DraftsPageController;
class ResponsiveCardGrid;

// What the pieces read of the page.
struct DraftsAheadInput
{
    std::optional<StoreListing> listing; // the open app's, in the workspace's market
    EStore store = EStore::appStore; // of the workspace's market
    std::optional<ListingHeldCount> heldCount;
    bool isIdea = false;
    bool operator==(const DraftsAheadInput &) const = default;
};

DraftsAheadInput draftsAheadInputOf(const DraftsPageController &page);

class DraftsAhead : public QWidget
{
    Q_OBJECT
public:
    explicit DraftsAhead(const DraftsAheadInput &input, QWidget *parent = nullptr);
    explicit DraftsAhead(const DraftsPageController &page, QWidget *parent = nullptr);

    // Shows other values; nothing is rebuilt when they are the same.
    void setInput(const DraftsAheadInput &input);

    ResponsiveCardGrid *grid() const { return m_grid; }
    QLabel *footer() const { return m_footer; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    DraftsAheadInput m_input;
    ResponsiveCardGrid *m_grid;
    QLabel *m_footer;
};

} // namespace quorvel
