#pragma once
// The small copy button of a phrase (22 px). While not shown it keeps its place but draws
// nothing and lets clicks through to the line under it.
#include "app/ui/keywords/tap_target.h"

namespace quorvel {

class PhraseCopyButton : public TapTarget
{
    Q_OBJECT
public:
    static constexpr int side = 22;
    static constexpr double iconSide = 14;

    PhraseCopyButton(bool shown, std::function<void()> onCopy, QWidget *parent = nullptr);

    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    QRectF iconRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_shown;
};

} // namespace quorvel
