#pragma once

// The desktop's look as the Settings portal reports it: dark or light, and whether the
// user asked for reduced motion. Anything the portal cannot tell (no bus, no portal, no
// answer in time, a value of the wrong type) reads as light with animations on.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QDBusVariant>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace quorvel::desktop {

struct DesktopLook
{
    bool dark = false;
    bool reducedMotion = false;

    friend bool operator==(const DesktopLook &, const DesktopLook &) = default;
};

// The raw values behind a look, kept apart because a change to one key arrives alone.
struct DesktopLookValues
{
    std::optional<uint> colorScheme; // org.freedesktop.appearance color-scheme
    std::optional<uint> reducedMotion; // org.freedesktop.appearance reduced-motion
    std::optional<bool> enableAnimations; // org.gnome.desktop.interface enable-animations

    // 1 is dark; 0 (no preference), 2 (light) and anything else are light. Reduced motion
    // is reduced-motion 1, else enable-animations false, else off.
    DesktopLook look() const;
};

class DesktopLookReader : public QObject
{
    Q_OBJECT

public:
    explicit DesktopLookReader(const QDBusConnection &bus, QObject *parent = nullptr);

    // Asks the portal once, waiting at most `limit` in all, and starts following its
    // changes. Returns the look read (light with motion on where nothing was read); a
    // portal that answers only after `limit` is asked again without waiting, and its
    // answer arrives through lookChanged.
    DesktopLook read(std::chrono::milliseconds limit = firstReadLimit);

    DesktopLook look() const { return m_values.look(); }
    // The portal interface's version read, 0 when none was.
    uint portalVersion() const { return m_version; }

    static constexpr std::chrono::milliseconds firstReadLimit{300};
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

signals:
    // Emitted once per change of the look, not per signal from the portal.
    void lookChanged(quorvel::desktop::DesktopLook look);

private slots:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    // Takes one key's value; false when the key is not one the look depends on.
    bool take(const QString &nameSpace, const QString &key, const QVariant &value);
    void follow();
    static QDBusMessage versionQuestion();
    QList<QDBusMessage> keyQuestions() const;
    // Takes the version; false when there is no portal to ask further.
    bool takeVersion(const QDBusMessage &answer);
    void takeAnswer(const QDBusMessage &question, const QDBusMessage &answer);
    void readLate();

    QDBusConnection m_bus;
    DesktopLookValues m_values;
    uint m_version = 0;
    bool m_following = false;
};

} // namespace quorvel::desktop

Q_DECLARE_METATYPE(quorvel::desktop::DesktopLook)
