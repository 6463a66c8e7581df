#pragma once
// Turning an idea into the store app it became, from the sidebar: the link (the linked
// dialog offers a scan), or, when the app is tracked already, the merge of the idea's
// phrases into it. Each flow shows what fails as a notice and changes nothing when its
// dialog is dismissed.
#include "app/core/tasks/task_record.h"
#include "app/keywords/ideas/idea_linking.h"
#include "app/keywords/ideas/idea_merging.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace quorvel {

class ServiceContainer;
class ShellController;

namespace texts {
class Translations;
}

// What the flows reach: the idea operations and the whole-app scan.
struct IdeaLinkFlowServices
{
    std::function<QCoro::Task<std::optional<LinkedIdea>>(TrackedApp idea, AppCard card, QString marketCode,
                                                         EAppKind kind)>
        link;
    std::function<QCoro::Task<IdeaMerge>(TrackedApp idea, TrackedApp app)> merge;
    // Queues a scan of all the app's markets; TaskQueueFullError when the queue is full.
    std::function<TaskRecord(const TrackedApp &app)> scanApp;
};

// The operations of the container: the idea use cases and the scan engine.
IdeaLinkFlowServices ideaLinkFlowServicesOf(ServiceContainer &container);

// The idea becomes the store app made of it: the add-app dialog on the idea's default
// market, asking the kind; then the link, or the merge when the app is tracked already.
QCoro::Task<void> linkIdeaFlow(QWidget *context, ShellController *shell, TrackedApp idea);

// The store app chosen for the idea: linked, or merged into when a tracked app has the
// card already.
QCoro::Task<void> linkIdeaToChosenApp(QWidget *context, ShellController *shell, IdeaLinkFlowServices services,
                                      TrackedApp idea, AppCard card, QString marketCode, EAppKind kind);
// Links the idea, opens the app, warns when its card could not be read, then shows the
// linked dialog whose scan button scans the app. None from the link (the card got
// tracked meanwhile) ends the flow.
QCoro::Task<void> linkIdeaToApp(QWidget *context, ShellController *shell, IdeaLinkFlowServices services,
                                TrackedApp idea, AppCard card, QString marketCode, EAppKind kind);
// A scan of all the app's markets; a full queue is the long plain notice.
void scanLinkedApp(ShellController *shell, const IdeaLinkFlowServices &services, const TrackedApp &app);
// Asks whether the idea's phrases go into the app and the idea goes; then merges, opens
// the app and tells how many keywords moved and how many countries were skipped.
QCoro::Task<void> mergeIdeaFlow(QWidget *context, ShellController *shell, IdeaLinkFlowServices services,
                                TrackedApp idea, TrackedApp app);

// "Moved into <name>: <n keywords>." and, when countries were skipped, how many.
QString mergedNoticeText(const texts::Translations &texts, const QString &appName, const IdeaMerge &merge);

} // namespace quorvel
