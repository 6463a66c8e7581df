/*
 * Puts the restore question over a shown window once per case, checks its title, width, summary
 * and settings box, then presses a button and compares the answer. asked() starts the question
 * without waiting for it and hands out a shared slot, which the coroutine fills when the dialog
 * closes. The test spins the event loop until that slot is filled.
 */
#include "app/ui/controls/pill_button.h"
#include "app/ui/exchange/restore_confirm_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "tests/app/ui/keywords/row_services_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

std::shared_ptr<std::optional<std::optional<bool>>> asked(QWidget *context, RestoreQuestion question)
{
    // The outer optional is empty until the question is answered; the inner one is the answer,
    // empty for a cancel. After Cancel the slot holds a nullopt, which one optional could not tell
    // from still waiting.
    auto answer = std::make_shared<std::optional<std::optional<bool>>>();
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would go with the temporary lambda when this statement ends and the coroutine is
    // still suspended.
    [](QWidget *at, RestoreQuestion q, std::shared_ptr<std::optional<std::optional<bool>>> into) -> QCoro::Task<void> {
        *into = co_await askRestoreConfirmation(at, std::move(q));
    }(context, std::move(question), answer);
    return answer;
}

PillButton *buttonNamed(DialogLayer *layer, const QString &text)
{
    for (PillButton *button : layer->dialog()->actions())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

TEST(RestoreConfirmation, AnswersWhetherTheSettingsComeToo)
{
    struct Case
    {
        const char *name;
        bool hasSettings;
        bool untick;
        const char *press;
        std::optional<bool> answer;
    };
    const std::vector<Case> cases = {
        {"settings kept ticked", true, false, "Replace", true},
        {"settings unticked", true, true, "Replace", false},
        {"a copy without settings", false, false, "Replace", false},
        {"cancelled", true, false, "Cancel", std::nullopt},
    };
    for (const Case &c : cases) {
        RowServicesFixture f;
        ASSERT_TRUE(f.window.show(QSize(1000, 800)));
        RestoreQuestion question{QStringLiteral("2 Jan 2027"), 5, 1, 8, 120, c.hasSettings};
        const auto answer = asked(f.window.widget(), question);
        DialogLayer *layer = f.openDialog();
        ASSERT_NE(layer, nullptr) << c.name;
        EXPECT_EQ(layer->dialog()->title(), "Restore from the copy?");
        EXPECT_EQ(layer->dialog()->panelWidth(), 460);
        EXPECT_EQ(layer->findChild<QLabel *>("restoreSummary")->text(),
                  "The copy of 2 Jan 2027: apps — 5, ideas — 1, keywords — 8, answers of the stores — 120. All the "
                  "data there is now will be replaced by it; first it is saved into the folder of copies.");
        auto *box = layer->findChild<QCheckBox *>("restoreSettings");
        ASSERT_EQ(box != nullptr, c.hasSettings) << c.name;
        if (box) {
            EXPECT_TRUE(box->isChecked());
            EXPECT_EQ(box->text(), "The settings too");
            // Clicks near the left edge, as the default middle of a wide widget may lie beyond the
            // box and its text.
            if (c.untick)
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        }
        PillButton *button = buttonNamed(layer, QString::fromUtf8(c.press));
        ASSERT_NE(button, nullptr) << c.name;
        f.click(button);
        ASSERT_TRUE(f.spinUntil([&] { return answer->has_value(); })) << c.name;
        EXPECT_EQ(**answer, c.answer) << c.name;
    }
}
