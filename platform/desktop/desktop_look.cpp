#include "platform/desktop/desktop_look.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDeadlineTimer>

#include <algorithm>
#include <utility>

namespace quorvel::desktop {

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString enableAnimationsKey = QStringLiteral("enable-animations");

constexpr uint darkScheme = 1;
constexpr uint reduceMotion = 1;

// The portal sends these as uint32; an int32 carrying the same number is taken too.
std::optional<uint> asCount(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UInt:
        return value.toUInt();
    case QMetaType::Int:
        if (value.toInt() >= 0)
            return uint(value.toInt());
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<bool> asFlag(const QVariant &value)
{
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

// Read answers a variant inside a variant, ReadOne and SettingChanged a plain one; the
// inner one is taken wherever there is one.
QVariant unwrap(QVariant value)
{
    for (int level = 0; level < 2 && value.metaType() == QMetaType::fromType<QDBusVariant>(); ++level)
        value = value.value<QDBusVariant>().variant();
    return value;
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(1, deadline.remainingTime()));
}

bool isTimeout(const QDBusMessage &answer)
{
    return answer.type() == QDBusMessage::ErrorMessage &&
        answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply");
}

} // namespace

DesktopLook DesktopLookValues::look() const
{
    DesktopLook look;
    look.dark = colorScheme == darkScheme;
    if (reducedMotion == reduceMotion)
        look.reducedMotion = true;
    else
        look.reducedMotion = enableAnimations == false;
    return look;
}

DesktopLookReader::DesktopLookReader(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    qRegisterMetaType<DesktopLook>();
    // QtDBus finds the change slot by its parameter types, known only once registered.
    qRegisterMetaType<QDBusVariant>();
}

void DesktopLookReader::follow()
{
    if (m_following || !m_bus.isConnected())
        return;
    // Followed before the first read, so a change made while it runs is not missed; a portal
    // that starts later is followed too.
    m_following = m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

QDBusMessage DesktopLookReader::versionQuestion()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    ask.setArguments({interface, QStringLiteral("version")});
    return ask;
}

QList<QDBusMessage> DesktopLookReader::keyQuestions() const
{
    // ReadOne came with version 2; before it only Read, whose answer is wrapped once more.
    const QString method = m_version >= 2 ? QStringLiteral("ReadOne") : QStringLiteral("Read");
    QList<QDBusMessage> questions;
    for (const auto &[nameSpace, key] : {std::pair{appearance, colorSchemeKey}, std::pair{appearance, reducedMotionKey},
                                         std::pair{gnomeInterface, enableAnimationsKey}}) {
        QDBusMessage ask = QDBusMessage::createMethodCall(service, path, interface, method);
        ask.setArguments({nameSpace, key});
        questions.append(ask);
    }
    return questions;
}

bool DesktopLookReader::takeVersion(const QDBusMessage &answer)
{
    if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().isEmpty()) {
        m_version = asCount(unwrap(answer.arguments().constFirst())).value_or(0);
        return true;
    }
    // An old portal without the property still answers Read; without a portal there is
    // nothing to read.
    return answer.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
}

void DesktopLookReader::takeAnswer(const QDBusMessage &question, const QDBusMessage &answer)
{
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return;
    const QList<QVariant> asked = question.arguments();
    take(asked.at(0).toString(), asked.at(1).toString(), unwrap(answer.arguments().constFirst()));
}

DesktopLook DesktopLookReader::read(std::chrono::milliseconds limit)
{
    const DesktopLook before = look();
    const QDeadlineTimer deadline(limit);
    follow();
    if (!m_bus.isConnected())
        return before;

    const QDBusMessage versionAnswer = m_bus.call(versionQuestion(), QDBus::Block, remainingMs(deadline));
    if (isTimeout(versionAnswer)) {
        readLate();
        return before;
    }
    if (!takeVersion(versionAnswer))
        return before;

    const QList<QDBusMessage> questions = keyQuestions();
    QList<QDBusPendingCall> calls;
    for (const QDBusMessage &question : questions)
        calls.append(m_bus.asyncCall(question, remainingMs(deadline)));
    bool late = false;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        calls[i].waitForFinished();
        late = late || isTimeout(calls[i].reply());
        takeAnswer(questions[i], calls[i].reply());
    }
    if (late)
        readLate();

    const DesktopLook after = look();
    if (after != before)
        emit lookChanged(after);
    return after;
}

void DesktopLookReader::readLate()
{
    // A portal still starting answers after start-up has stopped waiting; its answer is
    // taken when it comes.
    auto *versionWatcher = new QDBusPendingCallWatcher(m_bus.asyncCall(versionQuestion()), this);
    connect(versionWatcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
        watcher->deleteLater();
        if (!takeVersion(watcher->reply()))
            return;
        for (const QDBusMessage &question : keyQuestions()) {
            auto *keyWatcher = new QDBusPendingCallWatcher(m_bus.asyncCall(question), this);
            connect(keyWatcher, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const DesktopLook before = look();
                takeAnswer(question, w->reply());
                if (look() != before)
                    emit lookChanged(look());
            });
        }
    });
}

bool DesktopLookReader::take(const QString &nameSpace, const QString &key, const QVariant &value)
{
    // A value of the wrong type forgets the key, as if the portal had none.
    if (nameSpace == appearance && key == colorSchemeKey)
        m_values.colorScheme = asCount(value);
    else if (nameSpace == appearance && key == reducedMotionKey)
        m_values.reducedMotion = asCount(value);
    else if (nameSpace == gnomeInterface && key == enableAnimationsKey)
        m_values.enableAnimations = asFlag(value);
    else
        return false;
    return true;
}

void DesktopLookReader::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    const DesktopLook before = look();
    if (!take(nameSpace, key, unwrap(value.variant())))
        return;
    const DesktopLook after = look();
    if (after != before)
        emit lookChanged(after);
}

} // namespace quorvel::desktop
