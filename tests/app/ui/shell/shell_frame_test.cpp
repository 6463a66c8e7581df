// The frame on a shown window in the plain and glass looks, driven with real pointer and
// key input: where the regions lie, what the borders and keys do, and what reaches the
// preferences file (read with jq, as a person would).
#include "app/core/controllers/chat_controller.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shell/border_strip.h"
#include "app/ui/shell/frame_settings.h"
#include "app/ui/shell/shell_controller.h"
#include "app/ui/shell/shell_frame.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using test::ThemedWindow;

// Real controllers, settings and a real preferences file stand behind a ShellFrame whose pieces
// are bare widgets. The object names given to the pieces are how a test tells sidebar, folded
// rail, drawer panel and chat apart. Each harness has its own temporary directory, so it starts
// with no stored preference.
class FrameHarness
{
public:
    // The shell controller gets only preferences and notices, with its other services null, so no
    // database is needed. The chat's error callback captures this and passes its text on to
    // notices, which is how a refused write becomes a notice here.
    explicit FrameHarness(bool glass = false, bool dark = true)
        : window(dark, glass)
        , store(std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("preferences.json"))))
        , access(store)
        , shell(ShellServices{nullptr, nullptr, nullptr, &access, nullptr, nullptr, &notices})
        , chat(ChatController::Services{&access, nullptr,
                                        [this](const QString &text) { notices.showErrorNotice(text); }})
        , settings(&shell, &chat)
    {
        ShellFramePieces pieces;
        pieces.makeSidebarPanel = [](SidebarPlace place, QWidget *parent) {
            auto *panel = new QWidget(parent);
            panel->setObjectName(place == SidebarPlace::drawer ? QStringLiteral("drawerPanel")
                                                               : QStringLiteral("sidebarPanel"));
            return panel;
        };
        pieces.makeFoldedRail = [](QWidget *parent) {
            auto *rail = new QWidget(parent);
            rail->setObjectName(QStringLiteral("foldedRail"));
            return rail;
        };
        pieces.makeWorkspace = [](QWidget *parent) { return new QWidget(parent); };
        pieces.makeChatPanel = [](QWidget *parent) {
            auto *chat = new QWidget(parent);
            chat->setObjectName(QStringLiteral("chatPanel"));
            return chat;
        };
        frame = new ShellFrame(&settings, pieces, window.widget());
        auto *layout = new QVBoxLayout(window.widget());
        // Without margins the frame fills the window, so a point has the same coordinates in both;
        // pixel() takes window positions and the geometry checks take frame positions, and the
        // tests mix them freely.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
    }

    // False when the window could not be shown or made active, or when the frame did not get the
    // width asked for. Callers assert on it, since the expected positions are worked out from that
    // width.
    bool show(int width, int height = 900)
    {
        if (!window.show(QSize(width, height)))
            return false;
        window.widget()->activateWindow();
        return QTest::qWaitForWindowActive(window.widget()) && frame->width() == width;
    }

    // The value stored under the key, as jq reads it ("null" when absent).
    QString jq(const QString &key)
    {
        if (!QFile::exists(store->path()))
            return QStringLiteral("null");
        QProcess process;
        // For chatOpen the filter is .chatOpen.value, and -c prints the value on one line. An
        // absent key yields null as well. If jq cannot start, the output is empty, so even a check
        // for null fails.
        process.start(QStringLiteral("jq"),
                      {QStringLiteral("-c"), QStringLiteral(".%1.value").arg(key), store->path()});
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QRgb pixel(int x, int y) { return window.pixelOf(window.widget(), QPointF(x, y)); }
    // A drag of the sidebar border to x, by the pointer.
    void dragSidebarBorder(int x, bool release = true)
    {
        BorderStrip *strip = frame->sidebarBorder();
        const QPoint from = strip->rect().center();
        QTest::mousePress(strip, Qt::LeftButton, {}, from);
        // QTest takes positions local to the strip, so the target x in the frame becomes an offset
        // from the pressed point: with the centre at x 280, a target of 149 is a move of -131. It
        // is read before the move, because the strip can follow the border during the drag.
        const int startX = strip->mapTo(frame, from).x();
        QTest::mouseMove(strip, from + QPoint(x - startX, 0));
        // Left unreleased, the drag goes on: the caller can look at the state in mid-drag and must
        // then send the release itself.
        if (release)
            QTest::mouseRelease(strip, Qt::LeftButton, {}, from + QPoint(x - startX, 0));
    }

    // Members are built in this order whatever the initialiser list says: store needs dir, access
    // needs store, shell and chat need access and notices, and settings needs both controllers.
    ThemedWindow window;
    QTemporaryDir dir;
    std::shared_ptr<PreferenceStore> store;
    PreferencesAccess access;
    NoticeService notices;
    ShellController shell;
    ChatController chat;
    FrameSettings settings;
    // Short names bound to the controllers' own values. Setting one changes the live state without
    // writing the file, as the key table shows by expecting null for a chat opened this way.
    ReactiveValue<bool> &folded = shell.sidebarFolded;
    ReactiveValue<OptionalWidth> &sidebarWidth = shell.sidebarWidth;
    ReactiveValue<bool> &chatOpen = chat.panelOpen;
    ReactiveValue<OptionalWidth> &chatWidth = chat.panelWidth;
    ShellFrame *frame = nullptr;
};

TEST(ShellFrame, RegionsAt1400And1200PlainAndGlass)
{
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        FrameHarness plain(false, dark);
        plain.chatOpen.set(true);
        ASSERT_TRUE(plain.show(1400));
        EXPECT_EQ(plain.frame->sidebarRegion()->geometry(), QRect(0, 0, 300, 900));
        // The sidebar covers 0 to 299 and its border pixel is 300, so the workspace starts at 301.
        // Being 718 wide it ends at 1018, the chat's border is 1019 and the chat takes 1020 to
        // 1399.
        EXPECT_EQ(plain.frame->workspacePiece()->geometry(), QRect(301, 0, 718, 900));
        EXPECT_EQ(plain.frame->chatRegion()->geometry(), QRect(1020, 0, 380, 900));
        const QRgb ground = paletteBackground(plain.frame).rgb();
        // The border colour can be translucent, so the expected pixel is that colour laid over the
        // background.
        const QRgb border = test::over(paletteBorder(plain.frame).rgba(), ground);
        EXPECT_EQ(plain.pixel(300, 400), border);
        EXPECT_EQ(plain.pixel(299, 400), ground);
        EXPECT_EQ(plain.pixel(1019, 400), border);
        EXPECT_EQ(plain.pixel(1020, 400), ground);
        EXPECT_TRUE(plain.frame->chatBorder()->isVisible());
        test::saveShot(plain.window.grab(),
                       dark ? QStringLiteral("frame_1400_dark") : QStringLiteral("frame_1400_light"));

        // At 1200 the chat lies over the workspace, its border at 820 and a shadow left of it.
        plain.window.widget()->resize(1200, 900);
        EXPECT_EQ(plain.frame->sidebarRegion()->geometry(), QRect(0, 0, 264, 900));
        // 265 + 935 is the full 1200: the workspace runs on beneath the chat instead of giving up
        // room to it.
        EXPECT_EQ(plain.frame->workspacePiece()->geometry(), QRect(265, 0, 935, 900));
        // Lying over the workspace, the chat counts its border pixel in its 380: column 820 is the
        // border and 379 remain. Inline, the border came on top of the 380.
        EXPECT_EQ(plain.frame->chatRegion()->geometry(), QRect(821, 0, 379, 900));
        EXPECT_FALSE(plain.frame->chatBorder()->isVisible());
        EXPECT_EQ(plain.pixel(820, 400), border);
        if (!dark) { // on the dark page black shadow cannot show
            const QRgb shaded = plain.pixel(818, 400);
            EXPECT_LT(qGray(shaded), qGray(ground)) << test::colourText(shaded).toStdString();
        }
        // At 700, 120 pixels left of the border, the shadow must have faded out entirely.
        EXPECT_EQ(plain.pixel(700, 400), ground);
        test::saveShot(plain.window.grab(),
                       dark ? QStringLiteral("frame_1200_dark") : QStringLiteral("frame_1200_light"));
    }

    FrameHarness glass(true);
    glass.chatOpen.set(true);
    ASSERT_TRUE(glass.show(1400));
    // The glass pieces stand 8 pixels in from the window's edges: 900 - 16 is 884, and a right
    // edge at 301 less the 8 leaves 293.
    EXPECT_EQ(glass.frame->sidebarRegion()->geometry(), QRect(8, 8, 293, 884));
    EXPECT_EQ(glass.frame->sidebarPiece()->window(), glass.window.widget());
    EXPECT_EQ(glass.frame->chatRegion()->geometry(), QRect(1019, 8, 373, 884));
    // QRect::bottom() is the last row inside, hence the extra 1: the strip stops 26 pixels above
    // the window's bottom, at row 873.
    EXPECT_EQ(glass.frame->chatBorder()->geometry().bottom(), 900 - 26 - 1);
    test::saveShot(glass.window.grab(), QStringLiteral("frame_1400_glass"));
    glass.window.widget()->resize(1200, 900);
    EXPECT_EQ(glass.frame->chatRegion()->geometry(), QRect(820, 8, 372, 884));
}

TEST(ShellFrame, NarrowWindowHasNoSidebarAndCtrlBOpensTheDrawer)
{
    FrameHarness harness;
    ASSERT_TRUE(harness.show(1023));
    EXPECT_EQ(harness.frame->sidebarPiece(), nullptr);
    EXPECT_FALSE(harness.frame->sidebarBorder()->isVisible());
    EXPECT_EQ(harness.frame->workspacePiece()->geometry(), QRect(0, 0, 1023, 900));
    QTest::keyClick(harness.window.widget(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(harness.frame->drawerOpen());
    EXPECT_EQ(harness.frame->drawerPiece()->width(), 264);
    EXPECT_EQ(harness.frame->drawerPiece()->objectName(), QStringLiteral("drawerPanel"));
    // The drawer is a state of its own: opening it by the key that folds a wide sidebar leaves the
    // fold alone.
    EXPECT_FALSE(harness.folded.value());
    test::saveShot(harness.window.grab(), QStringLiteral("frame_1023_drawer"));
    QTest::keyClick(harness.window.widget(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(harness.frame->drawerOpen());
    // A press on the scrim closes it too; widening the window closes it for good.
    QTest::keyClick(harness.window.widget(), Qt::Key_B, Qt::ControlModifier);
    // This widget holds both the scrim and the panel named drawerPanel; x 600 is well past the
    // panel's 264, so the click lands on the scrim.
    QWidget *drawer = harness.frame->findChild<QWidget *>(QStringLiteral("drawer"));
    ASSERT_NE(drawer, nullptr);
    QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(600, 400));
    EXPECT_FALSE(harness.frame->drawerOpen());
    QTest::keyClick(harness.window.widget(), Qt::Key_B, Qt::ControlModifier);
    harness.window.widget()->resize(1300, 900);
    EXPECT_FALSE(harness.frame->drawerOpen());
    EXPECT_EQ(harness.frame->sidebarPiece()->objectName(), QStringLiteral("sidebarPanel"));
}

TEST(ShellFrame, KeysByWindowDrawerAndChat)
{
    enum class Key { foldB, chatJ, escape };
    // One row is a window width with what is open at the start, one key, and the three states
    // after it. Escape closes at most one thing per press, the drawer before the chat.
    struct KeyCase
    {
        const char *name;
        int window;
        bool drawerOpen;
        bool chatOpen;
        Key key;
        bool foldedAfter;
        bool drawerAfter;
        bool chatAfter;
    };
    const KeyCase cases[] = {
        {"wide: Ctrl+B folds", 1400, false, false, Key::foldB, true, false, false},
        {"wide: Ctrl+J opens the chat", 1400, false, false, Key::chatJ, false, false, true},
        {"wide: Ctrl+J closes the chat", 1400, false, true, Key::chatJ, false, false, false},
        {"wide, chat inline: Escape does nothing", 1400, false, true, Key::escape, false, false, true},
        {"1200, chat over the workspace: Escape closes it", 1200, false, true, Key::escape, false, false, false},
        {"1200, chat shut: Escape does nothing", 1200, false, false, Key::escape, false, false, false},
        {"narrow: Ctrl+B opens the drawer", 1000, false, false, Key::foldB, false, true, false},
        {"narrow: Ctrl+B closes the drawer", 1000, true, false, Key::foldB, false, false, false},
        {"narrow, drawer and chat: Escape closes the drawer first", 1000, true, true, Key::escape, false, false, true},
        {"narrow, chat only: Escape closes the chat", 1000, false, true, Key::escape, false, false, false},
        {"narrow, drawer only: Escape closes it", 1000, true, false, Key::escape, false, false, false},
        {"narrow, drawer: Ctrl+J opens the chat, drawer stays", 1000, true, false, Key::chatJ, false, true, true},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        FrameHarness harness;
        harness.chatOpen.set(c.chatOpen);
        ASSERT_TRUE(harness.show(c.window));
        // Opened by a call, so that the rows for Ctrl+B do not lean on the key they test.
        if (c.drawerOpen)
            harness.frame->openDrawer();
        switch (c.key) {
        case Key::foldB:
            QTest::keyClick(harness.window.widget(), Qt::Key_B, Qt::ControlModifier);
            break;
        case Key::chatJ:
            QTest::keyClick(harness.window.widget(), Qt::Key_J, Qt::ControlModifier);
            break;
        case Key::escape:
            QTest::keyClick(harness.window.widget(), Qt::Key_Escape);
            break;
        }
        EXPECT_EQ(harness.folded.value(), c.foldedAfter);
        EXPECT_EQ(harness.frame->drawerOpen(), c.drawerAfter);
        EXPECT_EQ(harness.chatOpen.value(), c.chatAfter);
        // The chat opened in the setup never reached the file, so null proves that the key wrote
        // nothing. A changed state must be stored: in the row where Ctrl+J closes the chat, the
        // file says false.
        EXPECT_EQ(harness.jq(QStringLiteral("chatOpen")),
                  c.chatAfter == c.chatOpen ? QStringLiteral("null")
                                            : QString::fromLatin1(c.chatAfter ? "true" : "false"));
    }
}

TEST(ShellFrame, OpenDialogSilencesTheKeys)
{
    FrameHarness harness;
    ASSERT_TRUE(harness.show(1400));
    auto *layer = new OverlayLayer(harness.frame, OverlayLayer::Kind::modal);
    layer->show();
    QTest::keyClick(harness.window.widget(), Qt::Key_J, Qt::ControlModifier);
    QTest::keyClick(harness.window.widget(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(harness.chatOpen.value());
    EXPECT_FALSE(harness.folded.value());
    layer->close();
    // close() may leave the layer's deletion posted. Deferred deletes are run here by hand, so the
    // next key meets a frame without the layer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::keyClick(harness.window.widget(), Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(harness.chatOpen.value());
}

TEST(ShellFrame, BorderDraggedTo149GivesTheRailAndKeepsTheWidth)
{
    FrameHarness harness;
    // Set through the settings so that the width is stored too; the later check for 280 in the
    // file shows that folding does not overwrite it.
    harness.settings.setSidebarWidth(280);
    ASSERT_TRUE(harness.show(1400));
    EXPECT_EQ(harness.frame->sidebarRegion()->width(), 280);
    harness.dragSidebarBorder(149);
    EXPECT_TRUE(harness.folded.value());
    ASSERT_NE(harness.frame->sidebarPiece(), nullptr);
    EXPECT_EQ(harness.frame->sidebarPiece()->objectName(), QStringLiteral("foldedRail"));
    EXPECT_EQ(harness.frame->sidebarRegion()->geometry(), QRect(0, 0, 80, 900));
    const QRgb ground = paletteBackground(harness.frame).rgb();
    EXPECT_EQ(harness.pixel(80, 300), test::over(paletteBorder(harness.frame).rgba(), ground));
    EXPECT_EQ(harness.pixel(79, 300), ground);
    EXPECT_EQ(harness.jq(QStringLiteral("sidebarFolded")), QStringLiteral("true"));
    EXPECT_EQ(harness.jq(QStringLiteral("sidebarWidth")), QStringLiteral("280"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // From the rail, past 150 unfolds; the drag ends at 301.7 → 301 stored.
    harness.dragSidebarBorder(151, false);
    // Still in mid-drag: passing the limit swaps the rail for the full panel at once, without
    // waiting for the release.
    EXPECT_FALSE(harness.folded.value());
    EXPECT_EQ(harness.frame->sidebarPiece()->objectName(), QStringLiteral("sidebarPanel"));
    BorderStrip *strip = harness.frame->sidebarBorder();
    // The strip has moved with the border, so its centre is asked for again before the same drag
    // goes 40 pixels further.
    QTest::mouseMove(strip, strip->rect().center() + QPoint(40, 0));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, strip->rect().center() + QPoint(40, 0));
    EXPECT_EQ(harness.jq(QStringLiteral("sidebarFolded")), QStringLiteral("false"));
    EXPECT_EQ(harness.jq(QStringLiteral("sidebarWidth")),
              QStringLiteral("%1").arg(harness.sidebarWidth.value().value_or(-1)));
    EXPECT_EQ(harness.frame->sidebarRegion()->width(), int(harness.sidebarWidth.value().value_or(0)));

    // A double click is the reset: the key goes and the default 300 applies.
    const QPoint centre = harness.frame->sidebarBorder()->rect().center();
    QTest::mouseClick(harness.frame->sidebarBorder(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(harness.frame->sidebarBorder(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(harness.frame->sidebarBorder(), Qt::LeftButton, {}, centre);
    // The key is removed instead of being set to 300, so the width is free to follow the default.
    EXPECT_EQ(harness.jq(QStringLiteral("sidebarWidth")), QStringLiteral("null"));
    EXPECT_EQ(harness.frame->sidebarRegion()->width(), 300);
}

// The chat's width is the chat controller's to store: a drag stores it, the reset removes
// the key, and a refused write is one notice while the panel keeps the width shown.
TEST(ShellFrame, ChatBorderStoresThroughTheChatControllerAndItsResetRemovesTheKey)
{
    FrameHarness harness;
    harness.chatOpen.set(true);
    ASSERT_TRUE(harness.show(1400));
    BorderStrip *strip = harness.frame->chatBorder();
    ASSERT_TRUE(strip->isVisible());
    // In the strip's own coordinates, so the point stays good after the strip has moved.
    const QPoint centre = strip->rect().center();
    QTest::mousePress(strip, Qt::LeftButton, {}, centre);
    QTest::mouseMove(strip, centre - QPoint(40, 0));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, centre - QPoint(40, 0));
    // The chat lies right of its border, so 40 pixels to the left widen it from 380 to 420.
    EXPECT_EQ(harness.jq(QStringLiteral("chatWidth")), QStringLiteral("420"));
    EXPECT_EQ(harness.frame->chatRegion()->width(), 420);

    QTest::mouseClick(strip, Qt::LeftButton, {}, centre);
    QTest::mouseDClick(strip, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, centre);
    EXPECT_EQ(harness.jq(QStringLiteral("chatWidth")), QStringLiteral("null"));
    EXPECT_EQ(harness.frame->chatRegion()->width(), 380);

    std::vector<Notice> shown;
    QObject::connect(&harness.notices, &NoticeService::noticeRequested,
                     [&shown](const Notice &notice) { shown.push_back(notice); });
    // A writer reports failure by returning a text. This one fails each time and touches no file,
    // so jq still sees null while the panel shows 380 + 30.
    harness.store->setWriter(
        [](const QString &, const QByteArray &) { return std::optional<QString>(QStringLiteral("disk full")); });
    QTest::mousePress(strip, Qt::LeftButton, {}, centre);
    QTest::mouseMove(strip, centre - QPoint(30, 0));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, centre - QPoint(30, 0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, NoticeKind::error);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("disk full"))) << shown[0].text.toStdString();
    EXPECT_EQ(harness.frame->chatRegion()->width(), 410);
    EXPECT_EQ(harness.jq(QStringLiteral("chatWidth")), QStringLiteral("null"));
}

TEST(ShellFrame, LineShowsAfter300msOfRestAndCursorFollowsTheDirections)
{
    FrameHarness harness;
    harness.chatOpen.set(true);
    ASSERT_TRUE(harness.show(1400));
    BorderStrip *strip = harness.frame->sidebarBorder();
    // The pointer is first put away from the strip, so that the next move enters it and starts the
    // wait.
    QTest::mouseMove(harness.frame, QPoint(700, 400));
    QTest::mouseMove(strip, strip->rect().center());
    // 299 and then 1 more test both sides of the 300 ms limit; the 100 after that let the line
    // fade in fully.
    harness.window.advance(299);
    EXPECT_FALSE(strip->lineWanted());
    harness.window.advance(1);
    EXPECT_TRUE(strip->lineWanted());
    harness.window.advance(100);
    EXPECT_EQ(strip->lineOpacity(), 1);
    const QPoint line = strip->mapTo(harness.window.widget(), QPoint(2, 400)); // left of the border pixel
    EXPECT_EQ(harness.pixel(line.x(), line.y()),
              test::over(paletteStrongBorder(harness.frame).rgba(), paletteBackground(harness.frame).rgb()));
    QTest::mouseMove(harness.frame, QPoint(600, 400));
    harness.window.advance(100);
    EXPECT_FALSE(strip->lineWanted());
    EXPECT_EQ(strip->lineOpacity(), 0);

    // BitmapCursor is the shape Qt reports for a cursor made from a picture, here the one for a
    // single direction.
    struct CursorCase
    {
        const char *name;
        OptionalWidth sidebar;
        bool folded;
        Qt::CursorShape shape;
    };
    // At 1400 with the chat inline the sidebar can grow to 384.
    const CursorCase cases[] = {
        {"both ways", std::nullopt, false, Qt::SplitHCursor},
        {"at its widest: left only", 384, false, Qt::BitmapCursor},
        {"folded: neither", std::nullopt, true, Qt::ArrowCursor},
    };
    for (const CursorCase &c : cases) {
        SCOPED_TRACE(c.name);
        harness.sidebarWidth.set(c.sidebar);
        harness.folded.set(c.folded);
        EXPECT_EQ(strip->cursor().shape(), c.shape);
        QTest::mousePress(strip, Qt::LeftButton, {}, strip->rect().center());
        // A press sets the cursor for the whole application, so it keeps its shape when a drag
        // leaves the strip; the release must take it away again.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), c.shape);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, strip->rect().center());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    // The chat strip at its narrowest can only widen: a cursor of our own.
    harness.folded.set(false);
    harness.chatWidth.set(320);
    EXPECT_EQ(harness.frame->chatBorder()->cursor().shape(), Qt::BitmapCursor);
    // Widening the chat moves its border left, the one direction open to it at 320.
    EXPECT_EQ(harness.frame->chatBorder()->directions(), (BorderDirections{true, false}));
}

TEST(ShellFrame, ChatBorderDragWidensTheInlineChat)
{
    FrameHarness harness;
    harness.chatOpen.set(true);
    ASSERT_TRUE(harness.show(1400));
    BorderStrip *strip = harness.frame->chatBorder();
    const QPoint from = strip->rect().center();
    QTest::mousePress(strip, Qt::LeftButton, {}, from);
    QTest::mouseMove(strip, from - QPoint(50, 0));
    QTest::mouseRelease(strip, Qt::LeftButton, {}, from - QPoint(50, 0));
    EXPECT_EQ(harness.jq(QStringLiteral("chatWidth")), QStringLiteral("430"));
    EXPECT_EQ(harness.frame->chatRegion()->geometry(), QRect(970, 0, 430, 900));
    // 301 is the sidebar with its border pixel and 431 the chat with its own, which leaves 668.
    EXPECT_EQ(harness.frame->workspacePiece()->width(), 1400 - 301 - 431);
}

} // namespace
} // namespace quorvel
