/*
 * Drives a real, shown ComposerField with key and input method events and checks what it sends,
 * how tall it grows and what it holds after a send. Enter makes the field emit sendRequested and
 * leaves its text alone; emptying the field, and refilling it after a failure, is the work of
 * sendComposerText. Each case builds a new field, so no text or count carries over.
 */
#include "app/ui/chat/composer_field.h"
#include "tests/support/await_task.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QInputMethodEvent>
#include <QTest>
#include <QTimer>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Shows a focused field and counts its send requests. The slot captures this, which holds because
// the field is a member and its connections end with it.
struct Field
{
    ComposerField field;
    int sends = 0;
    Field()
    {
        QObject::connect(&field, &ComposerField::sendRequested, [this] { ++sends; });
        field.resize(300, field.height());
        field.show();
        // ASSERT macros return from the function and cannot be used in a constructor, so a window
        // that fails to appear is recorded here and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&field));
        field.setFocus();
    }
};

} // namespace

TEST(ComposerField, EnterSendsAndShiftEnterBreaksTheLine)
{
    const struct
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Keypad Enter breaks the line even without Shift, so it counts no send and the "c" lands
        // on the second line.
        int sends;
        QString text; // after "ab", the key, "c"
    } cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, 1, "abc"},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, 0, "ab\nc"},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 0, "ab\nc"},
    };
    for (const auto &c : cases) {
        Field f;
        QTest::keyClicks(&f.field, "ab");
        QTest::keyClick(&f.field, c.key, c.modifiers);
        QTest::keyClicks(&f.field, "c");
        EXPECT_EQ(f.sends, c.sends) << c.name;
        EXPECT_EQ(f.field.toPlainText(), c.text) << c.name;
    }
}

TEST(ComposerField, EnterWhileAnInputMethodComposesDoesNotSend)
{
    Field f;
    // The preedit text "ka" is still being composed and is not yet part of the document, so the
    // Return that follows must not send half a word.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(&f.field, &composing);
    QTest::keyClick(&f.field, Qt::Key_Return);
    EXPECT_EQ(f.sends, 0);
    // An event with an empty preedit string ends the composition and inserts its commit string,
    // after which the same key sends again.
    QInputMethodEvent done;
    done.setCommitString(QStringLiteral("か"));
    QCoreApplication::sendEvent(&f.field, &done);
    QTest::keyClick(&f.field, Qt::Key_Return);
    EXPECT_EQ(f.sends, 1);
}

TEST(ComposerField, GrowsFromOneToSixLines)
{
    Field f;
    const int oneLine = f.field.height();
    EXPECT_EQ(f.field.visibleLines(), 1);
    int previous = oneLine;
    // Runs past maxLines on purpose: up to the limit each new line must make the field taller, and
    // beyond it the height must equal that of the line before.
    for (int line = 2; line <= 8; ++line) {
        QTest::keyClick(&f.field, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&f.field, "x");
        const int expected = std::min(line, ComposerField::maxLines);
        EXPECT_EQ(f.field.visibleLines(), expected) << line;
        if (line <= ComposerField::maxLines)
            EXPECT_GT(f.field.height(), previous) << line;
        else
            EXPECT_EQ(f.field.height(), previous) << line;
        previous = f.field.height();
    }
    f.field.clear();
    EXPECT_EQ(f.field.height(), oneLine);
}

TEST(ComposerField, AFailedSendPutsTheTextBackIntoAnEmptyField)
{
    const struct
    {
        const char *name;
        bool sent;
        QString typedMeanwhile;
        // The failed text comes back only into a field that is still empty. With "new" typed in
        // the meantime the field keeps "new" and the two texts are not joined.
        QString after;
    } cases[] = {
        {"sent", true, "", ""},
        {"failed", false, "", "Keep these words"},
        {"failed after new typing", false, "new", "new"},
    };
    for (const auto &c : cases) {
        Field f;
        QTest::keyClicks(&f.field, "Keep these words");
        QString fieldDuringSend = "unset";
        // This coroutine lambda captures by reference, so the lambda itself, the field and
        // fieldDuringSend must all outlive the task.
        auto send = [&](QString text) -> QCoro::Task<bool> {
            fieldDuringSend = f.field.toPlainText();
            EXPECT_EQ(text, "Keep these words");
            // Awaiting a zero timer suspends the send until the event loop turns, so the typing
            // below happens in the middle of a send that has really been interrupted.
            QTimer later;
            later.setSingleShot(true);
            later.start(0);
            co_await later;
            QTest::keyClicks(&f.field, c.typedMeanwhile);
            co_return c.sent;
        };
        awaitTask(sendComposerText(&f.field, send));
        EXPECT_EQ(fieldDuringSend, "") << c.name; // the field empties before the message is stored
        EXPECT_EQ(f.field.toPlainText(), c.after) << c.name;
    }
}
