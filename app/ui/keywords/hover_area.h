#pragma once
// A wrapper whose content is built again, with a flag, whenever the pointer comes over it
// or leaves it. It takes the pointer's events itself and leaves the cursor to the content.
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quorvel {

class HoverArea : public QWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(QWidget *context, bool hovered)>;

    explicit HoverArea(Builder builder, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    QWidget *content() const { return m_content; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void rebuild();

    Builder m_builder;
    bool m_hovered = false;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};

} // namespace quorvel
