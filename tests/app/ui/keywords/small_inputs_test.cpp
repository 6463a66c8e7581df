// The whole-number dialog typed into, the number-scale row and the hover area, each shown
// in a themed window and driven by real keys and pointer moves.
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/hover_area.h"
#include "app/ui/keywords/number_scale_row.h"
#include "app/ui/keywords/whole_number_dialog.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/keywords/keyword_page_fixture.h"

#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Starts the task and hands back a place for its answer. The outer optional stays empty while the
// task runs; the inner one is the task's own result. So an empty outer means still waiting, and a
// filled outer with an empty inner means it ended without an answer.
template <typename T>
std::shared_ptr<std::optional<std::optional<T>>> collect(QCoro::Task<std::optional<T>> task)
{
    auto out = std::make_shared<std::optional<std::optional<T>>>();
    // The lambda captures nothing: task and pointer are parameters, which the coroutine frame
    // keeps. Captures would live in the temporary lambda, which is gone after this statement while
    // the coroutine may still be suspended.
    [](QCoro::Task<std::optional<T>> inner,
       std::shared_ptr<std::optional<std::optional<T>>> into) -> QCoro::Task<void> {
        *into = co_await std::move(inner);
    }(std::move(task), out);
    return out;
}

} // namespace

TEST(WholeNumberDialog, ReadsTheTrimmedFieldInsideItsBounds)
{
    // The bounds are inclusive: 1 and 250 pass, 0 and 251 do not. Spaces are trimmed at the ends,
    // but "1 2" is no number, and a value too large for an int gives none instead of wrapping into
    // range.
    const struct
    {
        const char *text;
        int least;
        int most;
        std::optional<int> expected;
    } cases[] = {
        {"", 1, 250, std::nullopt},
        {"0", 1, 250, std::nullopt},
        {"251", 1, 250, std::nullopt},
        {"250", 1, 250, 250},
        {"1", 1, 250, 1},
        {"  12 ", 1, 250, 12},
        {"1 2", 1, 250, std::nullopt},
        {"-3", 0, 100, std::nullopt},
        {"99999999999", 0, 100, std::nullopt},
        {"0", 0, 100, 0},
        {"100", 0, 100, 100},
        {"x", 0, 100, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(validWholeNumber(c.text, c.least, c.most), c.expected) << c.text;
}

TEST(WholeNumberDialog, TypedDigitsConfirmOnlyInsideTheBounds)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(800, 600)));
    // The task runs at once up to its first wait, so the dialog is already open when this returns
    // and the next line looks for it without spinning.
    auto answer = collect(askWholeNumber(window.widget(),
                                         {.title = "Place up to",
                                          .text = "Keywords at this place or higher.",
                                          .current = std::nullopt,
                                          .least = 1,
                                          .most = 250}));
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->panelWidth(), 360);
    auto *field = layer->findChild<TextField *>("numberField");
    auto *confirm = layer->findChild<PillButton *>("confirmButton");
    ASSERT_TRUE(field && confirm);
    // The placeholder is built from the request's bounds, 1 and 250, joined by an en dash.
    EXPECT_EQ(field->placeholderText(), "1–250");
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(confirm->isEnabled());

    // Letters and a fourth digit do not go in; 0 and 251 leave confirm off and Enter idle.
    QTest::keyClicks(field, "2a5b1");
    // Of the five keys the a and b are dropped and 2, 5, 1 remain, which is one above the highest
    // allowed number.
    EXPECT_EQ(field->text(), "251");
    EXPECT_FALSE(confirm->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    // Gives the event loop time to deliver an answer, so that the next check would notice an Enter
    // that was wrongly accepted.
    QTest::qWait(20);
    EXPECT_FALSE(answer->has_value());
    QTest::keyClick(field, '9');
    EXPECT_EQ(field->text(), "251");
    field->clear();
    QTest::keyClicks(field, "0");
    EXPECT_FALSE(confirm->isEnabled());
    // The 0 is removed first. Left in place it would take one of the three characters, and the
    // typed 250 would not fit whole.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, "250");
    EXPECT_TRUE(confirm->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(answer->value(), std::optional<int>(250));
    // The first dialog has to be gone before the second is asked for, or openIn below could find
    // the old layer.
    ASSERT_TRUE(spinUntil([&] { return !DialogLayer::openIn(window.widget()); }));

    // The current value fills the field; Escape gives none.
    auto cancelled = collect(askWholeNumber(window.widget(), {.title = "Volume from", .text = "", .current = 33}));
    layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    field = layer->findChild<TextField *>("numberField");
    EXPECT_EQ(field->text(), "33");
    // This request gives no bounds, so the limit of three characters comes from the defaults.
    EXPECT_EQ(field->maxLength(), 3);
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(spinUntil([&] { return cancelled->has_value(); }));
    // The outer optional is filled and the inner one is empty: the task ended, and Escape counted
    // as no number.
    EXPECT_EQ(cancelled->value(), std::nullopt);
}

TEST(NumberScaleRow, ImportedNumbersAreReadAsTheCellsHoldThem)
{
    // A comma before three digits groups thousands ("1,500" is 1500), otherwise it is the decimal
    // mark ("1,5" is 1.5). A range gives its middle, with the suffix applied to both ends: "1k–3k"
    // is (1000 + 3000) / 2 = 2000. A leading minus is a sign, and one unreadable end, as in "1-x",
    // spoils the whole text.
    const struct
    {
        const char *text;
        std::optional<double> expected;
    } cases[] = {
        {"1k", 1000},
        {"2.5m", 2.5e6},
        {"1 500", 1500},
        {"1,500", 1500},
        {"1,5", 1.5},
        {"40%", 40},
        {"10-20", 15},
        {"1k–3k", 2000},
        {"3 тыс", 3000},
        {"2 млн", 2e6},
        {"5 thousand", 5e3},
        {"-4", -4},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"k", std::nullopt},
        {"1-x", std::nullopt},
        {"12 345 678", 12345678},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseImportedNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_EQ(scaleValueText(100), "100");
    EXPECT_EQ(scaleValueText(0.25), "0.25");
    // Large values are written in plain digits; short number formatting would give 1e+06 here.
    EXPECT_EQ(scaleValueText(1e6), "1000000");
}

TEST(NumberScaleRow, TypingReachesTheHandlerOnlyWithAUsableScale)
{
    ThemedWindow window(false, false);
    std::vector<NumberScale> changes;
    auto *row = new NumberScaleRow(
        {.from = 0, .to = 100, .logarithmic = false}, [&](const NumberScale &scale) { changes.push_back(scale); },
        window.widget());
    row->resize(600, 60);
    ASSERT_TRUE(window.show(QSize(600, 80)));
    EXPECT_EQ(row->fromField()->text(), "0");
    EXPECT_EQ(row->toField()->text(), "100");
    EXPECT_EQ(row->fromField()->width(), 86);
    EXPECT_GE(row->fromField()->x(), 110);

    // An unreadable top changes nothing; "1k" makes 1000.
    row->toField()->setFocus();
    row->toField()->selectAll();
    QTest::keyClicks(row->toField(), "lots");
    // The text is read after each key, and "l", "lo", "lot" and "lots" all fail to parse, so the
    // handler has not been called at all.
    EXPECT_TRUE(changes.empty());
    row->toField()->selectAll();
    QTest::keyClicks(row->toField(), "1k");
    ASSERT_FALSE(changes.empty());
    // The "1" of "1k" already makes a usable scale from 0 to 1, so the last change is compared and
    // not the number of changes.
    EXPECT_EQ(changes.back(), (NumberScale{.from = 0, .to = 1000, .logarithmic = false}));

    // Logarithmic from 0 is not usable; from 1 it is. Equal ends never are.
    const std::size_t before = changes.size();
    clickWidget(row->logarithmicBox());
    EXPECT_TRUE(row->logarithmicBox()->isChecked());
    // The box keeps its tick although no scale was handed on. The tick takes effect with the next
    // usable one, below.
    EXPECT_EQ(changes.size(), before);
    row->fromField()->setFocus();
    row->fromField()->selectAll();
    QTest::keyClicks(row->fromField(), "1");
    // One typed key delivers both edits: the new lower end and the logarithmic tick made earlier.
    EXPECT_EQ(changes.back(), (NumberScale{.from = 1, .to = 1000, .logarithmic = true}));
    // Typed one key at a time, "1000" passes 10 and 100 on its way; equal to the top it
    // is never handed on.
    row->fromField()->selectAll();
    QTest::keyClicks(row->fromField(), "1000");
    // The last usable step was 100; at 1000 both ends are equal, so the handler still holds the
    // scale from 100.
    EXPECT_EQ(changes.back(), (NumberScale{.from = 100, .to = 1000, .logarithmic = true}));
}

TEST(HoverArea, BuildsItsContentAgainAsThePointerComesAndGoes)
{
    ThemedWindow window(true, false);
    QList<bool> builds;
    auto *area = new HoverArea(
        [&](QWidget *context, bool hovered) {
            // Records one entry for each call of the builder, so the list shows how often and in
            // which state the content was made.
            builds << hovered;
            auto *label = new QLabel(hovered ? "over" : "away", context);
            label->setObjectName("content");
            return label;
        },
        window.widget());
    area->setGeometry(20, 20, 100, 30);
    auto *outside = new QWidget(window.widget());
    outside->setGeometry(150, 20, 50, 30);
    ASSERT_TRUE(window.show(QSize(240, 80)));
    // The first content is built without any pointer move, in the away state.
    EXPECT_EQ(builds, QList<bool>({false}));
    // The area spans x 20 to 119 and y 20 to 49, so (60, 35) is inside it; (170, 35) below lies
    // over the other widget, which starts at x 150.
    QTest::mouseMove(window.widget(), QPoint(60, 35));
    ASSERT_TRUE(spinUntil([&] { return area->isHovered(); }));
    EXPECT_EQ(qobject_cast<QLabel *>(area->content())->text(), "over");
    QTest::mouseMove(window.widget(), QPoint(170, 35));
    ASSERT_TRUE(spinUntil([&] { return !area->isHovered(); }));
    EXPECT_EQ(qobject_cast<QLabel *>(area->content())->text(), "away");
    // One build at the start and one for each crossing. Extra entries would mean that the content
    // is rebuilt without a change of state.
    EXPECT_EQ(builds, QList<bool>({false, true, false}));
}
