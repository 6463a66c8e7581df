#pragma once

// A tile of one figure on a panel: the title and an icon on top, the subtitle below it, and
// the value large at the bottom right in tabular figures.

#include "app/ui/core/app_icons.h"

#include <QWidget>

#include <optional>

namespace quorvel {

class SurfacePanel;

class MetricTile : public QWidget
{
    Q_OBJECT

public:
    MetricTile(QString title, QString subtitle, QString value, std::optional<QRgb> valueColour, AppIcon icon,
               QWidget *parent = nullptr);

    void setValue(const QString &value, std::optional<QRgb> valueColour = std::nullopt);
    QString value() const { return m_value; }
    QColor valueColour() const;
    SurfacePanel *panel() const { return m_panel; }

    // Where each part is drawn, in the tile's coordinates.
    QRectF titleRect() const;
    QRectF iconRect() const;
    QRectF subtitleRect() const;
    QRectF valueRect() const;

    static constexpr int horizontalInset = 16;
    static constexpr int verticalInset = 14;

private:
    friend class MetricTileBody;

    QString m_title;
    QString m_subtitle;
    QString m_value;
    std::optional<QRgb> m_valueColour;
    AppIcon m_icon;
    QWidget *m_body;
    SurfacePanel *m_panel;
};

} // namespace quorvel
