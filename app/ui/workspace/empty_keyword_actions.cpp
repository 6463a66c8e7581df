/*
 * Builds a centred row of buttons for finding keywords, stopping a search, bringing keywords from
 * another market and showing hidden ones. The constructor picks the buttons once from its inputs
 * and nothing here changes them later, so new inputs need a new widget. stateKey boils inputs down
 * to a string that can be compared, and bringSources gives the key and the menu the same sources
 * in the same order.
 */
#include "app/ui/workspace/empty_keyword_actions.h"

#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"
#include "app/ui/keywords/page_pill.h"
#include "app/ui/keywords/wrap_layout.h"

#include <algorithm>

namespace quorvel {

namespace {

int countOf(const std::map<QString, int> &counts, const QString &market)
{
    const auto found = counts.find(market);
    // A market without an entry counts as 0.
    return found == counts.end() ? 0 : found->second;
}

PagePillLook sparkleLook(const QWidget *widget, bool enabled)
{
    PagePillLook look;
    look.icon = AppIcon::sparkle;
    look.iconColour = enabled ? paletteViolet(widget) : paletteMuted(widget);
    look.iconSide = 16;
    look.expandMark = false;
    look.greatestLabelWidth = 300;
    return look;
}

} // namespace

QStringList EmptyKeywordActions::bringSources(const EmptyKeywordActionsInputs &inputs)
{
    QStringList sources = marketsWithKeywords(inputs.app, inputs.marketCode, inputs.counts);
    // Most keywords first. The sort is stable, so equal counts keep the order marketsWithKeywords
    // gave: A 5, B 9, C 5 become B, A, C.
    std::stable_sort(sources.begin(), sources.end(), [&](const QString &a, const QString &b) {
        return countOf(inputs.counts, a) > countOf(inputs.counts, b);
    });
    return sources;
}

QString EmptyKeywordActions::stateKey(const EmptyKeywordActionsInputs &inputs)
{
    QStringList parts;
    parts << (inputs.allMarkets ? QStringLiteral("all") : inputs.marketCode);
    // Whether something is hidden matters here, not how much: going from 3 hidden to 5 leaves the
    // key as it was.
    parts << QString::number(inputs.hidden > 0);
    if (inputs.allMarkets) {
        parts << QString::number(!inputs.tasks.isEmpty());
    } else {
        parts << QString::number(hasFindTaskFor(inputs.tasks, inputs.marketCode));
        // The count and the task flag follow the market code directly. For market "us" with
        // nothing hidden, no find task and a source "de" of 12 keywords already being brought
        // over, the key is "us|0|0|de121".
        for (const QString &source : bringSources(inputs))
            parts << source + QString::number(countOf(inputs.counts, source)) +
                    QString::number(hasBringTaskFor(inputs.tasks, source, inputs.marketCode));
    }
    return parts.join(u'|');
}

EmptyKeywordActions::EmptyKeywordActions(EmptyKeywordActionsInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("emptyActions"));
    auto *row = new WrapLayout(8, 8, this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setCentred(true);
    const auto &texts = texts::currentTranslations();
    const auto &ai = texts.keywords().ai();
    const QString current = m_inputs.marketCode;
    const QString country = countryDisplayName(current);
    const auto find = [this](FindKeywordsScope scope) {
        // The returned handler holds its own copy of the callback and the scope, so it does not
        // reach back into this widget. An empty callback makes the press do nothing.
        return [find = m_inputs.find, scope] {
            if (find)
                find(scope);
        };
    };

    // The order of the tests matters: any task at all puts the stop button in place of the find
    // pill. After that an idea searches all markets whatever their number, an app with 0 or 1
    // market searches the current one and names its country, and an app with 2 or more searches
    // all.
    if (m_inputs.allMarkets) {
        if (!m_inputs.tasks.isEmpty()) {
            m_stop = new PillButton(texts.common().stop(), m_inputs.stop, {}, this);
            m_stop->setObjectName(QStringLiteral("stopSearch"));
        } else if (m_inputs.app.kind == EAppKind::idea) {
            m_find = new PagePill(ai.button(), sparkleLook(this, true), find(FindKeywordsScope::all), this);
        } else if (m_inputs.app.markets.size() < 2) {
            m_find = new PagePill(ai.find({country}), sparkleLook(this, true), find(FindKeywordsScope::current), this);
        } else {
            m_find = new PagePill(ai.findAll(), sparkleLook(this, true), find(FindKeywordsScope::all), this);
        }
    } else {
        const bool covered = hasFindTaskFor(m_inputs.tasks, current);
        m_find = new PagePill(covered ? texts.keywords().empty().lookingTitle() : ai.find({country}),
                              sparkleLook(this, !covered), find(FindKeywordsScope::current), this);
        // While a find task covers this market the pill stays in the row, muted and disabled, with
        // the looking title as its label.
        m_find->setEnabled(!covered);
        const QStringList sources = bringSources(m_inputs);
        if (!sources.isEmpty()) {
            PagePillLook look;
            look.hint = ai.bringFromHint();
            // The menu works from copies, so its counts and disabled entries show how things stood
            // when the row was built, however late it is opened.
            const EmptyKeywordActionsInputs state = m_inputs;
            auto entries = [state, sources] {
                QList<MenuEntry> made;
                for (const QString &source : sources) {
                    MenuEntry entry;
                    entry.text = marketFlag(source) + QStringLiteral("  ") + countryDisplayName(source) +
                        QStringLiteral(" · ") + QString::number(countOf(state.counts, source));
                    entry.value = source;
                    // A source already being brought to this market stays listed but cannot be
                    // chosen a second time.
                    entry.enabled = !hasBringTaskFor(state.tasks, source, state.marketCode);
                    made.append(entry);
                }
                return made;
            };
            auto chosen = [bring = m_inputs.bring, current](const QVariant &value) {
                // The chosen entry's value is the source market; the target is a list holding just
                // the market this row was built for.
                if (bring)
                    bring(value.toString(), {current});
            };
            m_bring = new PagePill(ai.bringFrom(), look, entries, chosen, {}, this);
            m_bring->setObjectName(QStringLiteral("bringFrom"));
        }
    }
    // m_find is null when the stop button took its place.
    if (m_find)
        m_find->setObjectName(QStringLiteral("findKeywords"));
    if (m_inputs.hidden > 0) {
        m_showHidden = new PillButton(texts.keywords().empty().showHidden(), m_inputs.showHidden, {}, this);
        m_showHidden->setObjectName(QStringLiteral("showHidden"));
    }
    // This list sets the order in the row; buttons that were not made are null and left out.
    for (QWidget *button : {m_stop, m_find, static_cast<QWidget *>(m_bring), m_showHidden})
        if (button)
            row->addWidget(button);
}

} // namespace quorvel
