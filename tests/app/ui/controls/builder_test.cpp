// Builders over shared values on a shown window: one rebuild per turn, none for an equal
// value or after removal, moved subscriptions, and children kept by key so that a field
// keeps its text, caret and focus.
#include "control_probes.h"

#include "app/core/controllers/derived_value.h"
#include "app/ui/core/value_builder.h"
#include "tests/support/test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs the turns queued so far.
void settle()
{
    // Processes events for 5 ms so that queued builds can run. A check that something did not
    // build needs this wait too, or it would pass before the build had its chance.
    QTest::qWait(5);
}

} // namespace

TEST(SharedValueBuilder, RebuildsOncePerTurnAndNotForEqualValuesOrAfterRemoval)
{
    ThemedWindow window(true, false);
    ReactiveValue<int> count(1);
    QStringList seen;
    auto *builder = new SharedValueBuilder<ReactiveValue<int>>(
        count,
        [&](BuildScope &scope, const int &value) {
            // Records the value of each build, which shows more than the count does: after set(2)
            // and set(3) the single rebuild must see 3, and 2 must not appear.
            seen.append(QString::number(value));
            // The factory supplies the label for its key, while setNum runs in every build and so
            // brings a kept label up to date.
            scope.child<QLabel>(QStringLiteral("label"), [] { return new QLabel; })->setNum(value);
        },
        window.widget());
    EXPECT_EQ(builder->buildCount(), 0) << "made at first show";
    ASSERT_TRUE(window.show());
    EXPECT_EQ(builder->buildCount(), 1);

    count.set(1);
    settle();
    EXPECT_EQ(builder->buildCount(), 1) << "an equal value rebuilds nothing";

    count.set(2);
    count.set(3);
    EXPECT_EQ(builder->buildCount(), 1) << "nothing builds inside the turn that changed";
    settle();
    EXPECT_EQ(builder->buildCount(), 2) << "two changes in one turn, one rebuild";
    EXPECT_EQ(seen, (QStringList{"1", "3"}));

    // A change queued just before removal, and one after: nothing builds.
    count.set(4);
    // The build for 4 is still queued at this point, so removal has to cancel it as well as end
    // the subscription.
    delete builder;
    count.set(5);
    settle();
    EXPECT_EQ(seen, (QStringList{"1", "3"}));
}

TEST(SharedValuePairBuilder, ReplacingOneInputMovesOnlyItsSubscription)
{
    ThemedWindow window(true, false);
    ReactiveValue<QString> market(QStringLiteral("us"));
    ReactiveValue<int> oldPeriod(7);
    ReactiveValue<int> newPeriod(30);
    auto *builder = new SharedValuePairBuilder<ReactiveValue<QString>, ReactiveValue<int>>(
        market, oldPeriod, [](BuildScope &, const QString &, const int &) {}, window.widget());
    ASSERT_TRUE(window.show());
    // The first input is passed again unchanged and only the second is swapped, so both a kept and
    // a replaced subscription can be checked below.
    builder->setInputs(market, newPeriod);
    settle();
    EXPECT_TRUE(builder->watchesFirst(market));
    EXPECT_TRUE(builder->watchesSecond(newPeriod));
    // Read after settling, so that a build caused by the swap itself is not charged to the first
    // case.
    const int before = builder->buildCount();
    const struct
    {
        const char *name;
        std::function<void()> change;
        // Builds this change adds. The total runs from before to before + 1, before + 2 and stays
        // there, since the replaced period no longer has a listener.
        int builds;
    } cases[] = {
        {"the kept first input", [&] { market.set(QStringLiteral("de")); }, 1},
        {"the new second input", [&] { newPeriod.set(90); }, 1},
        {"the replaced second input", [&] { oldPeriod.set(14); }, 0},
    };
    int expected = before;
    for (const auto &c : cases) {
        c.change();
        settle();
        expected += c.builds;
        EXPECT_EQ(builder->buildCount(), expected) << c.name;
    }
}

TEST(SharedValueListBuilder, AFieldInsideKeepsTextCaretAndFocusAcrossRebuilds)
{
    ThemedWindow window(true, false);
    ReactiveValue<QStringList> names(QStringList{QStringLiteral("alpha"), QStringLiteral("beta")});
    ReactiveValue<bool> compact(false);
    // The list form hands its build function no values, only the scope, so the function reads
    // names and compact itself. Both must be in the input list for their changes to cause a build.
    auto *builder = new SharedValueListBuilder(
        {&names, &compact},
        [&](BuildScope &scope) {
            scope.child<QLineEdit>(QStringLiteral("search"), [] { return new QLineEdit; })->setFrame(!compact.value());
            // The "row:" prefix keeps the labels' keys apart from the field's: a name "search"
            // would get the key "row:search" and not clash with the line edit.
            for (const QString &name : names.value())
                scope.child<QLabel>(QStringLiteral("row:") + name, [name] { return new QLabel(name); });
        },
        window.widget());
    builder->resize(240, 120);
    ASSERT_TRUE(window.show(QSize(240, 120)));
    auto *field = static_cast<QLineEdit *>(builder->childByKey(QStringLiteral("search")));
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("runn"));
    // Moves the caret from 4 to 3, away from the end of "runn", so that a field made anew or given
    // its text again would be noticed.
    QTest::keyClick(field, Qt::Key_Left);
    // QPointer turns null when its widget is deleted, which lets the test watch for the release
    // without touching a dead object.
    QPointer<QWidget> beta = builder->childByKey(QStringLiteral("row:beta"));
    QPointer<QWidget> alpha = builder->childByKey(QStringLiteral("row:alpha"));

    // Two different inputs change in one turn, yet the count below goes from 1 to 2: the inputs
    // share one queued rebuild.
    compact.set(true);
    names.set({QStringLiteral("beta"), QStringLiteral("gamma")});
    settle();
    EXPECT_EQ(builder->buildCount(), 2);
    EXPECT_EQ(builder->childByKey(QStringLiteral("search")), field);
    EXPECT_EQ(field->text(), QStringLiteral("runn"));
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_FALSE(field->hasFrame());
    EXPECT_EQ(builder->childByKey(QStringLiteral("row:beta")), beta.data()) << "kept by key";
    EXPECT_NE(builder->childByKey(QStringLiteral("row:gamma")), nullptr);
    // The release may come later than the build that dropped the label, so the test polls for it.
    EXPECT_TRUE(spinUntil([&] { return alpha.isNull(); })) << "a child no build asks for is released";
}

TEST(SharedValueBuilder, FollowsADerivedValueOnlyWhenTheMappedValueChanges)
{
    ThemedWindow window(true, false);
    ReactiveValue<int> rank(12);
    auto inTopTen = mapSharedValue(rank, [](const int &value) { return value <= 10; });
    QList<bool> seen;
    auto *builder = new SharedValueBuilder<DerivedValue<bool>>(
        *inTopTen, [&](BuildScope &, const bool &top) { seen.append(top); }, window.widget());
    ASSERT_TRUE(window.show());
    // 12 and 15 both map to false, so this change stops at the derived value. Only 4 flips it to
    // true, which gives one build at show and one more.
    rank.set(15);
    settle();
    rank.set(4);
    settle();
    EXPECT_EQ(seen, (QList<bool>{false, true}));
    // Left to its parent window, the builder would outlive inTopTen, which is declared after the
    // window and so destroyed before it.
    delete builder;
}
