#include "app/ai/actions/tool_arguments.h"

#include "app/core/util/operation_error.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

const texts::AgentTexts &agentTexts()
{
    return texts::currentTranslations().agent();
}

const ToolArgs *argOf(const ToolArgs &args, const QString &name)
{
    if (!args.is_object())
        return nullptr;
    const auto found = args.find(name.toStdString());
    if (found == args.end() || found->is_null())
        return nullptr;
    return &*found;
}

[[noreturn]] void wrongValue(const QString &name)
{
    throw OperationError(EActionFailure::invalid, agentTexts().wrong({.argument = name}));
}

} // namespace

bool hasToolArg(const ToolArgs &args, const QString &name)
{
    return argOf(args, name) != nullptr;
}

std::optional<QString> toolArgOptionalText(const ToolArgs &args, const QString &name)
{
    const ToolArgs *value = argOf(args, name);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongValue(name);
    return QString::fromStdString(value->get<std::string>()).trimmed();
}

QString appMarketArg(const TrackedApp &app, const QString &value)
{
    const QString code = value.trimmed().toLower();
    if (app.markets.contains(code))
        return code;
    // A country code names the app's market in that country; the app tracking it
    // is what makes it a market.
    const QString sameCountry = marketCodePrefix(app.store) + countryOfMarketCode(code);
    if (!code.isEmpty() && app.markets.contains(sameCountry))
        return sameCountry;
    throw OperationError(EActionFailure::notFound, agentTexts().marketNotTracked({.app = app.name, .market = value}),
                         QStringLiteral("The markets of this app: ") + app.markets.join(QStringLiteral(", ")) +
                             QLatin1Char('.'));
}

std::optional<QString> optionalAppMarketArg(const TrackedApp &app, const ToolArgs &args, const QString &name)
{
    const auto text = toolArgOptionalText(args, name);
    if (!text || text->isEmpty())
        return std::nullopt;
    return appMarketArg(app, *text);
}

std::vector<ToolArgs> keywordsArgObjects(const ToolArgs &args)
{
    const QString name = QStringLiteral("keywords");
    const ToolArgs *value = argOf(args, name);
    if (!value)
        throw OperationError(EActionFailure::invalid, agentTexts().missing({.argument = name}));
    if (!value->is_array())
        wrongValue(name);
    std::vector<ToolArgs> objects;
    for (const auto &item : *value) {
        if (!item.is_object())
            wrongValue(name);
        objects.push_back(item);
    }
    return objects;
}

bool isFindKeywordsTask(const TaskRecord &task)
{
    return task.kind == ETaskKind::findKeywords;
}

} // namespace quorvel
