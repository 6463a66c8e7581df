#pragma once

// One popup-menu entry clipped to a 6 corner radius with smooth edges, so the entry's hover
// fill has the menu's rounded look. The clip itself draws nothing. The entry paints its
// own fill: Qt takes a child with an automatic background as opaque and would leave the
// cut corners unpainted.

#include <QWidget>

namespace quorvel {

class MenuEntryClip : public QWidget
{
    Q_OBJECT

public:
    static constexpr double radius = 6;

    explicit MenuEntryClip(QWidget *entry, QWidget *parent = nullptr);
    QWidget *entry() const { return m_entry; }

private:
    QWidget *m_entry;
};

} // namespace quorvel
