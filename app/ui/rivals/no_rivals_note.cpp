/*
 * Builds the notice shown where no competitor is followed yet. rivalSuggestions picks candidates
 * from keyword rows, and the widget turns them into chips that hand their app card to the follow
 * callback. Chips and the optional find button share one container, which is passed to an
 * EmptyState with the title and one of two notes. The content is fixed at construction, so other
 * suggestions need a new widget.
 */
#include "app/ui/rivals/no_rivals_note.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/marks/empty_states.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorvel {

std::vector<TopRival> rivalSuggestions(const TrackedApp &app, const std::vector<KeywordRow> &rows,
                                       const QSet<QString> &recordIds)
{
    // The open app's own store id joins the excluded records, or it could be offered as its own
    // rival. An app without a store id adds nothing.
    QSet<QString> excluded = recordIds;
    if (app.storeId)
        excluded.insert(*app.storeId);
    return topRivalsFromResults(NoRivalsNote::maxChips, rows, excluded, app.developer);
}

NoRivalsNote::NoRivalsNote(const QString &note, const QString &noteWithSuggestions, std::vector<TopRival> suggestions,
                           std::function<void(const AppCard &)> follow, std::function<void()> findApp, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noRivalsNote"));
    const auto &texts = texts::currentTranslations().keywords().rivals();
    // The cap is applied again here because the constructor accepts a list from any caller: 8
    // suggestions become the first 5, and a shorter list stays as it is.
    if (suggestions.size() > size_t(maxChips))
        suggestions.resize(size_t(maxChips));
    auto *actions = new QWidget(this);
    auto *column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!suggestions.empty()) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(8);
        // Each chip's callback keeps its own copy of the card and of follow, because suggestions
        // and the parameters are gone once the constructor returns.
        for (const TopRival &rival : suggestions) {
            // Names are plain text: the pill draws them, never as markup.
            auto *chip = new PillButton(
                QStringLiteral("+ ") + rival.card.name, [follow, card = rival.card] { follow(card); },
                {.hint = texts.suggestHint({rival.aboveYou})}, actions);
            chip->setObjectName(QStringLiteral("rivalSuggestion"));
            chip->setMaximumWidth(190);
            chips->addWidget(chip);
            m_chips.append(chip);
        }
        chips->addStretch(1);
        column->addLayout(chips);
    }
    // An empty findApp leaves m_find null, so callers of findButton() must allow for that.
    if (findApp) {
        m_find = new PillButton(texts.findApp(), std::move(findApp), {.filled = true}, actions);
        m_find->setObjectName(QStringLiteral("rivalFindApp"));
        column->addWidget(m_find, 0, Qt::AlignCenter);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The loop above only reads suggestions, so emptiness still tells here whether chips were made
    // and which note fits.
    layout->addWidget(new EmptyState(AppIcon::users, texts.emptyTitle(),
                                     suggestions.empty() ? note : noteWithSuggestions, actions, this));
}

} // namespace quorvel
