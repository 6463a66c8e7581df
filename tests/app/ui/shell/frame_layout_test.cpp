// The frame's widths over window widths, stored sidebar widths and the chat's state, and
// what border drags and the setters leave in the preferences file.
#include "app/core/controllers/chat_controller.h"
#include "app/core/prefs/preferences_access.h"
#include "app/core/settings/notice_service.h"
#include "app/ui/shell/frame_settings.h"
#include "app/ui/shell/shell_controller.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

// One row of the width table: the first three fields go into computeFrameLayout, the others are
// what it must give back. Rows are filled by position, so a new field has to keep that order.
struct LayoutCase
{
    double window;
    // Empty when no width is stored; the default then depends on the window, 264 at 1024 and 1200
    // but 300 at 1316 and 1400.
    OptionalWidth storedSidebar;
    bool chatOpen;
    double sidebarWidth;
    bool chatInline;
    // The largest sidebar that leaves the workspace 634, capped at 440: 1024 − 1 − 634 = 389. An
    // inline chat takes its 381 off as well: 1400 − 1 − 381 − 634 = 384. The narrow rows expect a
    // flat 264.
    double sidebarMax;
    // Beside an inline chat this is what the workspace can spare, 1099 − 1 − 634 = 464 at 1400
    // with the default sidebar; otherwise the rows expect 380.
    double chatMax;
    double sidebarMaxAlone;
};

// The windows sit on both sides of a switch: 1023 and 1024 for narrow, 1200 and 1316 for the
// inline chat. Stored 100 and 500 lie outside 220 to 440 and show the clamping too. At 1400 with
// 500 stored, 1400 − 440 − 1 − 381 = 578 keeps an open chat from going inline.
TEST(FrameLayout, WidthsOverWindowStoredWidthAndChat)
{
    const OptionalWidth none;
    // Worked by hand from the rules: rest = window − sidebar − 1; inline when rest − 381 ≥ 634.
    const LayoutCase cases[] = {
        {1023, none, false, 0, false, 264, 380, 264},
        {1023, none, true, 0, false, 264, 380, 264},
        {1023, 100, true, 0, false, 264, 380, 264},
        {1023, 500, false, 0, false, 264, 380, 264},
        {1024, none, false, 264, false, 389, 380, 389},
        {1024, none, true, 264, false, 389, 380, 389},
        {1024, 100, false, 220, false, 389, 380, 389},
        {1024, 100, true, 220, false, 389, 380, 389},
        {1024, 500, false, 389, false, 389, 380, 389},
        {1024, 500, true, 389, false, 389, 380, 389},
        {1200, none, false, 264, false, 440, 380, 440},
        {1200, none, true, 264, false, 440, 380, 440}, // 935 − 381 = 554: over the workspace
        {1200, 100, true, 220, false, 440, 380, 440},
        {1200, 500, true, 440, false, 440, 380, 440},
        {1316, none, false, 300, false, 440, 380, 440},
        {1316, none, true, 300, true, 300, 380, 440}, // 1015 − 381 = 634: just inline
        {1316, 100, true, 220, true, 300, 460, 440},
        {1316, 500, true, 440, false, 440, 380, 440},
        {1400, none, false, 300, false, 440, 380, 440},
        {1400, none, true, 300, true, 384, 464, 440}, // 1099 − 381 = 718
        {1400, 100, false, 220, false, 440, 380, 440},
        {1400, 100, true, 220, true, 384, 544, 440},
        {1400, 500, false, 440, false, 440, 380, 440},
        {1400, 500, true, 440, false, 440, 380, 440},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window << " stored "
                                        << (c.storedSidebar ? *c.storedSidebar : -1) << " chat " << c.chatOpen);
        // 80 is the width a folded sidebar takes. No chat width is stored, so every row expects
        // the default 380.
        const FrameLayout layout = computeFrameLayout(c.window, 80, false, c.storedSidebar, c.chatOpen, std::nullopt,
                                                      isNarrowWindow(c.window));
        EXPECT_EQ(layout.narrow, c.window < 1024);
        EXPECT_EQ(layout.sidebarWidth, c.sidebarWidth);
        EXPECT_EQ(layout.chatInline, c.chatInline);
        EXPECT_EQ(layout.chatWidth, 380);
        EXPECT_EQ(layout.sidebarMax, c.sidebarMax);
        EXPECT_EQ(layout.chatMax, c.chatMax);
        EXPECT_EQ(layout.sidebarMaxAlone, c.sidebarMaxAlone);
        // 150 lies half way between the folded 80 and the least open width 220, and it is the same
        // for every row.
        EXPECT_EQ(layout.foldBelow, 150);
    }
}

// A folded sidebar takes its 80 whatever width is stored, and stored numbers that are out of range
// or not finite must still end in a usable layout.
TEST(FrameLayout, FoldedStoredChatWidthsAndBadNumbers)
{
    const FrameLayout folded = computeFrameLayout(1400, 80, true, 300, true, 500, false);
    EXPECT_TRUE(folded.sidebarFolded);
    EXPECT_EQ(folded.sidebarWidth, 80);
    EXPECT_TRUE(folded.chatInline); // 1319 − 501 = 818
    EXPECT_EQ(folded.chatWidth, 500);

    struct ChatCase
    {
        OptionalWidth stored;
        double width;
    };
    const double huge = 1e308;
    // Finite values are clamped to 320..640; NaN and infinity count as nothing stored and give
    // 380. At 1920 the workspace could spare 1619 − 1 − 634 = 984, so the upper limit met here is
    // the fixed 640 and not the window's.
    const ChatCase chats[] = {{std::nullopt, 380},
                              {100, 320},
                              {500, 500},
                              {900, 640},
                              {-5, 320},
                              {huge, 640},
                              {std::numeric_limits<double>::quiet_NaN(), 380},
                              {std::numeric_limits<double>::infinity(), 380}};
    for (const ChatCase &c : chats) {
        const FrameLayout layout = computeFrameLayout(1920, 80, false, std::nullopt, true, c.stored, false);
        EXPECT_TRUE(layout.chatInline);
        EXPECT_EQ(layout.chatWidth, c.width) << (c.stored ? *c.stored : -1);
    }
    const double sidebars[][2] = {{-40, 220}, {huge, 440}, {std::numeric_limits<double>::quiet_NaN(), 300}};
    for (const auto &[stored, width] : sidebars)
        EXPECT_EQ(computeFrameLayout(1920, 80, false, stored, false, std::nullopt, false).sidebarWidth, width)
            << stored;
}

// sidebarWidthAfterDrag turns the border's position into a fold flag and a width to keep. Below
// 150 it folds and hands back the width from before the drag, so that a later unfold finds it
// again; from 150 up it unfolds and clamps to the layout's range.
TEST(FrameLayout, SidebarDragFoldsBelowTheThresholdAndKeepsTheStartValue)
{
    const FrameLayout open = computeFrameLayout(1400, 80, false, std::nullopt, false, std::nullopt, false);
    const FrameLayout folded = computeFrameLayout(1400, 80, true, std::nullopt, false, std::nullopt, false);
    const FrameLayout withChat = computeFrameLayout(1400, 80, false, std::nullopt, true, std::nullopt, false);
    struct DragCase
    {
        double x;
        OptionalWidth start;
        const FrameLayout *layout;
        SidebarDragResult result;
    };
    // The position is compared unrounded, so 149.9 still folds, while 150 opens at the least width
    // 220. 301.7 passes through as it is: whole numbers come in at the end of a drag. 700 stops at
    // 440 alone, but at 384 beside the inline chat.
    const DragCase cases[] = {
        {149, std::nullopt, &open, {true, std::nullopt}},
        {149.9, 280, &open, {true, 280}},
        {150, 280, &open, {false, 220}},
        {301.7, std::nullopt, &open, {false, 301.7}},
        {700, std::nullopt, &open, {false, 440}},
        {700, std::nullopt, &withChat, {false, 384}},
        {700, std::nullopt, &folded, {false, 440}},
        {20, 333, &folded, {true, 333}},
    };
    for (const DragCase &c : cases)
        EXPECT_EQ(sidebarWidthAfterDrag(c.x, c.start, *c.layout), c.result) << c.x;

    EXPECT_EQ(clampChatWidth(900, withChat), 464);
    EXPECT_EQ(clampChatWidth(10, withChat), 320);
    // The first flag says whether the border can go left, the second whether it can go right. A
    // sidebar at its 440 can shrink but not grow, hence {true, false} for atMax.
    EXPECT_EQ(sidebarBorderDirections(open), (BorderDirections{true, true}));
    EXPECT_EQ(sidebarBorderDirections(folded), (BorderDirections{false, false}));
    const FrameLayout atMax = computeFrameLayout(1400, 80, false, 440, false, std::nullopt, false);
    EXPECT_EQ(sidebarBorderDirections(atMax), (BorderDirections{true, false}));
    EXPECT_EQ(chatBorderDirections(withChat), (BorderDirections{true, true}));
    const FrameLayout chatAtLeast = computeFrameLayout(1400, 80, false, std::nullopt, true, 320, false);
    // The chat grows leftwards, so its limits mirror the sidebar's: at the least width 320 the
    // border may still go left, at the greatest 640 still right.
    EXPECT_EQ(chatBorderDirections(chatAtLeast), (BorderDirections{true, false}));
    const FrameLayout chatAtMost = computeFrameLayout(1600, 80, false, std::nullopt, true, 640, false);
    EXPECT_TRUE(chatAtMost.chatInline); // 1299 − 641 = 658
    EXPECT_EQ(chatAtMost.chatMax, 640);
    EXPECT_EQ(chatBorderDirections(chatAtMost), (BorderDirections{false, true}));
}

// The frame's values over a real preferences file, written by the real shell and chat
// controllers.
class FrameSettingsTest : public testing::Test
{
protected:
    // Members are built in the order of their declarations, not of this list: the store needs the
    // directory, the access needs the store, and the controllers are handed the addresses of the
    // access and the notices. Moving a declaration changes that order.
    FrameSettingsTest()
        : m_store(std::make_shared<PreferenceStore>(m_dir.filePath(QStringLiteral("preferences.json"))))
        , m_access(m_store)
        , m_shell(ShellServices{nullptr, nullptr, nullptr, &m_access, nullptr, nullptr, &m_notices})
        , m_chat(ChatController::Services{&m_access, nullptr,
                                          [this](const QString &text) { m_notices.showErrorNotice(text); }})
        , m_settings(&m_shell, &m_chat)
    {
        QObject::connect(&m_notices, &NoticeService::noticeRequested,
                         [this](const Notice &notice) { m_noticeTexts << notice.text; });
    }

    // The preferences file as stored: key to value.
    QJsonObject stored() const
    {
        // A file that does not exist gives an empty object, so it looks like one without keys;
        // tests that need the difference ask QFile::exists.
        QFile file(m_store->path());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QJsonObject values;
        const QJsonObject entries = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            values.insert(it.key(), it.value().toObject().value(QStringLiteral("value")));
        return values;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<PreferenceStore> m_store;
    PreferencesAccess m_access;
    NoticeService m_notices;
    QStringList m_noticeTexts;
    ShellController m_shell;
    ChatController m_chat;
    FrameSettings m_settings;
    // References to the controllers' own values: they give the live value, while stored() gives
    // what reached the disk. They bind during construction and have to stay below m_shell and
    // m_chat.
    ReactiveValue<bool> &m_folded = m_shell.sidebarFolded;
    ReactiveValue<OptionalWidth> &m_sidebar = m_shell.sidebarWidth;
    ReactiveValue<bool> &m_chatOpen = m_chat.panelOpen;
    ReactiveValue<OptionalWidth> &m_chatWidth = m_chat.panelWidth;
};

TEST_F(FrameSettingsTest, DragTo149FoldsAtOnceAndKeepsTheWidthBack150Unfolds)
{
    m_settings.setSidebarWidth(280);
    m_settings.startSidebarDrag(1400);
    // The distance counts from where the drag began, not from the last move: 149 − 280 = −131 puts
    // the border at 149 both times, although the width shown in between was 220.
    m_settings.moveSidebarDrag(149 - 280, 1400);
    EXPECT_TRUE(m_folded.value());
    EXPECT_EQ(m_sidebar.value(), 280);
    EXPECT_EQ(stored().value(QStringLiteral("sidebarFolded")).toBool(false), true); // saved at once
    m_settings.moveSidebarDrag(150 - 280, 1400);
    EXPECT_FALSE(m_folded.value());
    EXPECT_EQ(m_sidebar.value(), 220);
    m_settings.moveSidebarDrag(149 - 280, 1400);
    m_settings.endSidebarDrag();
    EXPECT_TRUE(m_folded.value());
    // The 220 shown on the way was a passing value. Folding puts back 280, the width at the start,
    // and that is what stays stored.
    EXPECT_EQ(stored().value(QStringLiteral("sidebarWidth")).toDouble(), 280);
    EXPECT_EQ(stored().value(QStringLiteral("sidebarFolded")).toBool(false), true);
}

// The end of a drag rounds down: 300 + 1.7 is kept as 301 and 300 − 30.2 = 269.8 as 269. A net
// move under half a pixel leaves no width at all, so −0.49 does not turn 299.51 into a stored 299.
TEST_F(FrameSettingsTest, DragEndStoresWholeNumbersAndNothingUnderHalfAPixel)
{
    struct EndCase
    {
        double dx;
        OptionalWidth shown;
        // Undefined is what QJsonObject::value gives for an absent key; a stored null would not
        // compare equal to it.
        QJsonValue stored;
    };
    // Default width 300 at 1400; every drag starts from the default.
    const EndCase cases[] = {
        {0.4, std::nullopt, QJsonValue(QJsonValue::Undefined)},
        {-0.49, std::nullopt, QJsonValue(QJsonValue::Undefined)},
        {1.7, 301, QJsonValue(301)},
        {-30.2, 269, QJsonValue(269)},
    };
    for (const EndCase &c : cases) {
        // Clears what the case before stored, so that each drag starts from 300 with no key in the
        // file.
        m_settings.setSidebarWidth(std::nullopt);
        m_settings.startSidebarDrag(1400);
        m_settings.moveSidebarDrag(c.dx, 1400);
        m_settings.endSidebarDrag();
        EXPECT_EQ(m_sidebar.value(), c.shown) << c.dx;
        EXPECT_EQ(stored().value(QStringLiteral("sidebarWidth")), c.stored) << c.dx;
    }
    // The reset takes the key away again.
    m_settings.setSidebarWidth(std::nullopt);
    EXPECT_FALSE(stored().contains(QStringLiteral("sidebarWidth")));

    m_settings.setChatOpen(true);
    m_settings.startChatDrag(1400);
    m_settings.moveChatDrag(-40.6, 1400); // left widens
    m_settings.endChatDrag();
    EXPECT_EQ(stored().value(QStringLiteral("chatWidth")).toDouble(), 420);
    m_settings.startChatDrag(1400);
    // This drag starts at 420: 420 + 900 is held at 464, what the window leaves beside the 300
    // sidebar, and 420 − 900 at the least width 320.
    m_settings.moveChatDrag(-900, 1400);
    EXPECT_EQ(m_chatWidth.value(), 464);
    m_settings.moveChatDrag(900, 1400);
    EXPECT_EQ(m_chatWidth.value(), 320);
    m_settings.endChatDrag();
    EXPECT_EQ(stored().value(QStringLiteral("chatWidth")).toDouble(), 320);
    m_settings.endChatDrag(); // an end without a start does nothing
    m_settings.endSidebarDrag();
    EXPECT_TRUE(m_noticeTexts.isEmpty());
}

TEST_F(FrameSettingsTest, ChatOpenMarksReadOnceAndSameValueWritesNothing)
{
    m_chat.openChatId.set(QStringLiteral("c1"));
    m_chat.unreadChats.set({QStringLiteral("c1"), QStringLiteral("c2")});
    m_settings.setChatOpen(true);
    EXPECT_EQ(m_chat.unreadChats.value(), QSet<QString>{QStringLiteral("c2")});
    // The content after the first opening is kept because the file is removed next. That it was
    // not empty shows the first call did write; without this the absent file later on would prove
    // nothing.
    const QByteArray before = [&] {
        QFile file(m_store->path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QFile::remove(m_store->path());
    // Already open: nothing is marked read and nothing is written.
    m_chat.unreadChats.set({QStringLiteral("c1"), QStringLiteral("c2")});
    m_settings.setChatOpen(true);
    EXPECT_EQ(m_chat.unreadChats.value().size(), 2);
    EXPECT_FALSE(QFile::exists(m_store->path())); // not written again
    EXPECT_FALSE(before.isEmpty());
    m_settings.toggleChatOpen();
    EXPECT_FALSE(m_chatOpen.value());
    // The fallback is true here, so an absent key cannot pass for a stored false.
    EXPECT_EQ(stored().value(QStringLiteral("chatOpen")).toBool(true), false);
    EXPECT_EQ(m_chat.unreadChats.value().size(), 2);
}

// Each value has one writer: the frame's setters and the controllers' leave the same file.
TEST_F(FrameSettingsTest, ChatWidthNoneRemovesTheKeyAndADragEndOnTheShownValueIsStored)
{
    m_settings.setChatWidth(410);
    EXPECT_EQ(stored().value(QStringLiteral("chatWidth")).toDouble(), 410);
    m_chat.setChatPanelWidth(std::nullopt);
    EXPECT_FALSE(stored().contains(QStringLiteral("chatWidth")));
    EXPECT_FALSE(m_chatWidth.value());
    m_settings.setChatWidth(std::nullopt); // removing an absent key is no failure
    EXPECT_FALSE(stored().contains(QStringLiteral("chatWidth")));

    // A drag ending on a whole number: the shown value already holds it, and it is stored.
    m_settings.setChatOpen(true);
    m_settings.startChatDrag(1400);
    m_settings.moveChatDrag(-20, 1400);
    EXPECT_EQ(m_chatWidth.value(), 400);
    // The end finds the shown value unchanged at 380 + 20 = 400. If it skipped equal values, as
    // setChatOpen does, the width would not reach the file.
    m_settings.endChatDrag();
    EXPECT_EQ(stored().value(QStringLiteral("chatWidth")).toDouble(), 400);
    m_settings.startSidebarDrag(1400);
    m_settings.moveSidebarDrag(12, 1400);
    m_settings.endSidebarDrag();
    EXPECT_EQ(stored().value(QStringLiteral("sidebarWidth")).toDouble(), 312);
    EXPECT_TRUE(m_noticeTexts.isEmpty());
}

TEST_F(FrameSettingsTest, FailedWriteIsOneNoticeAndTheShownValueStays)
{
    // A writer that returns a text reports a failure with that reason. This one refuses every
    // write and touches no disk, so the file checked at the end cannot exist.
    m_store->setWriter(
        [](const QString &, const QByteArray &) { return std::optional<QString>(QStringLiteral("disk full")); });
    m_settings.toggleSidebarFolded();
    EXPECT_TRUE(m_folded.value());
    ASSERT_EQ(m_noticeTexts.size(), 1);
    EXPECT_TRUE(m_noticeTexts.first().contains(QStringLiteral("disk full"))) << m_noticeTexts.first().toStdString();
    EXPECT_FALSE(QFile::exists(m_store->path()));
}

} // namespace
} // namespace quorvel
