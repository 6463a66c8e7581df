#pragma once
// A pill with an icon and a short label such as "12 keywords": filled when selected, the
// number at either end of the label drawn bolder in the main text colour.
#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_icons.h"

namespace quorvel {

class HoverHint;

// One stretch of a chip's label; `bold` for a run of digits at its start or end.
struct CountChipRun
{
    QString text;
    bool bold = false;
    bool operator==(const CountChipRun &other) const = default;
};

// The label cut into runs, in order; a label of digits only is one bold run.
QList<CountChipRun> countChipRuns(const QString &label);

class CountChip : public PressableControl
{
    Q_OBJECT
public:
    CountChip(AppIcon icon, QString label, QColor iconColour, bool selected, std::function<void()> tapAction,
              QString hint = QString(), QWidget *parent = nullptr);

    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    HoverHint *hint() const { return m_hint; }
    QRgb currentFill() const { return m_fill.current(); }
    // Where the icon and the label's runs are drawn, in widget coordinates.
    QRectF iconRect() const;
    QList<QRectF> runRects() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRgb targetFill() const;

    AppIcon m_icon;
    QString m_label;
    QColor m_iconColour;
    bool m_selected;
    AnimatedColour m_fill;
    HoverHint *m_hint = nullptr;
};

} // namespace quorvel
