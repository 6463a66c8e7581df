/*
 * Opens the store market picker over a window with a translation provider and drives it with real
 * clicks and keys. The constructor only prepares the window; open shows it, starts the picker and
 * finds its layer, which the tapping, typing and reading methods then rely on, so it must have
 * succeeded before they are called. The outcome arrives through a shared optional that
 * waitForAnswer watches.
 */
#include "tests/app/ui/store_widgets/picker_harness.h"

#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/store_widgets/market_row.h"
#include "app/ui/store_widgets/market_search_field.h"
#include "app/ui/store_widgets/store_market_picker.h"
#include "app/ui/shared/translation_provider.h"
#include "tests/support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvel::test {

namespace {

// Takes the codes by value because the coroutine outlives the call that starts it; references to
// the caller's list could dangle by the time it resumes.
QCoro::Task<void> pickInto(std::shared_ptr<std::optional<std::optional<QStringList>>> answer, QWidget *context,
                           QStringList codes, EStore store)
{
    QString title = QStringLiteral("Countries of Pocket Plan");
    *answer = co_await pickStoreMarkets(context, std::move(codes), std::move(title), store);
}

} // namespace

PickerHarness::PickerHarness(bool dark)
    : window(dark, false)
    , answer(std::make_shared<std::optional<std::optional<QStringList>>>())
{
    auto *provider = new texts::TranslationProvider(window.widget());
    // The built widget is kept as the context for open, which places the picker's caller inside
    // the provider.
    provider->setContentBuilder([this](const texts::Translations &) {
        host = new QWidget;
        return host;
    });
    auto *layout = new QVBoxLayout(window.widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(provider);
}

// False if the window, the dialog layer or the picker in it did not appear. On false the pointers
// may still be null.
bool PickerHarness::open(QStringList initialCodes, EStore store)
{
    if (!window.show(QSize(900, 700)))
        return false;
    pickInto(answer, host, std::move(initialCodes), store);
    spinUntil([&] { return (layer = DialogLayer::openIn(window.widget())) != nullptr; });
    if (!layer)
        return false;
    picker = layer->findChild<StoreMarketPicker *>();
    return picker != nullptr;
}

// The outer optional stays empty if the wait ran out; an inner empty one is an answer without a
// list.
std::optional<std::optional<QStringList>> PickerHarness::waitForAnswer()
{
    spinUntil([&] { return answer->has_value(); });
    return *answer;
}

// Scrolls first, since a row outside the visible part of the list could not be clicked by a user.
// The click lands near the left edge, on the check mark.
void PickerHarness::tapBox(const QString &code)
{
    MarketRow *row = picker->rowOf(code);
    picker->listScroll()->ensureWidgetVisible(row);
    QTest::mouseClick(row->box(), Qt::LeftButton, {}, QPoint(8, row->box()->height() / 2));
}

void PickerHarness::tapRowBelowBox(const QString &code)
{
    MarketRow *row = picker->rowOf(code);
    picker->listScroll()->ensureWidgetVisible(row);
    QTest::mouseClick(row->subtitle(), Qt::LeftButton, {}, row->subtitle()->rect().center());
}

// Only a row whose end widget is a button can be made main. The assertion leaves this method
// before the press, but the calling test goes on.
void PickerHarness::pressMakeMain(const QString &code)
{
    auto *button = qobject_cast<PillButton *>(picker->rowOf(code)->endWidget());
    ASSERT_NE(button, nullptr) << code.toStdString();
    press(button);
}

void PickerHarness::typeQuery(const QString &text)
{
    QTest::keyClicks(picker->searchField(), text);
}

void PickerHarness::press(PillButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

PillButton *PickerHarness::confirm() const
{
    return layer->findChild<PillButton *>(QStringLiteral("confirmButton"));
}

PillButton *PickerHarness::cancel() const
{
    return layer->findChild<PillButton *>(QStringLiteral("cancelButton"));
}

// The text at the row's end, whether a label or a button; empty for another widget or none, as
// qobject_cast gives null for both.
QString PickerHarness::endOf(const QString &code) const
{
    QWidget *end = picker->rowOf(code)->endWidget();
    if (auto *label = qobject_cast<QLabel *>(end))
        return label->text();
    if (auto *button = qobject_cast<PillButton *>(end))
        return button->text();
    return {};
}

} // namespace quorvel::test
