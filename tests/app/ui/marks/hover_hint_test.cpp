// The hover hint as a layer of its widget's own window: shown windows driven by QTest on
// the manual clock, probed on the window's grab().
#include "app/core/util/clock.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/hover_hint.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

struct ManualTime
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::fromMSecsSinceEpoch(9'000'000));
    std::shared_ptr<Clock> previous = setAppClock(clock);
    ~ManualTime() { setAppClock(previous); }
    void advance(qint64 ms)
    {
        clock->advance(ms);
        FrameTicker::instance().tick();
    }
};

// A plain square that counts the presses it gets.
class Pad : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// A dark window with a corner spot for the pointer to rest on away from every target.
struct HintWindow
{
    ManualTime time;
    QWidget window;
    QWidget *rest = new QWidget(&window);

    explicit HintWindow(QSize size = QSize(480, 320))
    {
        registerAppFonts();
        ThemeScope::install(&window, buildAppTheme(true, false));
        rest->setGeometry(0, 0, 8, 8);
        window.resize(size);
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
    }

    // Rests the pointer, then hovers the target for the hint's whole wait.
    void hover(QWidget *target)
    {
        QTest::mouseMove(window.windowHandle(), QPoint(2, 2));
        QTest::mouseMove(window.windowHandle(), target->mapTo(&window, target->rect().center()));
        time.advance(HoverHint::delay.count());
    }

    // The hint's box in the window's coordinates.
    QRect boxInWindow(const HoverHint *hint) const
    {
        auto *bubble = static_cast<HintBubble *>(hint->bubble());
        return QRect(bubble->mapTo(&window, bubble->boxRect().topLeft()), bubble->boxRect().size());
    }
};

Pad *addPad(QWidget *parent, const QRect &geometry)
{
    auto *pad = new Pad(parent);
    pad->setGeometry(geometry);
    return pad;
}

// A spot inside the box clear of its text and rounded corners: the middle of the left padding.
QPoint fillSpot(const QRect &box)
{
    return QPoint(box.left() + 5, box.center().y());
}

} // namespace

TEST(HoverHintLayer, IsDrawnInTheWindowItselfAndNeverAsAnotherWindow)
{
    HintWindow w;
    Pad *target = addPad(&w.window, QRect(200, 40, 80, 28));
    HoverHint hint(target, QStringLiteral("Exports the table as CSV"));
    ASSERT_TRUE(w.show());
    const QList<QWidget *> windowsBefore = QApplication::topLevelWidgets();
    const QImage before = w.window.grab().toImage();

    QTest::mouseMove(w.window.windowHandle(), QPoint(2, 2));
    QTest::mouseMove(w.window.windowHandle(), target->mapTo(&w.window, target->rect().center()));
    w.time.advance(HoverHint::delay.count() - 1);
    EXPECT_FALSE(hint.isShown());
    w.time.advance(1);
    ASSERT_TRUE(hint.isShown());

    EXPECT_EQ(QApplication::topLevelWidgets(), windowsBefore);
    EXPECT_FALSE(hint.bubble()->isWindow());
    EXPECT_EQ(hint.bubble()->window(), &w.window);
    const QRect box = w.boxInWindow(&hint);
    EXPECT_EQ(box.top(), target->geometry().bottom() + 1 + HintBubble::gap);
    EXPECT_NEAR(box.center().x(), target->geometry().center().x(), 1);
    // The box shows in the window's own picture, where the bare window was before.
    const QImage shown = w.window.grab().toImage();
    EXPECT_NE(shown.pixel(fillSpot(box)), before.pixel(fillSpot(box)));
    EXPECT_EQ(before.pixel(fillSpot(box)), before.pixel(QPoint(box.left() - 40, box.bottom() + 40)));

    QTest::mouseMove(w.window.windowHandle(), QPoint(2, 2));
    EXPECT_FALSE(hint.isShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.window.grab().toImage().pixel(fillSpot(box)), before.pixel(fillSpot(box)));
}

// A plain hint whose lines are longer than the box, as a source column's header gives
// with a long source name: every line wraps, a word longer than the box is broken over
// lines, and nothing is cut, down to the drawn last line.
TEST(HoverHintLayer, WrapsLongLinesAndLongWordsOfAPlainHintWhole)
{
    HintWindow w(QSize(700, 520));
    Pad *target = addPad(&w.window, QRect(300, 40, 80, 28));
    const QString name =
        QStringLiteral("Numbers_from_the_partner_sheet_of_the_second_quarter_with_every_country_and_store");
    const QString sentence = name + QStringLiteral(" — demand. Press to order the keywords by it.");
    HoverHint hint(target, name + QStringLiteral("\n") + sentence);
    ASSERT_TRUE(w.show());
    w.hover(target);
    ASSERT_TRUE(hint.isShown());
    const auto *bubble = static_cast<const HintBubble *>(hint.bubble());
    const QStringList lines = bubble->plainLines();
    ASSERT_GE(lines.size(), 4) << lines.join("|").toStdString();
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QChar(0x2026))) << line.toStdString();
    QString joined = lines.join(QString());
    joined.remove(QLatin1Char(' '));
    QString whole = name + sentence;
    whole.remove(QLatin1Char(' '));
    EXPECT_EQ(joined, whole) << "every character is shown, in order";
    const QRect box = w.boxInWindow(&hint);
    EXPECT_LE(box.width(), 340);
    EXPECT_GE(box.height(), int(lines.size() * 12 * 1.4));
    EXPECT_TRUE(w.window.rect().contains(box));
    // The last line is drawn: the bottom band of the box holds more than its fill.
    const QImage shown = w.window.grab().toImage();
    const QRgb fill = shown.pixel(fillSpot(box));
    bool inked = false;
    for (int y = box.bottom() - 20; y < box.bottom() - 4 && !inked; ++y)
        for (int x = box.left() + 10; x < box.right() - 10 && !inked; ++x)
            inked = shown.pixel(x, y) != fill;
    EXPECT_TRUE(inked);
}

TEST(HoverHintLayer, StaysInsideTheWindowNearItsEdges)
{
    struct Case
    {
        const char *name;
        QRect target;
        bool above; // no room below: the box goes above the target
    };
    const QList<Case> cases{
        {"right edge", QRect(440, 40, 36, 24), false},
        {"bottom edge", QRect(200, 290, 60, 26), true},
        {"bottom right corner", QRect(446, 292, 30, 24), true},
        {"left edge", QRect(0, 100, 20, 20), false},
    };
    for (const Case &c : cases) {
        HintWindow w;
        Pad *target = addPad(&w.window, c.target);
        HoverHint hint(target, QStringLiteral("A hint long enough to pass the edge of the window"),
                       QStringLiteral("With a second line"));
        ASSERT_TRUE(w.show()) << c.name;
        w.hover(target);
        ASSERT_TRUE(hint.isShown()) << c.name;
        const QRect box = w.boxInWindow(&hint);
        const QRect inner = w.window.rect().marginsRemoved(QMargins(4, 4, 4, 4));
        EXPECT_TRUE(inner.contains(box)) << c.name << " box " << box.x() << "," << box.y() << " " << box.width() << "x"
                                         << box.height();
        EXPECT_FALSE(box.intersects(c.target)) << c.name;
        if (c.above)
            EXPECT_EQ(box.bottom() + 1 + HintBubble::gap, c.target.top()) << c.name;
        else
            EXPECT_EQ(box.top(), c.target.bottom() + 1 + HintBubble::gap) << c.name;
        // The picture agrees: the box's fill at its edge inside the window.
        const QImage shown = w.window.grab().toImage();
        EXPECT_EQ(shown.pixel(fillSpot(box)), shown.pixel(fillSpot(box) + QPoint(0, 2))) << c.name;
    }
}

TEST(HoverHintLayer, FollowsTheWindowWhenItIsResized)
{
    HintWindow w;
    Pad *target = addPad(&w.window, QRect(200, 40, 80, 28));
    HoverHint hint(target, QStringLiteral("Exports the table"));
    ASSERT_TRUE(w.show());
    w.hover(target);
    ASSERT_TRUE(hint.isShown());
    ASSERT_GT(w.boxInWindow(&hint).right(), 300 - 4);
    w.window.resize(300, 200);
    EXPECT_TRUE(w.window.rect().contains(w.boxInWindow(&hint)));
}

// A target moving while its hint shows (itself, or a container around it, as when a list
// scrolls a little under a resting pointer) takes the box along; hiding the container takes
// the box away.
TEST(HoverHintLayer, FollowsATargetThatMovesAndGoesWhenItHides)
{
    struct Case
    {
        const char *name;
        bool moveContainer;
        QPoint by;
    };
    const QList<Case> cases{
        {"the target moves", false, QPoint(20, 8)},
        {"its container moves", true, QPoint(-24, 10)},
        {"its container moves up", true, QPoint(12, -9)},
    };
    for (const Case &c : cases) {
        HintWindow w;
        auto *container = new QWidget(&w.window);
        container->setGeometry(80, 50, 300, 120);
        Pad *target = addPad(container, QRect(100, 30, 80, 28));
        HoverHint hint(target, QStringLiteral("Exports the table as CSV"));
        ASSERT_TRUE(w.show()) << c.name;
        w.hover(target);
        ASSERT_TRUE(hint.isShown()) << c.name;

        QWidget *moved = c.moveContainer ? container : target;
        moved->move(moved->pos() + c.by);
        QApplication::processEvents();
        ASSERT_TRUE(hint.isShown()) << c.name;
        const QRect anchor(target->mapTo(&w.window, QPoint(0, 0)), target->size());
        const QRect box = w.boxInWindow(&hint);
        EXPECT_EQ(box.top(), anchor.bottom() + 1 + HintBubble::gap) << c.name;
        EXPECT_NEAR(box.center().x(), anchor.center().x(), 1) << c.name;

        container->hide();
        EXPECT_FALSE(hint.isShown()) << c.name;
    }
}

TEST(HoverHintLayer, TakesTheThemeOfTheHoveredWidgetNotOfTheWindow)
{
    HintWindow w; // dark
    auto *lightPanel = new QWidget(&w.window);
    lightPanel->setGeometry(240, 0, 240, 320);
    ThemeScope::install(lightPanel, buildAppTheme(false, false));
    Pad *darkTarget = addPad(&w.window, QRect(60, 40, 80, 28));
    Pad *lightTarget = addPad(lightPanel, QRect(60, 40, 80, 28));
    HoverHint darkHint(darkTarget, QStringLiteral("Dark"));
    HoverHint lightHint(lightTarget, QStringLiteral("Light"));
    ASSERT_TRUE(w.show());

    w.hover(darkTarget);
    ASSERT_TRUE(darkHint.isShown());
    const int darkLightness = QColor(w.window.grab().toImage().pixel(fillSpot(w.boxInWindow(&darkHint)))).lightness();
    w.hover(lightTarget);
    ASSERT_TRUE(lightHint.isShown());
    EXPECT_FALSE(darkHint.isShown());
    const int lightLightness = QColor(w.window.grab().toImage().pixel(fillSpot(w.boxInWindow(&lightHint)))).lightness();
    EXPECT_LT(darkLightness, 90);
    EXPECT_GT(lightLightness, 180);
}

TEST(HoverHintLayer, LeavesTheFocusInATextFieldAndLetsClicksThrough)
{
    HintWindow w;
    auto *field = new QLineEdit(&w.window);
    field->setGeometry(20, 200, 200, 28);
    Pad *target = addPad(&w.window, QRect(200, 40, 80, 28));
    // Lies where the box comes, below the target.
    Pad *below = addPad(&w.window, QRect(100, 70, 280, 60));
    HoverHint hint(target, QStringLiteral("Exports the table as CSV"));
    ASSERT_TRUE(w.show());
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());

    w.hover(target);
    ASSERT_TRUE(hint.isShown());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(static_cast<QWidget *>(nullptr), QStringLiteral("ab"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_TRUE(hint.isShown());

    // A click on the box, sent to the window as the system would, reaches the pad below.
    const QRect box = w.boxInWindow(&hint);
    ASSERT_TRUE(below->geometry().contains(box.center()));
    EXPECT_EQ(w.window.childAt(box.center()), below);
    QTest::mouseClick(w.window.windowHandle(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(below->presses, 1);
    EXPECT_EQ(target->presses, 0);
}

namespace {

// The lines of one role, run together part by part: a part's wrapped lines joined again.
QStringList partsOf(const HintBubble &bubble, HintBubble::Role role)
{
    QStringList parts;
    for (const HintBubble::Line &line : bubble.lines()) {
        if (line.role != role)
            continue;
        if (line.firstOfPart || parts.isEmpty())
            parts << line.text;
        else
            parts.last() += QLatin1Char(' ') + line.text;
    }
    return parts;
}

} // namespace

TEST(HoverHintContent, LaysOutItsPartsAtAFixedWidthInOrder)
{
    HintWindow w(QSize(700, 520));
    Pad *target = addPad(&w.window, QRect(200, 40, 80, 28));
    const HintContent content{"Volume 61 of 100",
                              "How much the phrase is searched.",
                              {"Astro — main: 61", "Built-in volume: 54"},
                              true,
                              "The built-in number, 54:",
                              {"10 apps were looked at."}};
    int built = 0;
    HoverHint hint(target, [&] {
        ++built;
        return content;
    });
    ASSERT_TRUE(w.show());
    EXPECT_EQ(built, 0); // worked out only when it opens
    w.hover(target);
    ASSERT_TRUE(hint.isShown());
    EXPECT_EQ(built, 1);
    const auto *bubble = static_cast<const HintBubble *>(hint.bubble());
    EXPECT_EQ(bubble->boxRect().width(), HintBubble::contentWidth);
    EXPECT_EQ(w.boxInWindow(&hint).top(), target->geometry().bottom() + 1 + HintBubble::gap);

    using Role = HintBubble::Role;
    QList<Role> roles;
    for (const HintBubble::Line &line : bubble->lines())
        roles << line.role;
    EXPECT_EQ(
        roles,
        (QList<Role>{Role::title, Role::subtitle, Role::emphasisedBullet, Role::bullet, Role::heading, Role::bullet}));
    EXPECT_EQ(partsOf(*bubble, Role::bullet), (QStringList{"Built-in volume: 54", "10 apps were looked at."}));
    // Each line starts below the one before; the heading is set apart by more.
    const QList<HintBubble::Line> &lines = bubble->lines();
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_GT(lines[i].top, lines[i - 1].top);
    EXPECT_GT(lines[4].top - lines[3].top, lines[3].top - lines[2].top);
}

TEST(HoverHintContent, ShowsOutsideTextsAsTypedAndCutsLongOnes)
{
    HintWindow w(QSize(700, 520));
    Pad *target = addPad(&w.window, QRect(200, 40, 80, 28));
    const QString markup = QStringLiteral("<b>Astro</b> & Co: 61");
    const QString rightToLeft = QString::fromUtf8("مصدر: 61 — “أرقام”");
    const QString emoji = QString::fromUtf8("Rocket 🚀 numbers: 40 — “👍 fine”");
    QString longWhy = QStringLiteral("Sheet: 45 — “");
    for (int i = 0; i < 1000; ++i)
        longWhy += QStringLiteral("searched a lot ");
    longWhy.truncate(10'000);
    HoverHint hint(target, [&] {
        return HintContent{"<i>Volume</i>", {}, {markup, rightToLeft, emoji, longWhy}, false, {}, {}};
    });
    ASSERT_TRUE(w.show());
    w.hover(target);
    ASSERT_TRUE(hint.isShown());
    const auto *bubble = static_cast<const HintBubble *>(hint.bubble());

    EXPECT_EQ(partsOf(*bubble, HintBubble::Role::title), QStringList{"<i>Volume</i>"});
    const QStringList bullets = partsOf(*bubble, HintBubble::Role::bullet);
    ASSERT_EQ(bullets.size(), 4);
    EXPECT_EQ(bullets[0], markup);
    EXPECT_EQ(bullets[1], rightToLeft);
    EXPECT_EQ(bullets[2], emoji);
    // The long one wraps to the most lines a part may take and ends with an ellipsis.
    int longLines = 0;
    QString last;
    bool inLong = false;
    for (const HintBubble::Line &line : bubble->lines()) {
        if (line.firstOfPart)
            inLong = line.text.startsWith(QStringLiteral("Sheet: 45"));
        if (inLong) {
            ++longLines;
            last = line.text;
        }
    }
    EXPECT_EQ(longLines, HintBubble::mostLinesOfPart);
    EXPECT_TRUE(last.endsWith(QChar(0x2026))) << last.toStdString();
    EXPECT_EQ(bubble->boxRect().width(), HintBubble::contentWidth);
    EXPECT_LT(bubble->boxRect().height(), 200);
}
