/*
 * Builds a menu of ways to add keywords and runs the one picked. Each entry carries a string
 * value, and that string is the only link between building the menu and acting on a pick. State is
 * read through the input callbacks at both moments, so a pick works with the app, market and
 * counts of that time and not with those the menu was built from.
 */
#include "app/ui/workspace/ways_to_add_menu.h"

#include "app/sources/markets/market_names.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/market_label.h"

namespace quorvel {

namespace {

// The values of the fixed entries. The entries for other markets use the market code as their
// value, and choose compares these words first, so no market code may equal one of them.
const QString findValue = QStringLiteral("find");
const QString findManyValue = QStringLiteral("findMany");
const QString hintsValue = QStringLiteral("hints");
const QString importValue = QStringLiteral("import");
const QString pasteValue = QStringLiteral("paste");
const QString spreadValue = QStringLiteral("spread");
constexpr int menuMostWidth = 600;

MenuEntry menuEntry(QString text, QString value, std::optional<AppIcon> icon, bool enabled = true)
{
    MenuEntry entry;
    entry.text = std::move(text);
    entry.value = std::move(value);
    entry.icon = icon;
    entry.secondaryIcon = true;
    entry.enabled = enabled;
    return entry;
}

// A market missing from the map counts as 0.
int countOf(const std::map<QString, int> &counts, const QString &market)
{
    const auto found = counts.find(market);
    return found == counts.end() ? 0 : found->second;
}

PagePillLook waysLook(const QWidget *widget, const QString &country)
{
    PagePillLook look;
    look.icon = AppIcon::sparkle;
    look.iconColour = paletteViolet(widget);
    look.iconSide = 16;
    look.expandMark = true;
    look.hint = texts::currentTranslations().keywords().ai().hint({country});
    return look;
}

} // namespace

// The base class is set up before m_inputs, so the hint takes the market from the parameter, which
// has not been moved from yet. The two lambdas use the members, so they must not run before
// construction ends. A compact button has an empty label, and its hint has to say what it is for.
WaysToAddMenu::WaysToAddMenu(WaysToAddInputs inputs, bool compact, QWidget *parent)
    : PagePill(
          compact ? QString() : texts::currentTranslations().keywords().ai().button(),
          waysLook(parent, countryDisplayName(inputs.marketCode ? inputs.marketCode() : QString())),
          [this] { return entries(); }, [this](const QVariant &value) { choose(value); },
          // The spread's line names a country and a count: room for it whole.
          MenuOptions{.current = std::nullopt, .maxSize = QSize(menuMostWidth, QWIDGETSIZE_MAX)}, parent)
    , m_inputs(std::move(inputs))
    , m_compact(compact)
{
    setObjectName(QStringLiteral("waysToAdd"));
}

// Passes the present label back unchanged, so a compact button stays without text while its hint
// is renewed.
void WaysToAddMenu::refreshHint()
{
    setLabelAndLook(label(),
                    waysLook(this, countryDisplayName(m_inputs.marketCode ? m_inputs.marketCode() : QString())));
}

QList<MenuEntry> WaysToAddMenu::entries() const
{
    const std::optional<TrackedApp> app = m_inputs.app ? m_inputs.app() : std::nullopt;
    if (!app)
        return {};
    const auto &texts = texts::currentTranslations();
    const auto &ai = texts.keywords().ai();
    const QString current = m_inputs.marketCode();
    const QString country = countryDisplayName(current);
    const std::map<QString, int> counts = m_inputs.counts ? m_inputs.counts() : std::map<QString, int>{};
    const QList<TaskRecord> tasks = m_inputs.tasks ? m_inputs.tasks() : QList<TaskRecord>{};
    const QStringList withKeywords = marketsWithKeywords(*app, current, counts);
    const QStringList withoutKeywords = marketsWithoutKeywords(*app, current, counts);
    // A spread needs both ends: at least one market without keywords, and at least one keyword in
    // the current market to bring there.
    const bool canSpread = !withoutKeywords.isEmpty() && countOf(counts, current) >= 1;

    QList<MenuEntry> entries;
    entries.append(menuEntry(ai.find({country}), findValue, AppIcon::sparkle, !hasFindTaskFor(tasks, current)));
    // With a single market this entry would offer no more than the one above. It stays enabled as
    // long as one market has no find task: with two markets and one of them busy, it can still be
    // picked.
    if (app->markets.size() > 1) {
        const bool someFree = std::any_of(app->markets.begin(), app->markets.end(),
                                          [&](const QString &market) { return !hasFindTaskFor(tasks, market); });
        entries.append(menuEntry(ai.findMany(), findManyValue, AppIcon::worldSearch, someFree));
    }
    // The suggestions are left out when they are not available, while the file and the table below
    // stay in the menu, disabled and with a hint that gives the reason.
    if (m_inputs.hintsAvailable && m_inputs.hintsAvailable())
        entries.append(menuEntry(texts.keywords().hints().menu(), hintsValue, AppIcon::listSearch));
    MenuEntry fromFile =
        menuEntry(texts.exchange().import().menu(), importValue, AppIcon::upload, bool(m_inputs.importFile));
    if (!m_inputs.importFile)
        fromFile.hint = texts.workspace().missing().fileImport();
    entries.append(fromFile);
    MenuEntry paste =
        menuEntry(texts.exchange().import().pasteMenu(), pasteValue, AppIcon::clipboard, bool(m_inputs.pasteTable));
    if (!m_inputs.pasteTable)
        paste.hint = texts.workspace().missing().tablePaste();
    entries.append(paste);
    // One entry for each market to bring from, under a title that can't be picked. The title has
    // no value, so it can't be mistaken for a market.
    if (!withKeywords.isEmpty()) {
        MenuEntry header;
        header.text = ai.bringHeader({country});
        header.note = MenuEntry::Note::sectionTitle;
        header.enabled = false;
        header.dividerBefore = true;
        entries.append(header);
        for (const QString &market : withKeywords) {
            const QString text = marketFlag(market) + QStringLiteral("  ") + countryDisplayName(market) +
                QStringLiteral(" · ") + QString::number(countOf(counts, market));
            // The task check takes the source first and the target second: here from the other
            // market to the current one, in the spread below the other way round.
            entries.append(menuEntry(text, market, std::nullopt, !hasBringTaskFor(tasks, market, current)));
        }
    }
    if (canSpread) {
        // Enabled while at least one target has no bring running from the current market. The
        // number in the text counts all the targets, busy ones too: with 4 targets and 1 busy it
        // still says 4.
        const bool someFree = std::any_of(withoutKeywords.begin(), withoutKeywords.end(), [&](const QString &market) {
            return !hasBringTaskFor(tasks, current, market);
        });
        MenuEntry spread = menuEntry(ai.spread({qint64(withoutKeywords.size()), country}), spreadValue,
                                     AppIcon::arrowsSplit, someFree);
        spread.dividerBefore = true;
        entries.append(spread);
    }
    return entries;
}

// Ignores a pick when no app is open or when its callback is unset, so an unset action ends
// quietly here.
void WaysToAddMenu::choose(const QVariant &value)
{
    const std::optional<TrackedApp> app = m_inputs.app ? m_inputs.app() : std::nullopt;
    if (!app)
        return;
    const QString picked = value.toString();
    const QString current = m_inputs.marketCode();
    if (picked == findValue || picked == findManyValue) {
        if (m_inputs.find)
            m_inputs.find(picked == findValue ? FindKeywordsScope::current : FindKeywordsScope::several);
    } else if (picked == hintsValue) {
        if (m_inputs.storeHints)
            m_inputs.storeHints();
    } else if (picked == importValue) {
        if (m_inputs.importFile)
            m_inputs.importFile();
    } else if (picked == pasteValue) {
        if (m_inputs.pasteTable)
            m_inputs.pasteTable();
    } else if (picked == spreadValue) {
        // The targets are worked out again from fresh counts, so a market that got keywords while
        // the menu was open is judged by its new count.
        const std::map<QString, int> counts = m_inputs.counts ? m_inputs.counts() : std::map<QString, int>{};
        if (m_inputs.bring)
            m_inputs.bring(current, marketsWithoutKeywords(*app, current, counts));
    } else if (app->markets.contains(picked) && m_inputs.bring) {
        m_inputs.bring(picked, {current});
    }
}

} // namespace quorvel
