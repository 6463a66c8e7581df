// The keywords page's views beside the list: each is built the first time it shows, kept
// in the page's stack while the page lives, and handed the shown rows as they change.
#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/adding/add_app_dialog.h"
#include "app/ui/keywords/keyword_table_view.h"
#include "app/ui/keywords/views/history_view.h"
#include "app/ui/keywords/views/map_panel.h"
#include "app/ui/keywords/views/markets_view.h"
#include "app/ui/keywords/views/top_apps_view.h"
#include "app/ui/rivals/competitors_view.h"
#include "app/ui/workspace/keywords_page.h"
#include "app/ui/workspace/workspace_table_host.h"

namespace quorvel {

namespace {

// Any app of the store, found in the add-app dialog, followed as a competitor.
QCoro::Task<void> findRivalWithDialog(QPointer<QWidget> context, QPointer<WorkspaceController> controller,
                                      RivalFollowing following)
{
    // The dialog can stay open for long, so the page and the controller come as weak pointers. The
    // page is needed only as the dialog's context, the controller again once the dialog has
    // closed.
    if (!context || !controller)
        co_return;
    AddAppDialogOptions options;
    options.title = texts::currentTranslations().rivals().addTitle();
    // The market is read before the wait, so the dialog keeps the one that was current when it
    // opened.
    options.marketCode = controller->marketCode.value();
    auto asking = showAddAppDialog(context, std::move(options));
    const std::optional<AddAppChoice> choice = co_await std::move(asking);
    // The controller may have gone while the dialog was open, so it is tested again after the
    // wait. With no choice made, the coroutine ends without a notice. The checks on the chosen app
    // itself are left to addRivalFromView.
    if (choice && controller)
        co_await addRivalFromView(controller, following, choice->card);
}

} // namespace

// True only when the body area holds the stack of views and the table is the stack's current
// widget. Each pointer is tested before it is followed, so the answer is false while one of them
// is null.
bool KeywordsPage::listShown() const
{
    return m_table && m_views && m_bodyArea && m_bodyArea->body() == m_views && m_views->currentWidget() == m_table;
}

// Makes a new widget at each call and gives it no parent, so the caller must place it and see that
// a view is built once. What is read here directly is fixed at build time; what is wrapped in a
// lambda is asked for again at each call. The signals are connected with the view as receiver, so
// Qt drops those connections when the view is deleted.
QWidget *KeywordsPage::buildKeptView(EKeywordView view)
{
    switch (view) {
    case EKeywordView::topApps: {
        TopAppsViewInputs inputs;
        inputs.host = m_host;
        inputs.workspace = &m_controller.keywords();
        inputs.numbers = listColumnsInputs(false); // no trend column in this view
        const std::optional<TrackedApp> &app = m_controller.openApp.value();
        // Stays empty when no app is open or when the open app has no store id.
        inputs.ownStoreId = app ? app->storeId : std::nullopt;
        // The callbacks hold a weak pointer, as one of them may be called after the controller has
        // gone: isRival then answers false, and following or leaving does nothing.
        QPointer<WorkspaceController> controller(&m_controller);
        inputs.isRival = [controller](const QString &storeId) {
            return controller && controller->isRivalOfOpenApp(storeId);
        };
        // A copy, so the callbacks carry the notices and the store functions themselves and don't
        // reach back into the page for them.
        const RivalFollowing following = m_services.rivals;
        // Nothing waits for the returned task. The coroutine takes its arguments by value and
        // shows a failure itself, so the view gets no result back.
        inputs.follow = [controller, following](const AppCard &card) { addRivalFromView(controller, following, card); };
        inputs.unfollow = [controller, following](const AppCard &card) {
            removeRivalFromView(controller, following, card);
        };
        inputs.menus.notices = m_services.notices;
        // This view is handed its own copy of the shown rows, so later changes reach it only
        // through setRows in showKeptRows. The other views get no rows here, only pointers to read
        // from.
        auto *body = new TopAppsView(std::move(inputs), m_controller.keywords().shownRows().copied());
        body->setObjectName(QStringLiteral("topAppsView"));
        // The rings follow the rivals, whoever changed them.
        connect(&m_controller.rivals, &SharedValueBase::changed, body, &TopAppsView::refresh);
        return body;
    }
    case EKeywordView::markets: {
        MarketsViewInputs inputs;
        inputs.host = m_host;
        inputs.workspace = &m_controller.keywords();
        const std::optional<TrackedApp> &app = m_controller.openApp.value();
        inputs.appMarkets = app ? app->markets : QStringList();
        // Only the starting value: showKeptRows sets the market again each time it hands on the
        // rows.
        inputs.currentMarket = m_controller.marketCode.value();
        inputs.notices = m_services.notices;
        // Asked at each call, as the choices can change after the view is built; the list is empty
        // while there is no numbers state.
        inputs.sources = [controller = &m_controller] {
            const std::optional<WorkspaceNumbersState> &numbers = controller->numbersState.value();
            return numbers ? numbers->choices : std::vector<NumberSourceChoice>();
        };
        // Without an add service the callback stays unset, which is how the view can tell that
        // adding is not offered.
        if (const AddPhrasesCall add = m_services.add)
            inputs.addToMarket = [appId = m_controller.appId(), add](QString phrase, QString market, bool brand) {
                // The service takes lists, so the one phrase and the one market are each wrapped
                // in a list of one. The task is passed back for the view to await, with the count
                // of rows written.
                return add(appId, QStringList{phrase}, QStringList{market}, brand);
            };
        auto *body = new MarketsView(std::move(inputs));
        body->setObjectName(QStringLiteral("marketsView"));
        // The selection and the picks show in the cells.
        connect(m_host, &KeywordTableHost::changed, body, &MarketsView::refresh);
        return body;
    }
    case EKeywordView::history: {
        HistoryViewInputs inputs;
        inputs.host = m_host;
        inputs.workspace = &m_controller.keywords();
        // Both values belong to the controller and are given by address, so the view works on the
        // controller's own state and not on a copy.
        inputs.values = &m_controller.historyView;
        inputs.history = &m_controller.keywordHistory;
        inputs.notices = m_services.notices;
        auto *body = new KeywordHistoryView(std::move(inputs));
        body->setObjectName(QStringLiteral("historyView"));
        // The days and the ranks load after the rows.
        connect(&m_controller.keywords(), &KeywordWorkspace::historyDaysChanged, body, &KeywordHistoryView::refresh);
        connect(&m_controller.keywordHistory, &SharedValueBase::changed, body, &KeywordHistoryView::refresh);
        return body;
    }
    case EKeywordView::map: {
        KeywordMapPanelInputs inputs;
        inputs.host = m_host;
        inputs.workspace = &m_controller.keywords();
        QPointer<WorkspaceController> controller(&m_controller);
        // Rules given by the services win. The fallback works them out from the settings at each
        // call, with a default calibration, so changed verdict bars count from the next call on.
        if (m_services.rules)
            inputs.rules = m_services.rules;
        else
            inputs.rules = [controller] {
                return controller ? verdictRulesOf(controller->settingsSnapshot().verdictBars, FormulaCalibration{})
                                  : VerdictRules{};
            };
        inputs.currentMarket = [controller] { return controller ? controller->marketCode.value() : QString(); };
        // The captures of a coroutine lambda live in the lambda object, not in the coroutine's
        // frame. The weak pointer is therefore used only before the first wait; a use after the
        // co_await would need a local copy. The row is a parameter by value and so lives in the
        // frame.
        inputs.readHistory = [controller](KeywordRow row) -> QCoro::Task<std::vector<KeywordHistoryDay>> {
            // Thrown inside a coroutine, this reaches the caller when it awaits the task, not at
            // the call itself.
            if (!controller)
                throw std::runtime_error("the page is closed");
            auto reading = controller->readHistoryOf(std::move(row));
            co_return co_await reading;
        };
        inputs.selectedHistory = &m_controller.selectedNumbers;
        inputs.notices = m_services.notices;
        auto *body = new KeywordMapPanel(std::move(inputs));
        body->setObjectName(QStringLiteral("mapView"));
        // The selection shows on the map.
        connect(m_host, &KeywordTableHost::changed, body, &KeywordMapPanel::refresh);
        return body;
    }
    case EKeywordView::competitors: {
        // This view gets the controller itself and no rows, so nothing is connected here and
        // showKeptRows has no branch for it.
        QPointer<WorkspaceController> controller(&m_controller);
        const RivalFollowing following = m_services.rivals;
        // The dialog opens over the page, which may have gone by the time the callback runs.
        QPointer<QWidget> page(this);
        auto *body = new CompetitorsView(
            m_controller,
            [controller, following](const AppCard &card) { addRivalFromView(controller, following, card); },
            [page, controller, following] { findRivalWithDialog(page, controller, following); });
        return body;
    }
    case EKeywordView::list:
        // The list is the page's own table and not one of the views built here, so the caller gets
        // null for it.
        break;
    }
    return nullptr;
}

// Brings one view up to date with the rows shown now. The class of the kept widget picks the
// branch, and qobject_cast gives null for a null widget, so without a widget nothing happens.
void KeywordsPage::showKeptRows(EKeywordView view)
{
    QWidget *body = m_views->kept(view);
    if (auto *topApps = qobject_cast<TopAppsView *>(body))
        topApps->setRows(m_controller.keywords().shownRows().copied());
    if (auto *history = qobject_cast<KeywordHistoryView *>(body))
        history->refresh();
    if (auto *map = qobject_cast<KeywordMapPanel *>(body))
        map->refresh();
    if (auto *markets = qobject_cast<MarketsView *>(body)) {
        // The market goes in before the refresh, so that the cells are redrawn for the new one.
        markets->setCurrentMarket(m_controller.marketCode.value());
        markets->refresh();
    }
}

} // namespace quorvel
