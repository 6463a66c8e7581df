#pragma once
// The dialog in which the user picks a store's charts category: "No charts category yet"
// first, then the store's categories by name, the current one checked. A tap on a row
// closes it with that row's code; Cancel and Escape give nothing.
#include "app/keywords/ideas/store_categories.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

namespace texts {
class Translations;
}

inline constexpr int categoryPickerWidth = 420;
inline constexpr int categoryPickerMostHeight = 560;

// The picker's choices: the empty code with "No charts category yet", then the store's.
std::vector<CategoryChoice> categoryPickerChoices(EStore store, const texts::Translations &texts);

// The rows of the choices, the row of the current code checked.
class CategoryPickerBody : public QWidget
{
    Q_OBJECT
public:
    CategoryPickerBody(std::vector<CategoryChoice> choices, const QString &current,
                       std::function<void(const QString &code)> pick, QWidget *parent = nullptr);

    const std::vector<CategoryChoice> &choices() const { return m_choices; }
    // The row of a code; null when the picker has none.
    QWidget *rowOf(const QString &code) const;

private:
    std::vector<CategoryChoice> m_choices;
};

// Opens the picker over the context's window for the store; the chosen code (empty: no
// category), or nothing when it was closed without a choice.
QCoro::Task<std::optional<QString>> pickStoreCategory(QWidget *context, EStore store, QString current);

} // namespace quorvel
