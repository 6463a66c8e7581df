/*
 * Checks the tray icon, its menu and its notices against a private D-Bus daemon on which fake
 * peers play the desktop: the watcher that items register with, its host, and the notification
 * server. The code under test speaks through the connection app and the fakes through their own,
 * yet both are served by one thread, so tests spin the event loop until a condition holds. A
 * fixture test starts just the peers it needs; one not started stands for a desktop that lacks it.
 * The tests outside the fixture cover a missing bus, a display without a tray, and the cutting of
 * text.
 */
#include "platform/desktop/dbus_image.h"
#include "platform/desktop/desktop_tray.h"
#include "platform/desktop/freedesktop_notices.h"
#include "platform/desktop/qt_system_tray.h"
#include "platform/desktop/status_notifier_tray.h"
#include "tests/platform/desktop/fake_desktop_bus.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorvel;
using desktop::StatusNotifierTray;
using test::FakeDesktopPeers;
using test::PrivateBus;
using test::spinUntil;

namespace {

class TrayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip or a fatal failure here keeps the test body from running, so the tests can use
        // peers without checking it for null.
        if (!bus.isRunning())
            GTEST_SKIP() << "dbus-daemon did not start";
        app = bus.connect(QStringLiteral("quorvel-test-app"));
        peers = std::make_unique<FakeDesktopPeers>(bus);
        ASSERT_TRUE(app.isConnected());
        ASSERT_TRUE(peers->connection().isConnected());
    }

    // An asynchronous call from the peers' side, answered by the item on the main
    // thread while the test spins.
    QDBusMessage callItem(const QString &service, const QString &interface, const QString &method,
                          const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, StatusNotifierTray::itemPath, interface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = peers->connection().asyncCall(message, 5000);
        // The item answers on this same thread, so a blocking call would wait for itself until the
        // 5000 ms ran out. Spinning lets both sides work; a call left unfinished gives a reply
        // that is not a ReplyMessage, which callers check.
        spinUntil([&pending] { return pending.isFinished(); });
        return pending.reply();
    }

    QVariant itemProperty(const QString &service, const QString &name)
    {
        const QDBusMessage reply =
            callItem(service, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                     {QStringLiteral("org.kde.StatusNotifierItem"), name});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        // Get wraps the value in a D-Bus variant, which is taken off here; structures and arrays
        // come out as a QDBusArgument that the caller still has to read with >>.
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }

    // This call blocks, which works because the bus daemon answers it, not this thread.
    bool nameOnBus(const QString &name) { return peers->connection().interface()->isServiceRegistered(name); }

    // Declared first and so destroyed last: the bus outlives the connection and the peers that use
    // it.
    PrivateBus bus;
    // QDBusConnection has no default constructor; this placeholder is replaced in SetUp.
    QDBusConnection app{QString()};
    std::unique_ptr<FakeDesktopPeers> peers;
};

TEST_F(TrayTest, AddFailsWithoutATray)
{
    struct Case
    {
        const char *name;
        bool watcher;
        bool host;
    };
    // The order matters: a watcher once started stays up, so the case without one comes first, and
    // the successful try after the loop relies on the watcher from the second.
    for (const Case &c : {Case{"no watcher", false, false}, Case{"watcher without host", true, false}}) {
        SCOPED_TRACE(c.name);
        if (c.watcher) {
            ASSERT_TRUE(peers->startWatcher());
        }
        peers->watcher()->setHostRegistered(c.host);
        StatusNotifierTray tray(app);
        EXPECT_FALSE(tray.add());
        EXPECT_FALSE(tray.isShown());
        EXPECT_TRUE(peers->watcher()->registrations().isEmpty());
    }
    // Once a host is there, the next try succeeds.
    peers->watcher()->setHostRegistered(true);
    StatusNotifierTray tray(app);
    EXPECT_TRUE(tray.add());
}

TEST(TrayWithoutBus, AddFailsCleanly)
{
    QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/quorvel-bus"),
                                                            QStringLiteral("quorvel-test-nowhere"));
    StatusNotifierTray tray(nowhere);
    EXPECT_FALSE(tray.add());
    EXPECT_FALSE(tray.isShown());
    // Notices and removal come after a failed add and have no result to compare; they must simply
    // return.
    tray.showNotice(QStringLiteral("title"), QStringLiteral("text"));
    tray.remove();
    QDBusConnection::disconnectFromBus(QStringLiteral("quorvel-test-nowhere"));
}

TEST_F(TrayTest, AddedItemIsAnnouncedAndDescribesItself)
{
    ASSERT_TRUE(peers->startWatcher());
    StatusNotifierTray tray(app);
    ASSERT_TRUE(tray.add());
    EXPECT_TRUE(tray.isShown());
    const QString service = tray.serviceName();
    EXPECT_TRUE(service.startsWith(QStringLiteral("org.kde.StatusNotifierItem-")));
    // The entry joins the item's bus name and the unique name of its connection, so this shows
    // both what was announced and that app announced it.
    ASSERT_EQ(peers->watcher()->registrations(), QStringList{service + QLatin1Char('@') + app.baseService()});
    EXPECT_TRUE(nameOnBus(service));

    EXPECT_EQ(itemProperty(service, QStringLiteral("Title")).toString(), QStringLiteral("Quorvel"));
    EXPECT_EQ(itemProperty(service, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_EQ(itemProperty(service, QStringLiteral("Category")).toString(), QStringLiteral("ApplicationStatus"));
    EXPECT_FALSE(itemProperty(service, QStringLiteral("ItemIsMenu")).toBool());

    desktop::DBusToolTip tip;
    itemProperty(service, QStringLiteral("ToolTip")).value<QDBusArgument>() >> tip;
    EXPECT_EQ(tip.title, QStringLiteral("Quorvel"));

    QList<desktop::DBusImage> images;
    itemProperty(service, QStringLiteral("IconPixmap")).value<QDBusArgument>() >> images;
    ASSERT_FALSE(images.isEmpty()) << "the icon resource should render";
    for (const desktop::DBusImage &image : images) {
        EXPECT_GT(image.width, 0);
        // Four bytes a pixel with no padding between rows: a 16 by 16 image must carry 1024 bytes.
        EXPECT_EQ(image.pixels.size(), qsizetype(image.width) * image.height * 4);
    }

    tray.remove();
    EXPECT_FALSE(tray.isShown());
    EXPECT_TRUE(spinUntil([&] { return !nameOnBus(service); }));
}

TEST_F(TrayTest, ItemOffersThePropertiesHostsReadWithTheirTypes)
{
    ASSERT_TRUE(peers->startWatcher());
    StatusNotifierTray tray(app);
    ASSERT_TRUE(tray.add());
    const QDBusMessage introspection = callItem(
        tray.serviceName(), QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    ASSERT_EQ(introspection.type(), QDBusMessage::ReplyMessage);
    const QString xml = introspection.arguments().value(0).toString();
    // Hosts rely on the D-Bus types as much as on the names: a(iiay), for one, is an array of
    // width, height and bytes. The property fragments end after the type, so attributes that
    // follow it do not affect the match.
    const QStringList expected{
        "<property name=\"Category\" type=\"s\"",
        "<property name=\"Id\" type=\"s\"",
        "<property name=\"Title\" type=\"s\"",
        "<property name=\"Status\" type=\"s\"",
        "<property name=\"WindowId\" type=\"i\"",
        "<property name=\"IconName\" type=\"s\"",
        "<property name=\"IconPixmap\" type=\"a(iiay)\"",
        "<property name=\"AttentionIconPixmap\" type=\"a(iiay)\"",
        "<property name=\"ToolTip\" type=\"(sa(iiay)ss)\"",
        "<property name=\"ItemIsMenu\" type=\"b\"",
        "<property name=\"Menu\" type=\"o\"",
        "<method name=\"Activate\">",
        "<method name=\"ContextMenu\">",
        "<signal name=\"NewIcon\">",
    };
    for (const QString &fragment : expected)
        EXPECT_TRUE(xml.contains(fragment)) << fragment.toStdString();

    const QDBusMessage all = callItem(tray.serviceName(), QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("GetAll"), {QStringLiteral("org.kde.StatusNotifierItem")});
    ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage);
    QVariantMap values;
    all.arguments().value(0).value<QDBusArgument>() >> values;
    // Eleven properties are named in the list above; the total also catches one of the other four
    // being dropped, or a new one added.
    EXPECT_EQ(values.size(), 15);
    EXPECT_EQ(values.value(QStringLiteral("Id")).toString(), QStringLiteral("quorvel"));
    EXPECT_EQ(values.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(), QStringLiteral("/NO_DBUSMENU"));
}

TEST_F(TrayTest, ClicksOnTheIconBecomeSignals)
{
    ASSERT_TRUE(peers->startWatcher());
    StatusNotifierTray tray(app);
    ASSERT_TRUE(tray.add());
    QSignalSpy activated(&tray, &desktop::TrayIcon::activated);
    QSignalSpy menuAsked(&tray, &desktop::TrayIcon::contextMenuRequested);
    const QString item = QStringLiteral("org.kde.StatusNotifierItem");

    EXPECT_EQ(callItem(tray.serviceName(), item, QStringLiteral("Activate"), {10, 20}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(spinUntil([&] { return activated.count() == 1; }));
    // Each click must raise its own signal only; the count for Activate is checked again after
    // ContextMenu.
    EXPECT_EQ(menuAsked.count(), 0);

    EXPECT_EQ(callItem(tray.serviceName(), item, QStringLiteral("ContextMenu"), {30, 40}).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_TRUE(spinUntil([&] { return menuAsked.count() == 1; }));
    EXPECT_EQ(activated.count(), 1);

    // The menu then opens where the host asked and reports the choice.
    QPoint shownAt;
    // execMenu blocks in an event loop of its own until the menu closes, so the key press is
    // queued beforehand and runs once that loop turns. Entry 1 is Quit, which gives the expected
    // result 1.
    QTimer::singleShot(0, [&shownAt] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shownAt = menu->pos();
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const std::optional<int> chosen = tray.execMenu({{false, QStringLiteral("open"), QStringLiteral("Open")},
                                                     {false, QStringLiteral("quit"), QStringLiteral("Quit")}});
    EXPECT_EQ(chosen, 1);
    // execMenu gets no position: the menu opens at the one from the last ContextMenu call, 30 and
    // 40, and not at the 10 and 20 of Activate.
    EXPECT_EQ(shownAt, QPoint(30, 40));
}

TEST_F(TrayTest, RestartedWatcherIsReported)
{
    ASSERT_TRUE(peers->startWatcher());
    StatusNotifierTray tray(app);
    ASSERT_TRUE(tray.add());
    QSignalSpy restarted(&tray, &desktop::TrayIcon::hostRestarted);
    peers->stopWatcher();
    ASSERT_TRUE(peers->startWatcher());
    EXPECT_TRUE(spinUntil([&] { return restarted.count() == 1; }));
    // Adding again announces the same item to the new watcher.
    EXPECT_TRUE(tray.add());
    const QStringList registrations = peers->watcher()->registrations();
    // The fake keeps its record across the restart, so the first add and the second both appear;
    // equal entries mean that the bus name did not change.
    ASSERT_EQ(registrations.size(), 2);
    EXPECT_EQ(registrations.at(0), registrations.at(1));
}

TEST_F(TrayTest, NoticesAreCutReplacedAndClickable)
{
    ASSERT_TRUE(peers->startWatcher());
    ASSERT_TRUE(peers->startNotifications());
    StatusNotifierTray tray(app);
    ASSERT_TRUE(tray.add());
    QSignalSpy clicked(&tray, &desktop::TrayIcon::noticeClicked);

    // Notices asked for before the server answered the first wait for that answer,
    // then take the first's place; of two waiting only the later is shown.
    tray.showNotice(QString(70, QLatin1Char('T')), QString(300, QLatin1Char('x')));
    tray.showNotice(QStringLiteral("Overtaken"), QStringLiteral("never shown"));
    tray.showNotice(QStringLiteral("Ranks moved"), QStringLiteral("a < b & c"));
    // Three requests make two calls: the first goes out, "Overtaken" is replaced while it waits,
    // and "Ranks moved" follows.
    ASSERT_TRUE(spinUntil([&] { return peers->notifications()->calls().size() == 2; }));
    spinUntil([&] { return peers->notifications()->calls().size() > 2; }, std::chrono::milliseconds(100));
    ASSERT_EQ(peers->notifications()->calls().size(), 2);
    const auto first = peers->notifications()->calls().at(0);
    EXPECT_EQ(first.appName, QStringLiteral("Quorvel"));
    EXPECT_EQ(first.summary, QString(63, QLatin1Char('T')));
    EXPECT_EQ(first.body, QString(255, QLatin1Char('x')));
    // Zero asks the server for a new notice; an id asks it to replace that one, as the second call
    // does.
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_TRUE(first.actions.contains(QStringLiteral("default")));
    EXPECT_TRUE(first.hints.contains(QStringLiteral("image-data")));
    const auto second = peers->notifications()->calls().at(1);
    EXPECT_EQ(second.summary, QStringLiteral("Ranks moved"));
    EXPECT_EQ(second.replacesId, first.id);
    EXPECT_EQ(second.body, QStringLiteral("a < b & c")) << "plain-text server: sent as it is";

    // Other notices' ids and other actions are not clicks on ours.
    peers->notifications()->click(first.id + 100, QStringLiteral("default"));
    peers->notifications()->click(second.id, QStringLiteral("dismiss"));
    // The only valid click comes last. Were one of the others counted, the total would pass 1 by
    // the end of the extra spin below.
    peers->notifications()->click(second.id, QStringLiteral("default"));
    EXPECT_TRUE(spinUntil([&] { return clicked.count() >= 1; }));
    spinUntil([&] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(TrayTest, ClickReportedBeforeTheServersAnswerStillCounts)
{
    // The bus may hand over the click before the answer that names the notice's id.
    // The fake server numbers its notices 41, 42, ...
    ASSERT_TRUE(peers->startNotifications());
    struct Case
    {
        uint clickedId;
        uint noticeId;
        int clicks;
    };
    // Both cases share one server, so their order fixes the ids. In the first, click 41 arrives
    // early and the answer then names 41: one click. In the second, click 99 arrives early but the
    // answer names 42: none.
    const std::vector<Case> cases = {{41, 41, 1}, {99, 42, 0}};
    for (const auto &item : cases) {
        SCOPED_TRACE(item.clickedId);
        desktop::FreedesktopNotices notices(app);
        QSignalSpy clicked(&notices, &desktop::FreedesktopNotices::clicked);
        notices.show(QStringLiteral("Title"), QStringLiteral("Text"));
        // A direct call runs the slot at once, before the event loop can deliver the server's
        // answer, which forces the order under test. The slot is found by its name, so renaming it
        // fails this assertion.
        ASSERT_TRUE(QMetaObject::invokeMethod(&notices, "onActionInvoked", Qt::DirectConnection,
                                              Q_ARG(uint, item.clickedId), Q_ARG(QString, QStringLiteral("default"))));
        ASSERT_TRUE(spinUntil([&] { return notices.lastId() != 0; }));
        EXPECT_EQ(notices.lastId(), item.noticeId);
        EXPECT_EQ(clicked.count(), item.clicks);
    }
}

TEST_F(TrayTest, MarkupServersGetEscapedText)
{
    // Set before the notices object exists, so that it can learn of body-markup before it sends
    // its first text.
    peers->notifications()->setCapabilities(
        {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")});
    ASSERT_TRUE(peers->startNotifications());
    desktop::FreedesktopNotices notices(app);
    notices.show(QStringLiteral("<b>title</b>"), QStringLiteral("a < b & <i>c</i>"));
    ASSERT_TRUE(spinUntil([&] { return peers->notifications()->calls().size() == 1; }));
    const auto call = peers->notifications()->calls().at(0);
    EXPECT_EQ(call.summary, QStringLiteral("<b>title</b>")) << "the summary is never markup";
    EXPECT_EQ(call.body, QStringLiteral("a &lt; b &amp; &lt;i&gt;c&lt;/i&gt;"));
}

TEST_F(TrayTest, TheNoticesButtonCarriesTheLabelItWasGiven)
{
    ASSERT_TRUE(peers->startNotifications());
    desktop::DesktopTray tray(app);
    tray.showNotice(QStringLiteral("T"), QStringLiteral("one"));
    // The first call must be out before the label changes, or it could carry the new one. Actions
    // are a flat list of key and label pairs.
    ASSERT_TRUE(spinUntil([&] { return peers->notifications()->calls().size() == 1; }));
    EXPECT_EQ(peers->notifications()->calls().at(0).actions, (QStringList{"default", "Open"}));
    tray.setNoticeAction(QStringLiteral("Открыть"));
    tray.showNotice(QStringLiteral("T"), QStringLiteral("two"));
    ASSERT_TRUE(spinUntil([&] { return peers->notifications()->calls().size() == 2; }));
    EXPECT_EQ(peers->notifications()->calls().at(1).actions, (QStringList{"default", QStringLiteral("Открыть")}));
}

TEST_F(TrayTest, DesktopTrayPrefersTheBusAndFallsBackCleanly)
{
    ASSERT_TRUE(peers->startNotifications());
    desktop::DesktopTray tray(app);
    QSignalSpy clicked(&tray, &desktop::TrayIcon::noticeClicked);

    // No tray anywhere (no watcher; the headless display has no system tray either).
    EXPECT_FALSE(tray.add());
    EXPECT_FALSE(tray.isShown());
    // With no tray accepted there is no active one; remove() below has to bring back this same
    // state.
    EXPECT_EQ(tray.active(), nullptr);

    ASSERT_TRUE(peers->startWatcher());
    ASSERT_TRUE(tray.add());
    EXPECT_TRUE(tray.isShown());
    EXPECT_EQ(tray.active(), tray.statusNotifier());

    // Events of the chosen tray arrive as the desktop tray's.
    tray.showNotice(QStringLiteral("Title"), QStringLiteral("Text"));
    ASSERT_TRUE(spinUntil([&] { return peers->notifications()->calls().size() == 1; }));
    peers->notifications()->click(peers->notifications()->calls().at(0).id, QStringLiteral("default"));
    EXPECT_TRUE(spinUntil([&] { return clicked.count() == 1; }));

    tray.remove();
    EXPECT_FALSE(tray.isShown());
    EXPECT_EQ(tray.active(), nullptr);
}

TEST(QtSystemTray, HeadlessDisplayHasNoTray)
{
    desktop::QtSystemTray tray;
    EXPECT_FALSE(tray.add());
    EXPECT_FALSE(tray.isShown());
    tray.showNotice(QStringLiteral("t"), QStringLiteral("x"));
    tray.remove();
}

TEST(NoticeText, CutsByUnitsWithoutSplittingAPair)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x99\x82"); // two UTF-16 units
    struct Case
    {
        QString text;
        int limit;
        QString expected;
    };
    // Limits count UTF-16 units. 62 letters and the face make 64: a cut at 63 would halve the
    // face, so it goes and 62 remain. With 61 letters the face ends at unit 63 and stays, and only
    // the z is cut.
    const Case cases[] = {
        {QStringLiteral("short"), 63, QStringLiteral("short")},
        {QString(63, QLatin1Char('a')), 63, QString(63, QLatin1Char('a'))},
        {QString(64, QLatin1Char('a')), 63, QString(63, QLatin1Char('a'))},
        {QString(62, QLatin1Char('a')) + face, 63, QString(62, QLatin1Char('a'))},
        {QString(61, QLatin1Char('a')) + face + QLatin1Char('z'), 63, QString(61, QLatin1Char('a')) + face},
        {QString(), 63, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktop::cutText(c.text, c.limit), c.expected) << c.text.size();
}

} // namespace
