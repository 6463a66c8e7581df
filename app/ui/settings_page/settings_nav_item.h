#pragma once

// One section of the settings side list: its icon and label, filled and in the text colour
// while it is the current section, in the secondary colour on no fill otherwise.

#include "app/ui/controls/pressable_control.h"
#include "app/ui/core/animation.h"
#include "app/ui/core/app_icons.h"

#include <QTextLayout>

#include <memory>

namespace quorvel {

// The icon of a section's icon name; the settings icon for a name the app has none of.
AppIcon settingsSectionIcon(const QString &name);

class SettingsNavItem : public PressableControl
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 36;
    static constexpr double iconSide = 17;

    SettingsNavItem(AppIcon icon, QString label, bool selected, std::function<void()> tapAction,
                    QWidget *parent = nullptr);

    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QRgb currentFill() const { return m_fill.current(); }
    QRectF iconRect() const;
    QColor foreground() const;

    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRgb targetFill() const;
    double labelAdvance() const;
    // The label's lines at the width, broken once for each width it is painted at.
    const QStringList &labelLines(double width);

    AppIcon m_icon;
    QString m_label;
    bool m_selected;
    AnimatedColour m_fill;
    mutable double m_labelAdvance = -1; // the label's width on one line, once measured
    // The label shaped on one line where it is measured: drawn from it while it fits.
    mutable std::unique_ptr<QTextLayout> m_labelLine;
    double m_linesWidth = -1;
    QStringList m_lines;
};

} // namespace quorvel
