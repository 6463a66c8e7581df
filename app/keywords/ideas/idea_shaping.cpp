/*
 * Asks the AI for an idea's title and store category and writes the usable parts of the answer to
 * the idea's row. queueShapeIdea wraps the work in a task, runIdeaShaping runs it under that
 * task's cancel token, and nameIdeaWithAi builds the question, checks the answer and stores it.
 * The answer can take long, so the row is read again afterwards and the stored row, not the one
 * the question was built from, decides what may still be changed. A failure before the write
 * leaves the row as it was.
 */
#include "app/keywords/ideas/idea_shaping.h"

#include "app/core/util/json_shape.h"
#include "app/core/util/operation_error.h"
#include "app/keywords/ideas/idea_title.h"
#include "app/keywords/prompts/prompt_blocks.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Gives none for a missing key and for a value that is not a string; nlohmann's find also reports
// the end on an answer that is not an object, so no shape of answer throws here.
std::optional<QString> textOf(const Json &answer, const char *key)
{
    const auto found = answer.find(key);
    if (found == answer.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// The last choice with the id: a list that repeats an id keeps its later name.
std::optional<CategoryChoice> choiceWithId(const std::vector<CategoryChoice> &categories,
                                           const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    std::optional<CategoryChoice> found;
    for (const auto &choice : categories)
        if (choice.id == *id)
            found = choice;
    return found;
}

} // namespace

// The rules in the system text and the schema follow the same two conditions and must change
// together, or the AI would be told to give a field the schema does not allow. With a title wanted
// and no categories offered, there is one rule, "required" holds just "title", and the user text
// has no category list.
AiJsonRequest ideaShapeRequest(const std::vector<CategoryChoice> &categories, const TrackedApp &idea, bool wantsTitle,
                               const QString &patternAppName)
{
    const QString store = storeDisplayName(idea.store);
    const bool offered = !categories.empty();

    QStringList rules;
    if (wantsTitle)
        rules << QStringLiteral("\"title\": a name for the idea in 2 to 4 words, in the language its description is "
                                "written in, capitalised like a title in that language (\"Nurse Shift Planner\"). "
                                "Not the name of an app that exists.");
    if (offered)
        rules << QStringLiteral("\"category\": the id of the ") + store +
                QStringLiteral(" category the app would be listed in, from the list below: the one its main job "
                               "belongs to; a game goes in the kind of game it is. Never a list of all apps or of "
                               "all games when a narrower category fits.");
    AiJsonRequest request;
    request.role = EAiRole::smart;
    request.schemaName = QStringLiteral("idea");
    request.systemText = QStringLiteral("You name app ideas and place them in a store category. Answer with JSON "
                                        "only, following the schema.");
    if (!rules.isEmpty())
        request.systemText += QLatin1Char('\n') + bulletLines(rules);

    QStringList lines{appPromptLines(idea)};
    if (!patternAppName.isEmpty())
        lines << QStringLiteral("A store app the idea is patterned on: ") + patternAppName;
    if (offered) {
        // The empty string becomes a blank line in the joined text and sets the category list
        // apart from the idea's own lines.
        lines << QString() << QStringLiteral("Categories of the ") + store + QStringLiteral(" (id: name):");
        for (const auto &choice : categories)
            lines << QStringLiteral("- ") + choice.id + QStringLiteral(": ") + choice.name;
    }
    request.userText = lines.join(QLatin1Char('\n'));

    Json required = Json::array();
    Json properties = Json::object();
    if (wantsTitle) {
        required.push_back("title");
        properties["title"] = {{"type", "string"}};
    }
    if (offered) {
        // The enum ties the answer to the offered ids, the same ones choiceWithId later looks up
        // to get the name.
        Json ids = Json::array();
        for (const auto &choice : categories)
            ids.push_back(choice.id.toStdString());
        required.push_back("category");
        properties["category"] = {{"type", "string"}, {"enum", ids}};
    }
    request.schema = {
        {"type", "object"}, {"additionalProperties", false}, {"required", required}, {"properties", properties}};
    return request;
}

QCoro::Task<IdeaNaming> nameIdeaWithAi(IdeaNamer namer, TrackedApp idea, bool wantsTitle,
                                       std::vector<CategoryChoice> categories, QString patternAppName,
                                       std::shared_ptr<CancelToken> cancel)
{
    const AiJsonRequest request = ideaShapeRequest(categories, idea, wantsTitle, patternAppName);
    auto asking = namer.askAi(request, std::move(cancel));
    const Json answer = co_await asking;
    // An answer of another shape is the naming's failure: nothing of it is stored.
    if (replyShapeMisfit(answer, request.schema))
        throw OperationError(EActionFailure::unusable, texts::currentTranslations().errors().ai().wrongShape());

    std::optional<QString> title;
    // Normalising can leave nothing of the proposed title, for instance when it is all
    // punctuation; the category is then still handled on its own.
    if (wantsTitle)
        if (const auto proposed = textOf(answer, "title"))
            title = normaliseIdeaTitle(*proposed);
    auto category = choiceWithId(categories, textOf(answer, "category"));

    // This read has to come after the answer: it shows whether the idea still exists and what
    // changed during the wait.
    auto reading = namer.apps.findAppById(idea.id);
    const auto stored = co_await reading;
    if (!stored)
        co_return IdeaNaming{};
    // The user may have renamed or filed the idea while the AI was answering.
    if (stored->name != idea.name)
        title.reset();
    // Filing by someone else wins even when the AI chose the same category, and the result then
    // names no category.
    if (!stored->categories.isEmpty())
        category.reset();
    // With nothing left to store, the row is not written at all.
    if (!title && !category)
        co_return IdeaNaming{};

    // Starts from the row just read, so edits made to its other fields during the wait survive;
    // building on the `idea` parameter would write their old values back.
    TrackedApp changed = *stored;
    if (title)
        changed.name = *title;
    // The row keeps the category's id, while the result below carries its name for display.
    if (category)
        changed.categories = QStringList{category->id};
    auto updating = namer.apps.updateApp(changed);
    co_await updating;
    IdeaNaming naming;
    // Filled after the write has gone through, so an exception from updateApp never comes with a
    // naming that was not stored.
    naming.title = title;
    if (category)
        naming.categoryName = category->name;
    co_return naming;
}

QCoro::Task<TaskOutcome> runIdeaShaping(TaskHandle handle, IdeaNamer namer, TrackedApp idea, IdeaShapeRequest request,
                                        QString sourceAppName)
{
    // The request and the idea are used up here; the token lets a stop of the task reach the
    // question to the AI.
    auto naming = nameIdeaWithAi(namer, std::move(idea), request.nameIt, std::move(request.categories),
                                 std::move(sourceAppName), handle.token());
    const IdeaNaming named = co_await naming;
    TaskOutcome outcome;
    outcome.ideaName = named.title;
    outcome.ideaCategory = named.categoryName;
    co_return outcome;
}

std::optional<TaskRecord> queueShapeIdea(TaskQueue &queue, IdeaNamer namer, bool aiReady, const TrackedApp &idea,
                                         IdeaShapeRequest request, ShapeIdeaOptions options)
{
    // Checked before anything is built, so a refused request leaves the queue untouched.
    if (!request.asksAnything() || !aiReady)
        return std::nullopt;
    TaskParams params;
    params.origin = options.origin;
    // Holds copies of the idea and the request because the work can start after this function has
    // returned. The namer's copy still refers to the one apps repository, which must therefore
    // outlive the task.
    TaskWork work = [namer, idea, request, source = options.sourceAppName](TaskHandle handle) {
        return runIdeaShaping(std::move(handle), namer, idea, request, source);
    };
    return queue.enqueueTask(ETaskKind::shapeIdea, idea, std::move(work), std::move(params));
}

} // namespace quorvel
