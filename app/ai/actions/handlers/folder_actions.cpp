/*
 * Finds, adds, renames and removes folders on behalf of AI tool calls. Rename and remove first
 * turn the "folder" argument into a stored record through toolFolderArg, which loads the folders
 * and leaves the choice to folderOfText. Only then do they write to the folders repository, so a
 * text that names no folder or several changes nothing. The handlers answer with the id and name
 * of the folder they worked on.
 */
#include "app/ai/actions/handlers/folder_actions.h"

#include "app/core/db/apps_repository.h"
#include "app/core/db/folders_repository.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel {

namespace {

ActionAnswer folderJson(const FolderRecord &folder)
{
    ActionAnswer json = ActionAnswer::object();
    json["id"] = folder.id.toStdString();
    json["name"] = folder.name.toStdString();
    return json;
}

ActionAnswer answerWith(const char *key, const FolderRecord &folder)
{
    ActionAnswer answer = ActionAnswer::object();
    answer[key] = folderJson(folder);
    return answer;
}

} // namespace

FolderRecord folderOfText(const std::vector<FolderRecord> &folders, const QString &text)
{
    const QString low = text.toLower();
    // All matches are gathered before judging, as ids and names are compared in one pass. A text
    // that is the id of one folder and the name of another gives two matches and is refused as
    // ambiguous.
    std::vector<FolderRecord> matches;
    for (const auto &folder : folders)
        if (folder.id == text || folder.name.toLower() == low)
            matches.push_back(folder);
    const auto &agent = texts::currentTranslations().agent();
    if (matches.empty())
        throw OperationError(EActionFailure::notFound, agent.folderNotFound({.name = text}),
                             QStringLiteral("apps_list lists the folders."));
    if (matches.size() > 1) {
        // The choices carry id and name, so a caller facing two folders called "Games" and "games"
        // can repeat the call with an id, which is compared exactly.
        std::vector<nlohmann::ordered_json> choices;
        for (const auto &folder : matches)
            choices.push_back(folderJson(folder));
        throw OperationError(EActionFailure::ambiguous, agent.folderAmbiguous({.name = text}),
                             QStringLiteral("Call again with the id of one of the choices."), std::nullopt,
                             std::move(choices));
    }
    return matches.front();
}

QCoro::Task<FolderRecord> toolFolderArg(const ActionRegistry &registry, ToolArgs args)
{
    const QString text = toolArgText(args, QStringLiteral("folder"));
    // The handle stays in the coroutine frame across the load, so the services are still held when
    // the folders arrive.
    const auto services = registry.servicesHandle();
    auto loading = services->resolve<FoldersRepository>().loadFolders();
    const std::vector<FolderRecord> folders = co_await loading;
    co_return folderOfText(folders, text);
}

QCoro::Task<ActionAnswer> folderAddAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const QString name = toolArgText(args, QStringLiteral("name"));
    const auto services = registry.servicesHandle();
    auto creating = services->resolve<FoldersRepository>().createFolder(name);
    const FolderRecord folder = co_await creating;
    co_return answerWith("folder", folder);
}

QCoro::Task<ActionAnswer> folderRenameAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    FolderRecord folder = co_await toolFolderArg(registry, args);
    // Read after the folder is found, so an unknown folder is reported before a missing name. Only
    // the name changes: the id is kept and ties the save to the stored folder.
    folder.name = toolArgText(args, QStringLiteral("name"));
    const auto services = registry.servicesHandle();
    auto saving = services->resolve<FoldersRepository>().saveFolderInRepository(folder);
    co_await saving;
    co_return answerWith("folder", folder);
}

QCoro::Task<ActionAnswer> folderRemoveAction(const ActionRegistry &registry, ToolArgs args, ActionCallContext)
{
    const FolderRecord folder = co_await toolFolderArg(registry, args);
    const auto services = registry.servicesHandle();
    auto deleting = services->resolve<FoldersRepository>().deleteFolder(folder, services->resolve<AppsRepository>());
    co_await deleting;
    // The record was read before the deletion, so the answer can still tell what was removed.
    co_return answerWith("removed", folder);
}

} // namespace quorvel
