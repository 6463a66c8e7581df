// The note dialog of hiding keywords: one keyword's own note, an empty note for several,
// the text given as typed (empty too), nothing when cancelled.
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/keywords/keyword_note_dialog.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::test::ThemedWindow;

namespace {

// The outer optional says whether the task has finished, the inner one what it gave, so a
// cancelled dialog (finished, no value) differs from one still open.
template <typename T>
std::shared_ptr<std::optional<std::optional<T>>> collect(QCoro::Task<std::optional<T>> task)
{
    auto out = std::make_shared<std::optional<std::optional<T>>>();
    // The lambda captures nothing and takes all it needs as parameters: these are kept in the
    // coroutine's frame, whereas the lambda object is gone once this statement ends.
    [](QCoro::Task<std::optional<T>> inner,
       std::shared_ptr<std::optional<std::optional<T>>> into) -> QCoro::Task<void> {
        *into = co_await std::move(inner);
    }(std::move(task), out);
    return out;
}

// Waits for up to 200 rounds of 5 ms, about a second, and returns the last answer, so a timeout
// fails the caller's assertion instead of hanging.
bool spinUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(5);
    return done();
}

DBKeywordItem keyword(const QString &phrase, const QString &market, const QString &note)
{
    DBKeywordItem item;
    item.uid = phrase + market;
    item.phrase = phrase;
    item.marketCode = market;
    item.note = note;
    return item;
}

} // namespace

TEST(KeywordNoteDialog, OneKeywordEditsItsNoteSeveralStartEmpty)
{
    ThemedWindow window(true, false);
    ASSERT_TRUE(window.show(QSize(800, 600)));

    auto one = collect(showKeywordNoteDialog(window.widget(), {keyword("tab \"x\"", "de", "not yet")}));
    DialogLayer *layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->title(), "Hide “tab \"x\"”?");
    auto *field = layer->findChild<TextField *>("noteField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "not yet");
    EXPECT_TRUE(layer->findChild<QLabel *>("explanation")->text().contains("Germany"));
    field->setText("  later  ");
    // Return in the field confirms, just as the button does further down.
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return one->has_value(); }));
    EXPECT_EQ(one->value(), std::optional<QString>("  later  ")); // as typed: the caller trims
    // The closed dialog must be gone before the next one opens, or openIn could find the old
    // layer.
    ASSERT_TRUE(spinUntil([&] { return !DialogLayer::openIn(window.widget()); }));

    auto three = collect(showKeywordNoteDialog(
        window.widget(), {keyword("a", "us", "n1"), keyword("b", "us", "n2"), keyword("c", "jp", "")}));
    layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->dialog()->title(), "Hide 3 keywords?");
    field = layer->findChild<TextField *>("noteField");
    // Two of the three keywords have notes, but neither is put in the field.
    EXPECT_TRUE(field->text().isEmpty());
    auto *confirm = layer->findChild<PillButton *>("confirmButton");
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->isEnabled()); // an empty note of several keeps their own notes
    QTest::mouseClick(confirm, Qt::LeftButton, {}, confirm->rect().center());
    ASSERT_TRUE(spinUntil([&] { return three->has_value(); }));
    // An empty text is still an answer, unlike the missing value that cancelling gives below.
    EXPECT_EQ(three->value(), std::optional<QString>(""));
    ASSERT_TRUE(spinUntil([&] { return !DialogLayer::openIn(window.widget()); }));

    auto cancelled = collect(showKeywordNoteDialog(window.widget(), {keyword("a", "us", "n1")}));
    layer = DialogLayer::openIn(window.widget());
    ASSERT_NE(layer, nullptr);
    auto *cancel = layer->findChild<PillButton *>("cancelButton");
    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    ASSERT_TRUE(spinUntil([&] { return cancelled->has_value(); }));
    // The wait above has shown that the task ended, so the missing value here means cancelled; the
    // keyword's own "n1" is not handed back.
    EXPECT_EQ(cancelled->value(), std::nullopt);
}
