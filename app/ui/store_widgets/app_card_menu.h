#pragma once
// A store app shown as a card or a row, wrapped so that a click opens a small menu of what
// can be done with it: follow it or stop following it as a rival of the open app, open its
// store page, copy that link, track it or open it once tracked, and start an idea from it.
// The menu is built each time it opens, so an app tracked meanwhile offers "open".
#include "app/core/records/domain_records.h"
#include "app/ui/controls/menu_placement.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class NoticeService;

struct AppCardMenuInputs
{
    AppCard card;
    QString marketCode; // where the card was seen
    bool isOpenApp = false;
    bool isRival = false;
    std::function<void()> onAddRival;
    std::function<void()> onRemoveRival;
    bool showName = false;
    QString tooltip;
    // One more entry at the top, when given.
    QString extraText;
    std::function<void()> extraAction;

    // Following and unfollowing the card through these calls; one not given does nothing.
    void setFollowing(std::function<void(const AppCard &)> follow, std::function<void(const AppCard &)> unfollow);
};

// What the entries reach beyond the menu.
struct AppCardMenuServices
{
    // The tracked app of the market's store with this store id.
    std::function<std::optional<TrackedApp>(const QString &storeId, const QString &marketCode)> findTrackedApp;
    std::function<void(const QString &appId)> openTrackedApp;
    // Opens the add-app dialog on the card's market with the card as preset, as a competitor.
    std::function<void(const AppCard &card, const QString &marketCode)> trackApp;
    // Starts a new idea based on the card.
    std::function<void(const AppCard &card, const QString &marketCode)> newIdeaFrom;
    NoticeService *notices = nullptr;
};

enum class AppCardMenuAction { name, extra, addRival, removeRival, openStore, copyLink, track, openTracked, newIdea };

struct AppCardMenuEntry
{
    AppCardMenuAction action;
    QString text;
    bool operator==(const AppCardMenuEntry &) const = default;
};

// The card's store page, or none when its id is not one of its store's ids (then the menu
// neither opens nor copies a link).
std::optional<QString> cardStorePageLink(const AppCard &card, const QString &marketCode);

// The entries, top to bottom, given what is tracked now.
QList<AppCardMenuEntry> appCardMenuEntries(const AppCardMenuInputs &inputs, const std::optional<TrackedApp> &tracked);

class AppCardMenu : public QWidget
{
    Q_OBJECT
public:
    AppCardMenu(AppCardMenuInputs inputs, AppCardMenuServices services, QWidget *child, QWidget *parent = nullptr);

    const AppCardMenuInputs &inputs() const { return m_inputs; }
    // A new card or market: the next menu is built from them.
    void setInputs(AppCardMenuInputs inputs);
    QWidget *child() const { return m_child; }
    // The entries the menu would show now.
    QList<AppCardMenuEntry> currentEntries() const;
    bool isMenuOpen() const { return m_menuOpen; }

    // Opens the menu at the anchor (window coordinates) and runs the picked entry.
    QCoro::Task<void> openMenu(MenuAnchor anchor);
    // Runs an entry as if it were picked.
    void run(AppCardMenuAction action);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<TrackedApp> trackedNow() const;

    AppCardMenuInputs m_inputs;
    AppCardMenuServices m_services;
    QWidget *m_child;
    bool m_menuOpen = false;
    bool m_hovered = false;
};

} // namespace quorvel
