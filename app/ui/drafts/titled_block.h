#pragma once
// A one-line heading that folds its content: a chevron (right while closed, down while
// open) and the title, both in the block's colour (the secondary text colour unless
// given); a tap anywhere on the row flips it. The content follows indented, unfolding on
// the clock's frames. A block starts closed; the open state is the block's own.
#include "app/ui/controls/pressable_control.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quorvel {

class Animation;

class TitledBlockHeading : public PressableControl
{
    Q_OBJECT
public:
    static constexpr int height = 28;
    static constexpr int chevronSide = 16;

    TitledBlockHeading(QString title, std::function<void()> tap, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }
    // 0 points the chevron right, 1 down.
    void setTurn(double turn);
    double turn() const { return m_turn; }
    QSize sizeHint() const override;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(6); }
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QColor m_colour;
    double m_turn = 0;
};

class TitledBlock : public QWidget
{
    Q_OBJECT
public:
    static constexpr int contentIndent = 22;
    static constexpr int openMilliseconds = 180;

    TitledBlock(const QString &title, const QList<QWidget *> &content = {}, std::optional<QColor> colour = std::nullopt,
                QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // The colour of the chevron and the title; none for the secondary text colour.
    void setColour(std::optional<QColor> colour);
    QColor colour() const;
    // Puts the pieces under the heading in place of the ones before (a kept piece stays).
    void setContent(const QList<QWidget *> &content);
    QList<QWidget *> content() const;

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    void toggle() { setOpen(!m_open); }

    TitledBlockHeading *heading() const { return m_heading; }
    QWidget *contentArea() const { return m_contentArea; }

signals:
    void openChanged(bool open);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showReveal(double progress);

    TitledBlockHeading *m_heading;
    QWidget *m_contentArea;
    QVBoxLayout *m_contentLayout;
    Animation *m_reveal;
    std::optional<QColor> m_colour;
    bool m_open = false;
};

} // namespace quorvel
