// The add line's text split into phrases, and what an add says: the count written, that
// nothing new was added, an error, and the phrases too long to keep.
#include "app/core/settings/notice_service.h"
#include "app/ui/workspace/keyword_targets.h"
#include "app/ui/workspace/typed_phrases.h"
#include "tests/support/await_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvel;

namespace {

// Checks the splitting and target functions with tables of input and expected output, then follows
// a whole add through run(). That helper gives addTypedPhrases a scripted add call and a real
// NoticeService, waits for the task, and returns the result, the notices raised and the phrase
// lists handed to the call. The number the scripted call returns stands for the count written, so
// each test decides what the notice has to report.
TEST(TypedPhrases, SplitAtTheSeparatorsOnly)
{
    struct Case
    {
        QString text;
        QStringList phrases;
    };
    // The UTF-8 literals break off after an escape because b and c are hex digits: "\x8Cb" in one
    // piece would be read as a single escape.
    const Case cases[] = {
        {"recipe book, grocery list", {"recipe book", "grocery list"}},
        {QString::fromUtf8("a\xEF\xBC\x8C"
                           "b\xE3\x80\x81"
                           "c;d"),
         {"a", "b", "c", "d"}}, // full-width and ideographic commas
        {QString::fromUtf8("a\xEF\xBC\x9B"
                           "b"),
         {QString::fromUtf8("a\xEF\xBC\x9B"
                            "b")}}, // a full-width semicolon is not one
        {",,,", {}},
        {"   ", {}},
        {"one\ntwo\n\n three ", {"one", "two", "three"}},
        {"  spaced   words , x", {"spaced   words", "x"}}, // inner white space is the store's to fold
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitTypedPhrases(c.text), c.phrases) << c.text.toStdString();
}

TEST(TypedPhrases, TargetsFollowTheChoiceAndTheAppsMarkets)
{
    const QStringList markets = {"us", "gb", "au", "de"};
    struct Case
    {
        KeywordTargetChoice choice;
        QStringList chosen;
        QStringList expected;
    };
    const Case cases[] = {
        {KeywordTargetChoice::current, {}, {"us"}},
        {KeywordTargetChoice::language, {}, {"us", "gb", "au"}},
        {KeywordTargetChoice::all, {}, {"us", "gb", "au", "de"}},
        {KeywordTargetChoice::chosen, {"de", "gb"}, {"gb", "de"}}, // in the app's order
        {KeywordTargetChoice::chosen, {"fr"}, {"us"}}, // none the app still has
    };
    for (const Case &c : cases)
        EXPECT_EQ(targetMarketsForChoice(c.choice, "us", markets, c.chosen), c.expected) << int(c.choice);
    // No other market in the list shares a language with "de", so the language choice comes down
    // to the current market alone.
    EXPECT_EQ(targetMarketsForChoice(KeywordTargetChoice::language, "de", markets, {}), QStringList{"de"});
    EXPECT_EQ(targetChoiceLabel(KeywordTargetChoice::all, "us", markets, {}), "All 4 countries");
    EXPECT_EQ(targetChoiceLabel(KeywordTargetChoice::chosen, "us", markets, {"gb", "au"}), "2 countries");
}

// One entry in calls per invocation of the add call, so an empty list means it was never reached,
// which differs from a call that wrote nothing.
struct Outcome
{
    TypedPhrasesOutcome result;
    QList<Notice> notices;
    QList<QStringList> calls;
};

Outcome run(const QString &text, std::function<int(const QStringList &)> answer)
{
    // Declared before the service whose connection writes into it by reference, so it is destroyed
    // after that service.
    Outcome outcome;
    NoticeService notices;
    QObject::connect(&notices, &NoticeService::noticeRequested,
                     [&outcome](const Notice &notice) { outcome.notices.append(notice); });
    // A coroutine lambda's captures live in the closure and not in the coroutine's frame, so the
    // closure and outcome must outlast the task; awaiting it before the return keeps them alive.
    AddPhrasesCall add = [&outcome, answer](QString, QStringList phrases, QStringList, bool) -> QCoro::Task<int> {
        // Recorded before answer runs, so a call whose answer throws is still listed.
        outcome.calls.append(phrases);
        co_return answer(phrases);
    };
    QStringList markets{"us"};
    outcome.result = test::awaitTask(addTypedPhrases(add, &notices, "app", text, std::move(markets)));
    return outcome;
}

TEST(TypedPhrases, NoticesSayWhatCameOfTheAdd)
{
    const Outcome two = run("recipe book, grocery list", [](const QStringList &p) { return int(p.size()); });
    ASSERT_EQ(two.notices.size(), 1);
    EXPECT_EQ(two.notices[0].kind, NoticeKind::success);
    EXPECT_EQ(two.notices[0].text, "Added: 2. Scan to measure them.");

    const Outcome none = run("recipe book", [](const QStringList &) { return 0; });
    ASSERT_EQ(none.notices.size(), 1);
    EXPECT_EQ(none.notices[0].kind, NoticeKind::plain);
    EXPECT_EQ(none.notices[0].text, "These keywords are tracked already.");

    // No phrase comes out of ",,,", so the add call is skipped and no notice is raised, unlike the
    // zero count above, which does raise one.
    const Outcome nothing = run(",,,", [](const QStringList &) { return 0; });
    EXPECT_TRUE(nothing.calls.isEmpty());
    EXPECT_TRUE(nothing.notices.isEmpty());
    EXPECT_FALSE(nothing.result.attempted);

    // A phrase over 100 characters is counted in the notice, not dropped unsaid.
    const QString longPhrase = QString(101, u'x');
    const Outcome overlong = run("short one, " + longPhrase, [](const QStringList &) { return 1; });
    ASSERT_EQ(overlong.notices.size(), 1);
    EXPECT_EQ(overlong.notices[0].text,
              "Added: 1. Scan to measure it. 1 phrase is over 100 characters and was left out.");
    // Both phrases sit exactly on the limit: 100 letters, and "a", two spaces and 98 letters,
    // which is 101 as typed but 100 once the spaces fold into one.
    const Outcome exactly =
        run(QString(100, u'y') + ", " + QString("a  ") + QString(98, u'b'), [](const QStringList &) { return 2; });
    EXPECT_EQ(exactly.notices[0].text, "Added: 2. Scan to measure them."); // folded white space counts once

    // The return type is spelled out because a body that only throws would deduce void, which does
    // not fit the int-returning std::function.
    const Outcome failed = run("a, b", [](const QStringList &) -> int { throw std::runtime_error("disk is full"); });
    EXPECT_TRUE(failed.result.failed);
    ASSERT_EQ(failed.notices.size(), 1);
    EXPECT_EQ(failed.notices[0].kind, NoticeKind::error);
    EXPECT_EQ(failed.notices[0].text, "disk is full");
}

} // namespace
