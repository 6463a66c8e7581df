#pragma once
// A goal's card before any draft: a bordered rounded box with the goal's label in bold,
// its note in the secondary colour and two grey bars that stand for the text to come.
#include <QWidget>

class QLabel;

namespace quorvel {

class GoalPreviewCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int radius = 10;

    GoalPreviewCard(const QString &title, const QString &note, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *noteLabel() const { return m_note; }
    // The two placeholder bars, the longer first.
    QList<QWidget *> bars() const { return m_bars; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_note;
    QList<QWidget *> m_bars;
};

} // namespace quorvel
