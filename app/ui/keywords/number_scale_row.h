#pragma once
// The row of the keyword import in which the user says what an imported column's bottom
// and top values are and whether the column grows by powers. A change reaches the
// handler only when both fields read as numbers and the scale is usable.
#include "app/core/settings/app_settings.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;

namespace quorvel {

class TextField;

// The number an imported cell holds: spaces dropped, "1k", "2.5m" and their Russian
// forms, thousand and million words, a percent sign, a range as its middle; none when
// the text holds no number.
std::optional<double> parseImportedNumber(const QString &text);
// A whole value without its decimal part, any other as the shortest text of the number.
QString scaleValueText(double value);

class NumberScaleRow : public QWidget
{
    Q_OBJECT
public:
    NumberScaleRow(NumberScale scale, std::function<void(const NumberScale &)> onChange, QWidget *parent = nullptr);

    TextField *fromField() const { return m_from; }
    TextField *toField() const { return m_to; }
    QCheckBox *logarithmicBox() const { return m_logarithmic; }
    // Reads the fields; calls the handler with the new scale when it is usable. Without a
    // flag the box's tick stands (a tick on an unusable scale is kept for the next edit).
    void applyScaleChange(std::optional<bool> logarithmic = std::nullopt);

private:
    NumberScale m_scale;
    std::function<void(const NumberScale &)> m_onChange;
    TextField *m_from;
    TextField *m_to;
    QCheckBox *m_logarithmic;
};

} // namespace quorvel
