#pragma once
// A shown window with the language provider, the market picker opened over it, and the
// clicks a user makes in it.
#include "app/core/util/enums.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel {
class DialogLayer;
class PillButton;
class StoreMarketPicker;
} // namespace quorvel

namespace quorvel::test {

struct PickerHarness
{
    explicit PickerHarness(bool dark = false);

    // Opens the picker and waits for its layer; false when none opens.
    bool open(QStringList initialCodes, EStore store = EStore::appStore);
    // Waits until the picker closed; its answer then.
    std::optional<std::optional<QStringList>> waitForAnswer();

    void tapBox(const QString &code);
    void tapRowBelowBox(const QString &code);
    void pressMakeMain(const QString &code);
    void typeQuery(const QString &text);
    void press(PillButton *button);
    PillButton *confirm() const;
    PillButton *cancel() const;
    // "main", "Make main" or "" at the end of the code's row.
    QString endOf(const QString &code) const;

    ThemedWindow window;
    QWidget *host = nullptr;
    DialogLayer *layer = nullptr;
    StoreMarketPicker *picker = nullptr;
    std::shared_ptr<std::optional<std::optional<QStringList>>> answer;
};

} // namespace quorvel::test
