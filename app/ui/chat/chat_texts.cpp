/*
 * Turns action names, JSON arguments and the saved state of the window into short display strings.
 * The functions keep no state: translations and tracked apps come in from the caller. Single
 * values go through describeActionArgument; proposalSummaryLine strings some of them together
 * behind the action's title, and chatReadLine and answerProgressText wrap that summary with an
 * error or a progress step. Names without a table entry fall through as raw text, so an unknown
 * action or section still shows something. A stored context is read leniently by
 * screenContextFromJson and put into words by screenContextLine.
 */
#include "app/ui/chat/chat_texts.h"

#include "app/core/controllers/chat_controller.h"
#include "app/keywords/charts/chart_labels.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/texts/translations.h"
#include "app/ui/core/store_labels.h"

#include <QStringList>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

QString textOf(const Json &value)
{
    // dump() would keep the quotes of a JSON string, so strings are unpacked on their own; other
    // kinds show as JSON, 12 as "12".
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// The country of a known market code, else the code.
QString marketText(const QString &code)
{
    return marketByCode(code) ? countryDisplayName(code) : code;
}

QString quoted(const QString &text, const texts::Translations &texts)
{
    return texts.common().quoted({text});
}

QString joined(const Json &list, const std::function<QString(const Json &)> &item)
{
    QStringList parts;
    for (const Json &entry : list)
        parts << item(entry);
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString agentToolTitle(const QString &action, const texts::Translations &texts)
{
    // An empty title counts as missing too, so the line never starts blank for a named action.
    const QString title = texts.chat().actions().value(action);
    return title.isEmpty() ? action : title;
}

QString describeActionArgument(const QString &key, const Json &value, const ChatApps &apps,
                               const texts::Translations &texts)
{
    const texts::OrderedTextMap words = texts.chat().words();
    if (value.is_string()) {
        const QString text = textOf(value);
        // A single "to" names an app, while a list under "to" holds markets (see the array
        // branch). That is why the type of the value is tested before its key.
        if (key == QLatin1String("app") || key == QLatin1String("idea") || key == QLatin1String("to"))
            return appNameByRef(apps, text);
        if (key == QLatin1String("market") || key == QLatin1String("from"))
            return marketText(text);
        if (key == QLatin1String("store")) {
            // A name that matches no store is shown as it was sent instead of being dropped.
            const auto store = tryEnumFromName<EStore>(text);
            return store ? storeDisplayName(*store) : text;
        }
        if (key == QLatin1String("chart")) {
            const auto kind = tryEnumFromName<EChartKind>(text);
            return kind ? chartKindLabel(*kind, texts) : text;
        }
        // Fixed words the table knows are translated; free text, such as a search phrase, passes
        // through unchanged.
        return words.contains(text) ? words.value(text) : text;
    }
    if (value.is_boolean()) {
        // Booleans share the word table under "yes" and "no"; without such an entry the plain
        // "true" or "false" shows.
        const QString word = value.get<bool>() ? QStringLiteral("yes") : QStringLiteral("no");
        return words.contains(word) ? words.value(word) : QString::fromLatin1(value.get<bool>() ? "true" : "false");
    }
    if (value.is_array()) {
        if (key == QLatin1String("keywords"))
            return joined(value, [&](const Json &item) {
                // Entries may be bare phrases or objects with their own market. The check has to
                // come first, since value() throws on anything but an object. {"keyword": "chess",
                // "market": "us"} becomes the quoted phrase with its market in brackets.
                if (!item.is_object())
                    return textOf(item);
                const QString phrase = textOf(item.value("keyword", Json("")));
                const QString market = item.contains("market") ? textOf(item["market"]) : QString();
                return quoted(phrase, texts) + QStringLiteral(" (") + marketText(market) + QLatin1Char(')');
            });
        if (key == QLatin1String("markets") || key == QLatin1String("to"))
            return joined(value, [](const Json &item) { return marketText(textOf(item)); });
        if (key == QLatin1String("phrases"))
            return joined(value, [&](const Json &item) { return quoted(textOf(item), texts); });
        return joined(value, [](const Json &item) { return textOf(item); });
    }
    if (value.is_object()) {
        QStringList parts;
        // Each entry is described under its own name, so a nested "market" still reads as a
        // country. {"market": "us", "limit": 5} gives two parts joined by "; ", the second being
        // "limit — 5".
        for (const auto &[name, entry] : value.items())
            parts << QString::fromStdString(name) + QStringLiteral(" — ") +
                    describeActionArgument(QString::fromStdString(name), entry, apps, texts);
        return parts.join(QStringLiteral("; "));
    }
    // Numbers and null end up here, as their JSON text.
    return textOf(value);
}

QString proposalSummaryLine(const QString &action, const Json &arguments, const ChatApps &apps,
                            const texts::Translations &texts)
{
    QStringList parts{agentToolTitle(action, texts)};
    // The order of this list decides the order of the line, not the order in the arguments: an app
    // stands before its market even when the market was sent first. Arguments under other keys are
    // left out.
    if (arguments.is_object())
        for (const char *key : {"app", "idea", "market", "keyword", "phrase", "term", "query", "category", "chart"}) {
            // An explicit null counts as absent; described, it would put the word "null" into the
            // line.
            const auto found = arguments.find(key);
            if (found != arguments.end() && !found->is_null())
                parts << describeActionArgument(QString::fromLatin1(key), *found, apps, texts);
        }
    return parts.join(QStringLiteral(" · "));
}

ChatReadLine chatReadLine(const ToolCall &read, const ChatApps &apps, const texts::Translations &texts)
{
    ChatReadLine line{proposalSummaryLine(read.action, read.arguments, apps, texts), read.error.has_value()};
    if (read.error)
        line.text += QStringLiteral(" — ") + texts.chat().readFailed({*read.error});
    return line;
}

QString answerProgressText(const std::optional<AnswerProgress> &progress, const ChatApps &apps,
                           const texts::Translations &texts)
{
    if (!progress)
        return texts.chat().thinking();
    // Without an action the model itself is at work. The first round reads as plain thinking, and
    // from round 2 on the number is shown.
    if (!progress->action)
        return progress->round <= 1 ? texts.chat().thinking() : texts.chat().thinkingRound({progress->round});
    QString what = proposalSummaryLine(*progress->action, progress->arguments, apps, texts);
    if (progress->step && !progress->step->isEmpty())
        what += QStringLiteral(" (") + *progress->step + QLatin1Char(')');
    return texts.chat().reading({what});
}

QString workspaceSectionLabel(const QString &section, bool idea, const texts::Translations &texts)
{
    const auto &tabs = texts.workspace().tabs();
    if (section == QLatin1String("overview"))
        return tabs.overview();
    if (section == QLatin1String("keywords"))
        return tabs.keywords();
    if (section == QLatin1String("charts"))
        return tabs.charts();
    if (section == QLatin1String("rivals"))
        return tabs.rivals();
    if (section == QLatin1String("listing"))
        return tabs.listing();
    if (section == QLatin1String("directions"))
        return tabs.directions();
    // The same section carries another label for an idea than for a tracked app.
    if (section == QLatin1String("drafts"))
        return idea ? tabs.firstListing() : tabs.drafts();
    return section;
}

QString screenContextLine(const ScreenContext &context, const texts::Translations &texts)
{
    // Without an app the remaining fields are ignored, even if some are set.
    if (!context.appId)
        return texts.chat().allApps();
    QStringList parts{context.appName};
    if (context.section)
        parts << workspaceSectionLabel(*context.section, context.kind == EAppKind::idea, texts);
    parts << (context.marketCode ? countryDisplayName(*context.marketCode) : texts.chat().allCountries());
    if (context.keyword)
        parts << quoted(*context.keyword, texts);
    if (context.pickedCount > 0)
        parts << texts.chat().picked({context.pickedCount});
    if (context.chart) {
        // Kept as "market/category/kind"; a text of another form shows as it is.
        const QStringList chart = context.chart->split(QLatin1Char('/'));
        // "us/games/x" splits into market, category and kind. If x is no known kind, the whole
        // text stands in for the kind while "games" is still passed as the category; with fewer or
        // more than three parts the category stays empty.
        const auto kind = chart.size() == 3 ? tryEnumFromName<EChartKind>(chart[2]) : std::nullopt;
        const QString kindLabel = kind ? chartKindLabel(*kind, texts) : *context.chart;
        const QString category = chart.size() == 3 ? chart[1] : QString();
        // Category labels depend on the store, so without one the raw category is used.
        const QString categoryLabel = context.store ? storeCategoryLabel(*context.store, category, texts) : category;
        parts << texts.chat().chartShown({kindLabel, categoryLabel});
    }
    return parts.join(QStringLiteral(" · "));
}

ScreenContext screenContextFromJson(const Json &json)
{
    ScreenContext context;
    if (!json.is_object())
        return context;
    // A field of the wrong type is treated like a missing one, so an odd stored context loses that
    // field instead of throwing.
    auto text = [&](const char *key) -> std::optional<QString> {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_string())
            return std::nullopt;
        return QString::fromStdString(found->get<std::string>());
    };
    context.appId = text("appId");
    context.appName = text("appName").value_or(QString());
    if (const auto store = text("store"))
        context.store = tryEnumFromName<EStore>(*store);
    // An unknown kind leaves the field empty, and screenContextLine then labels the sections as
    // for an app that is no idea.
    if (const auto kind = text("kind"))
        context.kind = tryEnumFromName<EAppKind>(*kind);
    context.section = text("section");
    context.marketCode = text("market");
    // The phrase sits one level down, as in {"keyword": {"keyword": "chess"}}; a plain string at
    // the outer level is ignored.
    if (const auto keyword = json.find("keyword"); keyword != json.end() && keyword->is_object())
        if (const auto phrase = keyword->find("keyword"); phrase != keyword->end() && phrase->is_string())
            context.keyword = QString::fromStdString(phrase->get<std::string>());
    // Whole numbers alone are taken: 3 is read, 3.0 is stored as a float and skipped.
    if (const auto count = json.find("pickedCount"); count != json.end() && count->is_number_integer())
        context.pickedCount = count->get<int>();
    context.chart = text("chart");
    return context;
}

std::optional<QString> chatModeNote(const ChatMode &mode, const texts::Translations &texts)
{
    // The order matters: with both on there is no note, so each later test finds at least one
    // switch off and the last line is left with neither.
    if (mode.expert && mode.tools)
        return std::nullopt;
    if (mode.expert)
        return texts.chat().mode().withoutData();
    if (mode.tools)
        return texts.chat().mode().withoutBase();
    return texts.chat().mode().withoutBoth();
}

} // namespace quorvel
