#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace quorvel::desktop {

// Notices through the desktop's notification server (org.freedesktop.Notifications).
// Each notice replaces the previous one and offers the "default" action, which the
// server invokes when the user clicks the notice.
class FreedesktopNotices : public QObject
{
    Q_OBJECT

public:
    explicit FreedesktopNotices(const QDBusConnection &bus, QObject *parent = nullptr);

    // Sends the notice and returns; the server's answer arrives later. A notice asked
    // for while the previous one is still unanswered waits for that answer, so it
    // can take the previous one's place.
    void show(const QString &title, const QString &text);
    // The label of the button that opens the app ("Open" until the app names it).
    void setActionLabel(const QString &label);
    QString actionLabel() const { return m_actionLabel; }

    // The server's id of the last notice, 0 while none is known.
    uint lastId() const { return m_lastId; }

    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static constexpr int titleLimit = 63;
    static constexpr int textLimit = 255;

signals:
    void clicked();

private slots:
    void onActionInvoked(uint id, const QString &action);

private:
    void send(const QString &title, const QString &text);

    QDBusConnection m_bus;
    bool m_inFlight = false;
    std::optional<std::pair<QString, QString>> m_waiting;
    uint m_lastId = 0;
    // A click can be reported before the server's answer with the notice's id has
    // been taken in; it is kept until that answer tells whether it was ours.
    std::optional<uint> m_earlyClick;
    bool m_capabilitiesKnown = false;
    bool m_bodyMarkup = false;
    QString m_actionLabel = QStringLiteral("Open");
};

// The first `limit` UTF-16 units of `text`, without splitting a surrogate pair.
QString cutText(const QString &text, int limit);

} // namespace quorvel::desktop
