#pragma once

#include "app/core/db/chat_store.h"
#include "app/core/records/domain_records.h"
#include "app/core/tasks/action_call_context.h"
#include "app/core/tasks/task_record.h"

#include <QCoroTask>
#include <QObject>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace quorvel {

class CancelToken;

// What the chat shows while an answer runs: the read running (none while the model is
// asked), its arguments, the read's latest step and the round, from 1.
struct AnswerProgress
{
    std::optional<QString> action;
    nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
    std::optional<QString> step;
    int round = 1;
    bool operator==(const AnswerProgress &) const = default;
};

// A chat as the panel opens it: the chat, its messages by position and its proposals.
struct ChatWithMessages
{
    Chat chat;
    std::vector<ChatMessage> messages;
    std::vector<ChatProposal> proposals;
};

// Whether the chat can ask the model of the Smart role.
enum class EChatReadiness { ready, off, noModel, noKey };

// The name is empty for off and noModel.
struct ChatReadiness
{
    QString connectionName;
    EChatReadiness state = EChatReadiness::off;
    bool operator==(const ChatReadiness &) const = default;
};

// The extra tokens each switch puts into every request: the length its part adds to the
// instructions, in characters, divided by 4 with the remainder dropped.
struct ModeCost
{
    int expertTokens = 0;
    int toolsTokens = 0;
    bool operator==(const ModeCost &) const = default;
};

// The store rules' check of a proposed listing: the findings, violations first, or why it
// could not be checked.
struct ListingCheckFinding
{
    bool violation = false;
    QString text;
    bool operator==(const ListingCheckFinding &) const = default;
};

struct ListingCheckOutcome
{
    std::optional<QString> notChecked;
    std::vector<ListingCheckFinding> findings;
    bool operator==(const ListingCheckOutcome &) const = default;
};

// The chat's stored messages and its answers, as the chat's controller calls them; the
// AI layer fills them in.
struct ChatCalls
{
    // Stores the user's text in the chat (a new one for none or a gone id).
    std::function<QCoro::Task<ChatMessage>(std::optional<QString> chatId, QString text, nlohmann::ordered_json context)>
        addUserMessage;
    // Answers the chat's last question and stores the answer or the failure.
    std::function<QCoro::Task<void>(QString chatId, ChatMode mode, std::shared_ptr<CancelToken> cancel,
                                    std::function<void(AnswerProgress)> progress)>
        answer;
    // The chats, newest change first.
    std::function<QCoro::Task<std::vector<Chat>>()> listChats;
    // Calls back once per turn of the event loop in which chats changed, while the
    // context lives.
    std::function<void(QObject *context, std::function<void()> changed)> watchChanges;
    // Removes the chat with its messages and proposals.
    std::function<QCoro::Task<void>(QString chatId)> deleteChat;
    // A proposed or failed proposal becomes rejected; gives the stored record.
    std::function<QCoro::Task<std::optional<ChatProposal>>(QString proposalId)> rejectProposal;
    // The mode of the Smart role's model; fails when the stored modes do not read.
    std::function<ChatMode()> currentMode;
    // Keeps the mode for the Smart role's model (nothing without a Smart choice).
    std::function<void(const ChatMode &)> storeMode;
    // The chat with its messages and proposals; none when it does not exist.
    std::function<QCoro::Task<std::optional<ChatWithMessages>>(QString chatId)> loadChat;
    // Runs the proposal's action once and stores its outcome; none when no row has the id.
    std::function<QCoro::Task<std::optional<ChatProposal>>(QString proposalId, ActionCallContext::Progress progress)>
        applyProposal;
    // Checks the listing a "listing_save" proposal would save; an OperationError there is
    // the outcome's explanation, any other failure propagates.
    std::function<QCoro::Task<ListingCheckOutcome>(nlohmann::ordered_json arguments)> checkProposedListing;
    // Whether the Smart role can be asked now; none leaves the chat ready.
    std::function<ChatReadiness()> readiness;
    std::function<ModeCost()> modeCost;
    // The stores whose chosen data source, in some market, is a module of a paid service.
    std::function<std::set<EStore>()> paidSourceStores;
    // The stores with at least one data kind routed to a module that loaded and is ready
    // (App Store, Google Play, RuStore); empty while no module is.
    std::function<std::set<EStore>()> servedStores;
    // Calls back on every change of the modules' state (loaded, failed, reloaded, removed)
    // while the context lives.
    std::function<void(QObject *context, std::function<void()> changed)> watchSources;
    // Calls back on every settings change while the context lives.
    std::function<void(QObject *context, std::function<void()> changed)> watchSettings;
    // The task queue's tasks now, and a call back with the list after each change.
    std::function<QList<TaskRecord>()> currentTasks;
    std::function<void(QObject *context, std::function<void(QList<TaskRecord>)> changed)> watchTasks;
    // The tracked apps and ideas, and a call back on each change of them.
    std::function<QCoro::Task<std::vector<TrackedApp>>()> listApps;
    std::function<void(QObject *context, std::function<void()> changed)> watchApps;
};

} // namespace quorvel
