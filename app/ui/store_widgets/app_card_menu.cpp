/*
 * Wraps a store app's card so that a click opens a menu of what can be done with it. A mouse
 * release becomes an anchor in window coordinates; openMenu builds the entries from the inputs and
 * a fresh lookup of the tracked app, shows them and suspends until the menu closes; run then
 * carries out the pick. An entry travels through the menu as the integer of its action, so the
 * list builder and run meet in that enum. The callbacks in the inputs and services may be empty,
 * so each is tested before it is called.
 */
#include "app/ui/store_widgets/app_card_menu.h"

#include "app/core/settings/notice_service.h"
#include "app/sources/markets/market_tables.h"
#include "app/sources/markets/store_links.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/app_menu.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

// Both closures copy the card as it is at this moment, so the card has to be set before this call:
// one assigned later is not what follow and unfollow receive. The two members are non-empty
// afterwards even when an empty call was given, which is why the test sits inside each closure.
void AppCardMenuInputs::setFollowing(std::function<void(const AppCard &)> follow,
                                     std::function<void(const AppCard &)> unfollow)
{
    onAddRival = [follow = std::move(follow), card = card] {
        if (follow)
            follow(card);
    };
    onRemoveRival = [unfollow = std::move(unfollow), card = card] {
        if (unfollow)
            unfollow(card);
    };
}

std::optional<QString> cardStorePageLink(const AppCard &card, const QString &marketCode)
{
    // A link is built from the id as it stands: only a real id of the card's store may go
    // into an address the desktop opens.
    const bool validId =
        storeOfMarketCode(marketCode) == EStore::appStore ? isAppStoreId(card.id) : isPackageId(card.id);
    // The check follows the store of the market the card was seen in, as nothing in the card is
    // asked for its store. Callers have to handle an empty result: the menu then leaves out its
    // link entries and run does nothing.
    if (!validId)
        return std::nullopt;
    return storePageLink(marketCode, card.id);
}

// The order of the appends is the order on screen. A rival with a valid id that is not tracked,
// without a name or extra entry, gives removeRival, openStore, copyLink, track, newIdea. The same
// card as the open app gives openStore, copyLink, newIdea.
QList<AppCardMenuEntry> appCardMenuEntries(const AppCardMenuInputs &inputs, const std::optional<TrackedApp> &tracked)
{
    const texts::Translations &texts = texts::currentTranslations();
    QList<AppCardMenuEntry> entries;
    if (inputs.showName)
        entries.append({AppCardMenuAction::name, inputs.card.name});
    // The action decides, not the text: an extraText without an extraAction adds no entry.
    if (inputs.extraAction)
        entries.append({AppCardMenuAction::extra, inputs.extraText});
    if (!inputs.isOpenApp) {
        if (inputs.isRival)
            entries.append({AppCardMenuAction::removeRival, texts.common().unfollow()});
        else
            entries.append({AppCardMenuAction::addRival, texts.common().follow()});
    }
    if (cardStorePageLink(inputs.card, inputs.marketCode)) {
        entries.append({AppCardMenuAction::openStore,
                        texts.rivals().openIn({storeDisplayName(storeOfMarketCode(inputs.marketCode))})});
        entries.append({AppCardMenuAction::copyLink, texts.common().copyLink()});
    }
    if (!inputs.isOpenApp) {
        if (tracked)
            entries.append({AppCardMenuAction::openTracked, texts.rivals().openInApps()});
        else
            entries.append({AppCardMenuAction::track, texts.rivals().addToApps()});
    }
    entries.append({AppCardMenuAction::newIdea, texts.ideas().fromAppMenu()});
    return entries;
}

AppCardMenu::AppCardMenu(AppCardMenuInputs inputs, AppCardMenuServices services, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_services(std::move(services))
    , m_child(child)
{
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes this widget the child's parent, so the child is destroyed with the wrapper.
    // It is used here without a test and must not be null.
    layout->addWidget(m_child);
    // The card is what is shown; the clicks are the menu's.
    m_child->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!m_inputs.tooltip.isEmpty())
        new HoverHint(this, m_inputs.tooltip);
}

void AppCardMenu::setInputs(AppCardMenuInputs inputs)
{
    m_inputs = std::move(inputs);
}

// Nothing is remembered between calls, so each menu reflects what is tracked at that moment.
// Without a lookup the app counts as not tracked.
std::optional<TrackedApp> AppCardMenu::trackedNow() const
{
    if (!m_services.findTrackedApp)
        return std::nullopt;
    return m_services.findTrackedApp(m_inputs.card.id, m_inputs.marketCode);
}

QList<AppCardMenuEntry> AppCardMenu::currentEntries() const
{
    // For the open app the lookup is skipped, as none of its entries depend on the answer.
    return appCardMenuEntries(m_inputs, m_inputs.isOpenApp ? std::nullopt : trackedNow());
}

QCoro::Task<void> AppCardMenu::openMenu(MenuAnchor anchor)
{
    // One menu at a time: a second call while the first is suspended returns at once.
    if (m_menuOpen)
        co_return;
    const QList<AppCardMenuEntry> entries = currentEntries();
    QList<MenuEntry> rows;
    for (const AppCardMenuEntry &entry : entries) {
        // The name heads the menu and does nothing.
        const bool heading = entry.action == AppCardMenuAction::name;
        // The action goes in as an int and comes back in the picked value, where it is cast to the
        // enum again.
        rows.append({entry.text, QVariant::fromValue(int(entry.action)), !heading, {}, false, std::nullopt, heading});
    }
    // The wrapper may be destroyed while the menu is open, for instance when the list around it is
    // rebuilt. The guarded pointer turns null then, so it has to be tested after the wait before
    // any member is touched.
    QPointer<AppCardMenu> self = this;
    m_menuOpen = true;
    const MenuOptions options{.current = std::nullopt, .maxSize = QSize(264, 480)};
    const std::optional<QVariant> picked = co_await showMenuAt(this, rows, anchor, options);
    if (!self)
        co_return;
    // Cleared before the action runs, so an action that opens this menu again is not turned away
    // by the test at the top.
    m_menuOpen = false;
    if (picked && picked->isValid())
        run(AppCardMenuAction(picked->toInt()));
}

// Works from the inputs as they are now, not from the rows shown, and can be called without a
// menu. So it makes the link again and tests the callbacks itself instead of relying on what the
// entries offered.
void AppCardMenu::run(AppCardMenuAction action)
{
    const texts::Translations &texts = texts::currentTranslations();
    switch (action) {
    case AppCardMenuAction::name:
        break;
    case AppCardMenuAction::extra:
        if (m_inputs.extraAction)
            m_inputs.extraAction();
        break;
    case AppCardMenuAction::addRival:
        if (m_inputs.onAddRival)
            m_inputs.onAddRival();
        break;
    case AppCardMenuAction::removeRival:
        if (m_inputs.onRemoveRival)
            m_inputs.onRemoveRival();
        break;
    case AppCardMenuAction::openStore:
        if (const auto link = cardStorePageLink(m_inputs.card, m_inputs.marketCode)) {
            // No program took the address (none installed, or it refused): say so.
            if (!urlOpener()(QUrl(*link)) && m_services.notices)
                m_services.notices->showErrorNotice(texts.common().openFailed());
        }
        break;
    case AppCardMenuAction::copyLink: {
        const auto link = cardStorePageLink(m_inputs.card, m_inputs.marketCode);
        if (!link)
            break;
        // The link is copied even without a notice service; only the message about the outcome
        // depends on it.
        const bool copied = copyToClipboard(*link);
        if (m_services.notices) {
            if (copied)
                m_services.notices->showSuccessNotice(texts.common().linkCopied());
            else
                m_services.notices->showErrorNotice(texts.common().copyFailed());
        }
        break;
    }
    case AppCardMenuAction::track:
        if (m_services.trackApp)
            m_services.trackApp(m_inputs.card, m_inputs.marketCode);
        break;
    case AppCardMenuAction::openTracked:
        // Looked up again: the app may have gone since the menu opened.
        if (const auto tracked = trackedNow(); tracked && m_services.openTrackedApp)
            m_services.openTrackedApp(tracked->id);
        break;
    case AppCardMenuAction::newIdea:
        if (m_services.newIdeaFrom)
            m_services.newIdeaFrom(m_inputs.card, m_inputs.marketCode);
        break;
    }
}

void AppCardMenu::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release comes here and opens the menu.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

// A release outside the widget opens nothing, so a press can be called off by dragging away. The
// overlay supplies the window whose coordinates the anchor uses and the size of the view.
void AppCardMenu::mouseReleaseEvent(QMouseEvent *event)
{
    AppOverlay *overlay = AppOverlay::of(this);
    if (!overlay || !rect().contains(event->position().toPoint())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QSize view = overlay->area().size();
    if (event->button() == Qt::LeftButton) {
        // Under the card.
        const QPoint topLeft = mapTo(overlay->window(), QPoint(0, 0));
        // The task is not awaited: a QCoro task starts at once and goes on after its handle is
        // dropped, so the rest of openMenu runs when the menu closes.
        openMenu(MenuAnchor::ofRect(QRect(topLeft, size()), view));
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        // At the pointer.
        const QPoint at = mapTo(overlay->window(), event->position().toPoint());
        // The last two numbers are the room left to the right and below: a click at 300, 200 in a
        // view of 1000 by 700 passes 300, 200, 700, 500.
        openMenu(MenuAnchor{at.x(), at.y(), view.width() - at.x(), view.height() - at.y()});
        event->accept();
    } else {
        QWidget::mouseReleaseEvent(event);
    }
}

void AppCardMenu::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void AppCardMenu::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

// Qt paints a parent before its children, so this fill lies behind the card and shows where the
// card leaves its background open.
void AppCardMenu::paintEvent(QPaintEvent *)
{
    // The rectangular highlight of a clickable region.
    if (!m_hovered && !m_menuOpen)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), paletteHover(this));
}

} // namespace quorvel
