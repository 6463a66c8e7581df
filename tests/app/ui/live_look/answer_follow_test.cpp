// An answer of the chat kept on screen across switches of theme: its text and its link
// take the new theme's inks.
#include "app/ui/chat/answer_markdown.h"
#include "tests/app/ui/controls/control_probes.h"
#include "tests/app/ui/live_look/live_root.h"

#include <QTextBlock>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The line of the answer's text at a position, across the viewport's width, in the
// answer's coordinates.
QRect lineAt(const AnswerMarkdown &answer, int position)
{
    QTextCursor cursor(answer.document());
    cursor.setPosition(position);
    // cursorRect() answers in the viewport's coordinates, so the viewport's offset inside the
    // widget is added to reach the answer's own.
    const QRect caret = answer.cursorRect(cursor).translated(answer.viewport()->pos());
    // The caret is only a sliver wide; its top and height are kept and the width is stretched over
    // the whole line.
    return QRect(0, caret.top(), answer.width(), caret.height());
}

} // namespace

TEST(LiveAnswer, AnAnswerKeptAcrossSwitchesTakesEachThemesInks)
{
    LiveRoot live(EThemeMode::dark, false);
    ASSERT_TRUE(live.show());
    auto *answer = new AnswerMarkdown([](const QUrl &) {}, live.page());
    answer->setObjectName(QStringLiteral("answer"));
    answer->setAnswer(QStringLiteral("You track **many** keywords.\n\n[Read the guide](https://example.com/guide)"));
    answer->setGeometry(40, 40, 420, answer->sizeHint().height());
    answer->show();
    live.finishSwitch();
    // The blank line in the Markdown makes the link a paragraph of its own, hence the last block.
    const QTextBlock link = answer->document()->lastBlock();
    // Both areas are measured once, here, and reused for every pick, so they hold only while the
    // answer keeps its layout.
    const QList<LiveText> texts = {
        {answer, TextSize::body, PaletteRole::text, lineAt(*answer, 1)},
        {answer, TextSize::body, PaletteRole::target, lineAt(*answer, link.position() + 1)},
    };
    // Each area spans the full width, so equal tops would put both inks in one strip.
    ASSERT_NE(texts[0].area.top(), texts[1].area.top());
    const struct
    {
        const char *name;
        EThemeMode mode;
        bool glass;
    } picks[] = {{"light", EThemeMode::light, false},
                 {"light glass", EThemeMode::light, true},
                 {"dark", EThemeMode::dark, false}};
    for (const auto &pick : picks) {
        SCOPED_TRACE(pick.name);
        // Read ahead of pick(), so that faultsOf() gets the palette being left: dark for the first
        // pick, light for the second.
        const Palette before = live.palette();
        live.pick(pick.mode, pick.glass);
        const QStringList faults = faultsOf(live, texts, before);
        saveShot(live.shot(), QStringLiteral("live answer %1").arg(pick.name));
        // A failed EXPECT lets the loop go on, so the remaining picks still run.
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}
