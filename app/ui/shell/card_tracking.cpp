/*
 * Fills in the window's add flow for a found card, and wraps that call as a callback for menus.
 */
#include "app/ui/shell/card_tracking.h"

#include "app/ui/shell/add_app_flow.h"

#include <QPointer>
#include <QWidget>

namespace quorvel {

void trackCardFromWindow(QWidget *context, const AppCard &card, const QString &marketCode)
{
    AddAppWithDialogOptions options;
    options.marketCode = marketCode;
    options.presetCard = card;
    options.kind = EAppKind::competitor;
    options.allowStoreChange = false;
    // The flow runs on its own: its dialogs and notices report what happens.
    addAppWithDialog(context, std::move(options));
}

std::function<void(const AppCard &card, const QString &marketCode)> cardTracker(QWidget *context)
{
    // Qt clears the captured QPointer when the widget is deleted, so the callback can be kept
    // longer than the window it was made for.
    return [context = QPointer<QWidget>(context)](const AppCard &card, const QString &marketCode) {
        if (context)
            trackCardFromWindow(context, card, marketCode);
    };
}

} // namespace quorvel
