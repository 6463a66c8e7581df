#pragma once

#include "app/core/records/domain_records.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class PillButton;

// What a competitor's card shows of its standing on the keywords.
struct RivalCardNumbers
{
    AppCard card;
    int keywords = 0;
    int above = 0;
    std::optional<double> typicalRank;
};

struct RivalCardActions
{
    std::function<void(const AppCard &)> follow;
    std::function<void(const AppCard &)> unfollow;
    std::function<void(const AppCard &)> ignore;
};

// A competitor as a card: its name (marked when it is a leader with a low rating), who
// makes it and how big it is, its keywords, how often it is above the app and its typical
// place, and unfollow, or follow and ignore.
class RivalCard : public QWidget
{
    Q_OBJECT
public:
    RivalCard(RivalCardNumbers numbers, EStore store, bool followed, bool idea, RivalCardActions actions,
              QWidget *parent = nullptr);

    const AppCard &card() const { return m_numbers.card; }
    bool lowRatingShown() const { return m_lowRating; }
    QString typicalText() const;
    // Null when the card does not offer it.
    PillButton *followButton() const { return m_follow; }
    PillButton *unfollowButton() const { return m_unfollow; }
    PillButton *ignoreButton() const { return m_ignore; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RivalCardNumbers m_numbers;
    bool m_lowRating = false;
    PillButton *m_follow = nullptr;
    PillButton *m_unfollow = nullptr;
    PillButton *m_ignore = nullptr;
};

} // namespace quorvel
