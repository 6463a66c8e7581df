#pragma once

// Icon tiles and the empty states of pages and charts.

#include "app/ui/core/app_icons.h"
#include "app/ui/core/wrapped_label.h"

#include <QRgb>
#include <QWidget>

#include <optional>

namespace quorvel {

// A square of side a, corner radius 0.3a, filled with the colour at 14 %; the icon in
// the colour at half the side in the middle. The colour defaults to the secondary text.
class IconTile : public QWidget
{
    Q_OBJECT

public:
    IconTile(AppIcon icon, int side, std::optional<QRgb> colour = std::nullopt, QWidget *parent = nullptr);
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    std::optional<QRgb> m_colour;
};

// A page with nothing to show: an icon tile of 48, the title and the message, centred in a
// column at most 380 wide, and an action below when there is one.
class EmptyState : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 380;

    EmptyState(AppIcon icon, const QString &title, const QString &message, QWidget *action = nullptr,
               QWidget *parent = nullptr);

    WrappedLabel *titleLabel() const { return m_title; }
    WrappedLabel *messageLabel() const { return m_message; }
    IconTile *tile() const { return m_tile; }
    QWidget *column() const { return m_column; }

private:
    IconTile *m_tile;
    WrappedLabel *m_title;
    WrappedLabel *m_message;
    QWidget *m_column;
};

// A chart with nothing to draw: a chart icon tile of 36, the title and an optional detail.
class EmptyChartNotice : public QWidget
{
    Q_OBJECT

public:
    EmptyChartNotice(const QString &title, const QString &detail = QString(), QWidget *parent = nullptr);

    WrappedLabel *titleLabel() const { return m_title; }
    WrappedLabel *detailLabel() const { return m_detail; }
    IconTile *tile() const { return m_tile; }

private:
    IconTile *m_tile;
    WrappedLabel *m_title;
    WrappedLabel *m_detail = nullptr;
};

} // namespace quorvel
