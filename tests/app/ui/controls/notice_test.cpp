// Notices on a shown window with the manual clock: the form by kind and look, how long
// each stays, one at a time in posting order, dropped before the root is up, and texts
// shown as typed, wrapped, masked and said once in the diagnostics.
#include "control_probes.h"

#include "app/core/settings/notice_service.h"
#include "app/ui/controls/notice_bar.h"
#include "app/ui/controls/notice_host.h"
#include "app/ui/controls/square_icon_button.h"
#include "app/ui/core/theme_scope.h"
#include "platform/diagnostics/log.h"
#include "tests/app/core/settings/log_capture.h"
#include "tests/support/test_support.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A window with a notice host, and the bars on it.
struct NoticeWindow
{
    // The arguments only pass the look on to the window; the host gets the address of service and
    // the root widget, and both members are already built by then.
    NoticeWindow(bool dark, bool glass) : window(dark, glass), host(&service, window.widget()) {}

    // Searches direct children of the root only, so a bar nested deeper would not count. Hidden
    // bars are left out, which lets the tests treat a bar that is hidden but not yet deleted as
    // gone.
    QList<NoticeBar *> shownBars()
    {
        QList<NoticeBar *> bars;
        for (NoticeBar *bar : window.widget()->findChildren<NoticeBar *>(Qt::FindDirectChildrenOnly))
            if (bar->isVisible())
                bars.append(bar);
        return bars;
    }
    // Runs until the host's current bar is also visible. The outcome of the wait is dropped and
    // host.current() is returned as it stands, possibly null, so callers assert on the pointer
    // before using it.
    NoticeBar *waitForBar()
    {
        spinUntil([this] { return host.current() && host.current()->isVisible(); });
        return host.current();
    }

    // Declaration order matters: members are built top to bottom and destroyed in reverse, so
    // host, which is given pointers to the other two, comes last and goes first.
    NoticeService service;
    ThemedWindow window;
    NoticeHost host;
};

} // namespace

TEST(NoticeService, PostingStepsGiveKindAndLength)
{
    NoticeService service;
    std::vector<Notice> posted;
    // The lambda has no receiver object, so Qt calls it directly inside the emit. That is why
    // posted is complete, and in posting order, by the comparison at the end without running the
    // event loop.
    QObject::connect(&service, &NoticeService::noticeRequested, [&](const Notice &n) { posted.push_back(n); });
    service.showNotice(QStringLiteral("a"));
    service.showNotice(QStringLiteral("b"), true);
    service.showSuccessNotice(QStringLiteral("c"));
    service.showSuccessNotice(QStringLiteral("d"), true);
    service.showErrorNotice(QStringLiteral("e"), true);
    service.postNotice(QStringLiteral("f"), NoticeLength::shortTime, NoticeKind::error);
    // Leaving the flag out gives shortTime and passing true gives longTime, for example "a"
    // against "b". Only postNotice names length and kind itself, which is how "f" becomes a short
    // error.
    const std::vector<Notice> expected{
        {NoticeKind::plain, QStringLiteral("a"), NoticeLength::shortTime},
        {NoticeKind::plain, QStringLiteral("b"), NoticeLength::longTime},
        {NoticeKind::success, QStringLiteral("c"), NoticeLength::shortTime},
        {NoticeKind::success, QStringLiteral("d"), NoticeLength::longTime},
        {NoticeKind::error, QStringLiteral("e"), NoticeLength::longTime},
        {NoticeKind::error, QStringLiteral("f"), NoticeLength::shortTime},
    };
    EXPECT_EQ(posted, expected);
}

TEST(NoticeBar, FormByKindAndLook)
{
    // An error keeps the same form with and without glass. Plain and success notices become cards
    // only with glass, and the check icon depends on the kind alone.
    const struct
    {
        NoticeKind kind;
        bool glass;
        bool card;
        bool check;
    } cases[] = {
        {NoticeKind::error, false, false, false},  {NoticeKind::error, true, false, false},
        {NoticeKind::plain, false, false, false},  {NoticeKind::plain, true, true, false},
        {NoticeKind::success, false, false, true}, {NoticeKind::success, true, true, true},
    };
    for (const bool dark : {true, false}) {
        for (const auto &c : cases) {
            const std::string name =
                std::to_string(int(c.kind)) + (c.glass ? " glass" : " plain") + (dark ? " dark" : " light");
            // Each of the twelve runs has its own service, window and host, so no earlier notice
            // can be the one that waitForBar finds.
            NoticeWindow w(dark, c.glass);
            ASSERT_TRUE(w.window.show(QSize(800, 500)));
            w.service.postNotice(QStringLiteral("Copied 12 keywords"), NoticeLength::shortTime, c.kind);
            NoticeBar *bar = w.waitForBar();
            ASSERT_NE(bar, nullptr) << name;
            EXPECT_EQ(bar->isGlassCard(), c.card) << name;
            EXPECT_EQ(bar->showsCheckIcon(), c.check) << name;
            const Palette &palette = paletteOf(w.window.widget());
            EXPECT_EQ(bar->barRect().width(), NoticeBar::barWidth) << name;
            // A probe inside the bar, left of the text: the bar's own ground.
            const QPoint probe = bar->mapTo(w.window.widget(), bar->barRect().topLeft() + QPoint(6, 4));
            const QRgb drawn = w.window.pixelOf(w.window.widget(), probe);
            if (c.kind == NoticeKind::error) {
                EXPECT_EQ(bar->fillColour().rgba(), palette.rgba(PaletteRole::danger)) << name;
                EXPECT_EQ(bar->textColour(), QColor(Qt::white)) << name;
                EXPECT_TRUE(nearColour(drawn, palette.rgba(PaletteRole::danger)))
                    << name << colourText(drawn).toStdString();
            } else {
                EXPECT_EQ(bar->textColour().rgba(), palette.rgba(PaletteRole::text)) << name;
                // The ground of the other kinds is not pinned to one colour, since it differs by
                // look. The check only rules out a ground within a tolerance of 20 of the danger
                // colour.
                EXPECT_FALSE(nearColour(drawn, palette.rgba(PaletteRole::danger), 20)) << name;
            }
            saveShot(w.window.grab(), QStringLiteral("notice %1").arg(QString::fromStdString(name)));
        }
    }
}

TEST(NoticeBar, GoneAtItsDurationAndNotBefore)
{
    // lastShown is the last millisecond at which the bar must still be up: 4,999 + 1 makes 5,000
    // for a short notice, and 9,999 + 1 makes 10,000 for a long one.
    const struct
    {
        bool longTime;
        qint64 lastShown;
    } cases[] = {{false, 4'999}, {true, 9'999}};
    for (const auto &c : cases) {
        NoticeWindow w(true, false);
        ASSERT_TRUE(w.window.show(QSize(800, 500)));
        w.service.showSuccessNotice(QStringLiteral("Saved"), c.longTime);
        NoticeBar *bar = w.waitForBar();
        ASSERT_NE(bar, nullptr);
        // The clock moves only by these steps, so real time spent in waitForBar does not count
        // towards the bar's stay and the one-millisecond edge can be tested exactly.
        w.window.advance(c.lastShown);
        EXPECT_TRUE(bar->isVisible()) << c.lastShown;
        w.window.advance(1);
        EXPECT_TRUE(w.shownBars().isEmpty()) << c.lastShown + 1;
    }
}

TEST(NoticeBar, TheCloseMarkHidesAtOnce)
{
    NoticeWindow w(false, true);
    ASSERT_TRUE(w.window.show(QSize(800, 500)));
    w.service.showNotice(QStringLiteral("Moved to Travel"));
    NoticeBar *bar = w.waitForBar();
    ASSERT_NE(bar, nullptr);
    SquareIconButton *close = bar->closeButton();
    EXPECT_EQ(close->side(), 32);
    EXPECT_FALSE(close->hint() == nullptr);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    // Nothing advances the clock or runs the event loop by hand between the click and this check,
    // so the bar has to be hidden by the time the click has been handled.
    EXPECT_TRUE(w.shownBars().isEmpty());
}

TEST(NoticeHost, TwoInOneHandlerLeaveTheSecond)
{
    NoticeWindow w(true, true);
    ASSERT_TRUE(w.window.show(QSize(800, 500)));
    // Both posts happen in a single turn of the event loop, started by the spin below. The host
    // has to put off showing until control is back in the loop, when the later notice wins.
    QTimer::singleShot(0, [&] {
        w.service.showNotice(QStringLiteral("first"));
        w.service.showNotice(QStringLiteral("second"));
        // Nothing shows inside the handler that posted.
        EXPECT_EQ(w.host.current(), nullptr);
    });
    // Waits for the text and not just for a bar, so the check holds even if the first notice were
    // up for a moment.
    ASSERT_TRUE(spinUntil([&] { return w.host.current() && w.host.current()->notice().text == "second"; }));
    // Gives the loop a little more time, so a bar that turned up late would still be counted
    // below.
    QTest::qWait(10);
    const QList<NoticeBar *> bars = w.shownBars();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars.first()->shownText(), QStringLiteral("second"));
}

TEST(NoticeHost, ANoticeBeforeTheRootIsUpNeverShowsAndLeavesADiagnosticLine)
{
    LogCapture log;
    NoticeService service;
    // No host is connected to the service here, yet the text must be in the log as soon as the
    // call returns.
    service.showNotice(QStringLiteral("early bird"));
    EXPECT_EQ(log.linesWith(QStringLiteral("early bird")).size(), 1);

    // Posted while the root exists but is not on screen yet.
    ThemedWindow window(true, false);
    NoticeHost host(&service, window.widget());
    service.showNotice(QStringLiteral("too soon"));
    // With a host present the line may come later, hence the wait. It also makes sure the notice
    // was dealt with before the window is shown, or the test would not prove that it was dropped.
    ASSERT_TRUE(spinUntil([&] { return !log.linesWith(QStringLiteral("too soon")).isEmpty(); }));
    ASSERT_TRUE(window.show(QSize(600, 400)));
    QTest::qWait(10);
    EXPECT_EQ(host.current(), nullptr);
    // Searches all levels and includes hidden bars, so not even an unseen bar may be left over.
    EXPECT_TRUE(window.widget()->findChildren<NoticeBar *>().isEmpty());
}

TEST(NoticeBar, TextsShowAsTypedWrappedMaskedAndSaidOnce)
{
    LogCapture log;
    const std::string secret = "sk-live-4f9a8b7c6d5e";
    // Has to come before the table below, because maskSecrets already runs while the table is
    // being built to give the expected text.
    registerSecretForLogs(secret);
    const struct
    {
        const char *name;
        QString text;
        QString shown;
    } cases[] = {
        {"markup as typed", QStringLiteral("<b>x</b> &amp;"), QStringLiteral("<b>x</b> &amp;")},
        {"secret masked", QStringLiteral("Key sk-live-4f9a8b7c6d5e was refused"),
         QString::fromStdString(maskSecrets("Key sk-live-4f9a8b7c6d5e was refused"))},
        {"very long", QString(10'000, QLatin1Char('w')), QString(10'000, QLatin1Char('w'))},
    };
    for (const auto &c : cases) {
        NoticeWindow w(true, false);
        ASSERT_TRUE(w.window.show(QSize(700, 400)));
        // Clears after the window is up, so the count of one below covers this case's notice and
        // not lines from startup or the case before.
        log.clear();
        w.service.showError(c.text);
        NoticeBar *bar = w.waitForBar();
        ASSERT_NE(bar, nullptr) << c.name;
        EXPECT_EQ(bar->shownText(), c.shown) << c.name;
        EXPECT_FALSE(bar->shownText().contains(QString::fromStdString(secret))) << c.name;
        // barRect is in the bar's own coordinates. The corner is mapped to the root widget so that
        // the box can be compared with the window's area.
        const QRect box = QRect(bar->mapTo(w.window.widget(), bar->barRect().topLeft()), bar->barRect().size());
        EXPECT_LE(box.width(), NoticeBar::barWidth) << c.name;
        // The long case has 10,000 letters without a space, so there is no word break to wrap at.
        // The box must still fit in 700 by 400 while shownText keeps the whole text.
        EXPECT_TRUE(QRect(0, 0, 700, 400).contains(box)) << c.name;
        // Written to the diagnostics once.
        EXPECT_EQ(log.linesWith(QStringLiteral("Notice")).size(), 1) << c.name;
    }
    // Undoes the registration, so later tests in the same process do not get this text masked.
    forgetSecretForLogs(secret);
    // A narrow window keeps the bar inside it.
    NoticeWindow narrow(true, true);
    ASSERT_TRUE(narrow.window.show(QSize(300, 200)));
    // Uses the glass look, unlike the cases above, so the size limit is checked for the card form
    // too.
    narrow.service.showNotice(QString(2'000, QLatin1Char('n')));
    NoticeBar *bar = narrow.waitForBar();
    ASSERT_NE(bar, nullptr);
    const QRect box = QRect(bar->mapTo(narrow.window.widget(), bar->barRect().topLeft()), bar->barRect().size());
    EXPECT_TRUE(QRect(0, 0, 300, 200).contains(box));
}
