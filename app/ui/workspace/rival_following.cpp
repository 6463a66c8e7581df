/*
 * Carries out following and leaving a rival for views that only know an app card. Each call checks
 * what it needs, reads the controller, then awaits the store function it was given and turns an
 * exception into an error notice. The controller is not touched after the first wait, so it may go
 * while the store is busy.
 */
#include "app/ui/workspace/rival_following.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/ideas/idea_making.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QDateTime>

#include <exception>

namespace quorvel {

namespace {
void showError(NoticeService *notices, const std::exception &error)
{
    if (notices)
        notices->showErrorNotice(QString::fromUtf8(error.what()));
}
} // namespace

QCoro::Task<void> addRivalFromView(QPointer<WorkspaceController> controller, RivalFollowing following, AppCard card)
{
    if (!controller || !following.addRival)
        co_return;
    const std::optional<TrackedApp> &app = controller->openApp.value();
    // An open app without a store id can't be compared with the card, so the card is then let
    // through.
    if (app && app->storeId && *app->storeId == card.id)
        co_return;
    DBRivalItem rival = rivalRowOfCard(controller->appId(), card, QDateTime::currentDateTimeUtc());
    try {
        co_await following.addRival(std::move(rival));
    } catch (const std::exception &error) {
        showError(following.notices, error);
        co_return;
    }
    if (following.notices)
        following.notices->showSuccessNotice(texts::currentTranslations().rivals().messages().followed({card.name}));
}

QCoro::Task<void> removeRivalFromView(QPointer<WorkspaceController> controller, RivalFollowing following, AppCard card)
{
    if (!controller || !following.removeRival)
        co_return;
    const QString forAppId = controller->appId();
    // A copy, not a reference: the controller's list can change during the waits in the loop,
    // which would leave the iteration on moved or freed elements.
    const std::vector<DBRivalItem> followed = controller->rivals.value();
    for (const DBRivalItem &rival : followed) {
        if (rival.appId != card.id)
            continue;
        try {
            co_await following.removeRival(forAppId, rival.appId);
        } catch (const std::exception &error) {
            showError(following.notices, error);
            co_return;
        }
    }
}

} // namespace quorvel
