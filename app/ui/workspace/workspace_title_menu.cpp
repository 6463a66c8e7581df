/*
 * Builds the title button of the open app, the menu it opens, and the work behind the menu's
 * lines. A press runs openMenu(), which waits for a pick and hands it to runTitleMenuAction();
 * that acts at once for the store link or starts a coroutine for the markets and the category.
 * Those coroutines may outlast the page, so they take a guarded controller pointer and check after
 * the picker closes that the same app is still open before they write. Failures are told through
 * the notice service when one is given.
 */
#include "app/ui/workspace/workspace_title_menu.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/workspace/workspace_controller.h"
#include "app/keywords/apps/app_markets_change.h"
#include "app/sources/markets/market_names.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/markets/store_links.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/keywords/about_editor_dialog.h"
#include "app/ui/store_widgets/category_picker.h"
#include "app/ui/store_widgets/store_market_picker.h"
#include "app/ui/workspace/workspace_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <exception>

namespace quorvel {

namespace {
constexpr int iconSide = 22;
constexpr int arrowSide = 16;

MenuEntry menuLine(const QString &text, TitleMenuAction action, AppIcon icon)
{
    MenuEntry entry;
    entry.text = text;
    // The action travels as a plain int, and openMenu() turns it back into a TitleMenuAction.
    entry.value = QVariant::fromValue(int(action));
    entry.icon = icon;
    return entry;
}
} // namespace

std::optional<QString> openAppStorePageLink(const TrackedApp &app, const QString &marketCode)
{
    // A store page needs a real store app, an id, and a market of the app's own store; an App
    // Store app with a market code of another store gives no link. The id is then checked by the
    // rule of its store.
    if (app.kind == EAppKind::idea || !app.storeId || app.store != storeOfMarketCode(marketCode))
        return std::nullopt;
    const bool validId = app.store == EStore::appStore ? isAppStoreId(*app.storeId) : isPackageId(*app.storeId);
    if (!validId)
        return std::nullopt;
    return storePageLink(marketCode, *app.storeId);
}

QList<MenuEntry> workspaceTitleMenuEntries(const TrackedApp &app, const QString &marketCode)
{
    const auto &texts = texts::currentTranslations();
    const auto &menu = texts.workspace().menu();
    QList<MenuEntry> entries{menuLine(menu.about(), TitleMenuAction::about, AppIcon::edit)};
    // An idea, or an app without a store id, has no page to open, so it gets the category line
    // instead: three lines in all, against four for an app with an id.
    if (app.kind == EAppKind::idea || !app.storeId) {
        entries << menuLine(menu.category(), TitleMenuAction::category, AppIcon::category);
    } else {
        MenuEntry open =
            menuLine(texts.workspace().openInStore({storeDisplayName(app.store), countryDisplayName(marketCode)}),
                     TitleMenuAction::openStore, AppIcon::storefront);
        MenuEntry copy = menuLine(texts.common().copyLink(), TitleMenuAction::copyLink, AppIcon::link);
        // An id the store would not know gives no address to open or copy.
        if (!openAppStorePageLink(app, marketCode)) {
            open.enabled = false;
            copy.enabled = false;
            open.hint = copy.hint = texts.workspace().missing().storePage();
        }
        entries << open << copy;
    }
    MenuEntry markets = menuLine(menu.countries(), TitleMenuAction::markets, AppIcon::globe);
    markets.dividerBefore = true;
    entries << markets;
    return entries;
}

QCoro::Task<void> changeOpenAppMarkets(QWidget *context, QPointer<WorkspaceController> controller,
                                       WorkspaceTitleServices services)
{
    if (!controller || !controller->openApp.value())
        co_return;
    // Copied, not referenced: the controller's value can change during the wait, and this copy is
    // what the later id check compares with.
    const TrackedApp app = *controller->openApp.value();
    const auto &texts = texts::currentTranslations();
    QString title = texts.workspace().countriesTitle({app.name, storeDisplayName(app.store)});
    const auto pick = services.pickMarkets ? services.pickMarkets : pickStoreMarkets;
    const std::optional<QStringList> chosen = co_await pick(context, app.markets, std::move(title), app.store);
    // Closing the picker without a choice and choosing no market at all both leave the app's
    // markets as they are.
    if (!chosen || chosen->isEmpty())
        co_return;
    // The page may have closed, or the app changed, while the picker was open.
    if (!controller || !controller->openApp.value() || controller->openApp.value()->id != app.id || !services.updateApp)
        co_return;
    NoticeService *notices = services.notices;
    const auto showError = [notices](const QString &message) {
        if (notices)
            notices->showErrorNotice(message);
    };
    AppMarketsWrites writes{services.updateApp, services.fetchMissingListings, showError};
    try {
        // Starts from the app as the controller holds it now, not from the copy made before the
        // wait, so other changes made to it meanwhile are kept.
        auto setting = setAppMarkets(std::move(writes), *controller->openApp.value(), *chosen);
        co_await setting;
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> changeOpenAppCategory(QWidget *context, QPointer<WorkspaceController> controller,
                                        WorkspaceTitleServices services)
{
    if (!controller || !controller->openApp.value())
        co_return;
    const TrackedApp app = *controller->openApp.value();
    // value(0) gives an empty string for an app without categories, so the picker can open with
    // none chosen.
    const std::optional<QString> chosen = co_await pickStoreCategory(context, app.store, app.categories.value(0));
    if (!chosen || !controller || !controller->openApp.value() || controller->openApp.value()->id != app.id ||
        !services.updateApp)
        co_return;
    // The empty code clears the category.
    const TrackedApp changed =
        controller->openApp.value()->withCategories(chosen->isEmpty() ? QStringList{} : QStringList{*chosen});
    try {
        co_await services.updateApp(changed);
    } catch (const std::exception &error) {
        if (services.notices)
            services.notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
}

void runTitleMenuAction(QWidget *context, WorkspaceController &controller, const WorkspaceTitleServices &services,
                        TitleMenuAction action)
{
    const std::optional<TrackedApp> &app = controller.openApp.value();
    if (!app)
        return;
    const auto &texts = texts::currentTranslations();
    // The coroutines and the editor go on after this function returns, so they get this pointer,
    // which turns null with the controller, instead of the reference.
    QPointer<WorkspaceController> guarded(&controller);
    switch (action) {
    case TitleMenuAction::about: {
        AboutEditing editing;
        // A function rather than a copy of the app: it gives the app open at the moment of the
        // call, or none once the controller is gone.
        editing.openApp = [guarded]() -> std::optional<TrackedApp> {
            return guarded ? guarded->openApp.value() : std::nullopt;
        };
        editing.updateApp = services.updateApp;
        editing.notices = services.notices;
        editAppAbout(context, std::move(editing));
        break;
    }
    case TitleMenuAction::category:
        changeOpenAppCategory(context, guarded, services);
        break;
    case TitleMenuAction::openStore:
        if (const auto link = openAppStorePageLink(*app, controller.marketCode.value())) {
            const UrlOpener &open = urlOpener();
            // A missing opener and one that returns false count as the same failure.
            if ((!open || !open(QUrl(*link))) && services.notices)
                services.notices->showErrorNotice(texts.common().openFailed());
        }
        break;
    case TitleMenuAction::copyLink:
        if (const auto link = openAppStorePageLink(*app, controller.marketCode.value())) {
            const bool copied = copyToClipboard(*link);
            if (services.notices) {
                if (copied)
                    services.notices->showSuccessNotice(texts.common().linkCopied());
                else
                    services.notices->showErrorNotice(texts.common().copyFailed());
            }
        }
        break;
    case TitleMenuAction::markets:
        changeOpenAppMarkets(context, guarded, services);
        break;
    }
}

WorkspaceTitleButton::WorkspaceTitleButton(WorkspaceController &controller, WorkspaceTitleServices services,
                                           QWidget *parent)
    : PressableControl({}, parent)
    , m_controller(controller)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("workspaceTitleButton"));
    setAction([this] { openMenu(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    // The margins include haloMargin, which leaves room inside the widget for the focus halo that
    // paintEvent() draws.
    row->setContentsMargins(haloMargin + 6, haloMargin + 4, haloMargin + 4, haloMargin + 4);
    row->setSpacing(8);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("workspaceTitle"));
    // An app's name is foreign text; as plain text, any markup in it is shown as typed and not
    // rendered.
    m_name->setTextFormat(Qt::PlainText);
    // The name, arrow and icon let the mouse through, so that hover and presses over them reach
    // the button.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_name->font();
    font.setWeight(QFont::Bold);
    m_name->setFont(font);
    m_arrow = new QWidget(this);
    m_arrow->setFixedSize(arrowSide, arrowSide);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_name);
    row->addWidget(m_arrow);
    rebuild();
}

void WorkspaceTitleButton::setNameWidth(std::optional<int> width)
{
    m_nameWidth = width;
    rebuild();
}

void WorkspaceTitleButton::rebuild()
{
    const std::optional<TrackedApp> &app = m_controller.openApp.value();
    const std::optional<QString> iconUrl = app ? app->iconUrl : std::nullopt;
    // The icon is made again only for a new address, so a change of the name's width does not
    // rebuild it. The test for a missing icon is needed too: an app without an address would
    // otherwise equal the empty start value and get no icon widget.
    if (!m_icon || iconUrl != m_iconUrl) {
        delete m_icon;
        m_iconUrl = iconUrl;
        m_icon = new app_images::AppIcon(iconUrl, iconSide, this);
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        static_cast<QHBoxLayout *>(layout())->insertWidget(0, m_icon);
    }
    if (!app) {
        m_name->clear();
        setToolTip(QString());
        return;
    }
    // Without a width the name is hidden and the icon and arrow stay; the tooltip and the
    // accessible name still tell which app it is. With a width of 120 the name is cut with an
    // ellipsis to fit 120 pixels, and a negative width counts as 0.
    m_name->setVisible(m_nameWidth.has_value());
    const int most = m_nameWidth.value_or(0);
    m_name->setText(m_name->fontMetrics().elidedText(app->name, Qt::ElideRight, most));
    m_name->setMaximumWidth(std::max(most, 0));
    const QString tip = app->name + u'\n' + workspaceSubtitle(*app);
    m_name->setToolTip(tip);
    setToolTip(tip);
    setAccessibleName(app->name);
    adjustSize();
    updateGeometry();
}

void WorkspaceTitleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = SurfaceShape::rounded(8).path(boxRect());
    // The fill for the open menu goes under the hover layers, and the halo comes last so that
    // nothing covers it. The arrow widget only reserves the place where its icon is painted.
    if (m_menuOpen)
        painter.fillPath(shape, paletteHover(this));
    paintHoverLayers(painter, shape);
    paintIcon(painter, AppIcon::dropDown, QRectF(m_arrow->geometry()), paletteTextSecondary(this));
    paintFocusHalo(painter);
}

QCoro::Task<void> WorkspaceTitleButton::openMenu()
{
    const std::optional<TrackedApp> app = m_controller.openApp.value();
    AppOverlay *overlay = AppOverlay::of(this);
    // One menu at a time: m_menuOpen turns away a second press while the first menu waits. It also
    // needs an open app and an overlay to show the menu in.
    if (m_menuOpen || !app || !overlay)
        co_return;
    QPointer<WorkspaceTitleButton> self = this;
    // The anchor is measured in the overlay window's coordinates, so the button's corner is mapped
    // there first.
    const QPoint topLeft = mapTo(overlay->window(), QPoint(0, 0));
    const MenuAnchor anchor = MenuAnchor::ofRect(QRect(topLeft, size()), overlay->area().size());
    m_menuOpen = true;
    update();
    const MenuOptions options{.current = std::nullopt, .maxSize = QSize(300, 480)};
    const std::optional<QVariant> picked =
        co_await showMenuAt(this, workspaceTitleMenuEntries(*app, m_controller.marketCode.value()), anchor, options);
    // The button may be deleted while the menu is open, so this test comes before any member is
    // used. The open mark is taken off before the action runs, so the button does not look pressed
    // behind a dialog.
    if (!self)
        co_return;
    m_menuOpen = false;
    update();
    if (picked && picked->isValid())
        runTitleMenuAction(this, m_controller, m_services, TitleMenuAction(picked->toInt()));
}

} // namespace quorvel
