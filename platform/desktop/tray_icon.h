#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel::desktop {

// One line of the tray icon's popup menu.
struct TrayMenuEntry
{
    bool separator = false;
    QString id;
    QString title;
    bool enabled = true;
    bool checked = false;

    // Items without an id cannot be chosen.
    bool selectable() const { return !separator && enabled && !id.isEmpty(); }

    bool operator==(const TrayMenuEntry &) const = default;
};

// The program's icon in the desktop's tray, with its popup menu and its notices.
// Events flow out as signals; the owner decides what they do.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Puts the icon (tooltip "Quorvel") into the tray. False when there is no tray to
    // show it in; calling again later may succeed. Adding a shown icon again registers
    // it anew, which is what a restarted tray needs.
    virtual bool add() = 0;
    virtual void remove() = 0;
    virtual bool isShown() const = 0;

    // Shows a notice from the icon: the title cut to 63 characters, the text to 255.
    // Replaces the previous notice. A click on it emits noticeClicked().
    virtual void showNotice(const QString &title, const QString &text) = 0;
    // The word of the notices' button that opens the app, in the app's language; icons
    // whose notices have no such button keep nothing.
    virtual void setNoticeAction(const QString &label) { Q_UNUSED(label); }

    // Shows the popup menu where the user asked for it and waits for the choice:
    // the index of the chosen entry, or none when the menu was dismissed.
    // Separators and entries that are not selectable() cannot be chosen.
    virtual std::optional<int> execMenu(const QList<TrayMenuEntry> &entries) = 0;

signals:
    // A primary click on the icon.
    void activated();
    // The user asked for the icon's menu (right click).
    void contextMenuRequested();
    // The user clicked the last notice.
    void noticeClicked();
    // The tray came up again (its host restarted); an icon that should be shown
    // must be added again.
    void hostRestarted();
};

// The tray icon of this desktop: the StatusNotifierItem protocol on the session bus
// with freedesktop notifications, else Qt's own system tray. Without any tray (no
// session bus, a headless display) add() fails.
std::unique_ptr<TrayIcon> createTrayIcon(QObject *parent = nullptr);

} // namespace quorvel::desktop
