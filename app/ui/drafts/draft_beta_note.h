#pragma once
// The launch dialogs' warning that drafting is young: a box tinted with the middle-score
// colour, a mark, the title in bold and what the estimates are not.
#include <QWidget>

class QLabel;

namespace quorvel {

class DraftBetaNote : public QWidget
{
    Q_OBJECT
public:
    static constexpr double tintOpacity = 0.08;
    static constexpr int radius = 10;

    explicit DraftBetaNote(QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *noteLabel() const { return m_note; }
    // The box's fill: the middle-score colour at 8 %.
    QColor tint() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_note;
};

} // namespace quorvel
