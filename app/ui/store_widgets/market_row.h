#pragma once
// One market in a list to choose from: a box at the start with the market's flag and
// country at 13 px, its language under it at 12 px in the secondary colour, and a place at
// the end for what the list shows there. A tap anywhere on the row flips the box, unless
// the market cannot be chosen: then the box stays as it is.
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLabel;

namespace quorvel {

class MarketRow : public QWidget
{
    Q_OBJECT
public:
    // The note goes after the language, as " · " and the note, and wraps when long.
    explicit MarketRow(const QString &code, const QString &note = QString(), QWidget *parent = nullptr);

    QString code() const { return m_code; }
    QCheckBox *box() const { return m_box; }
    QLabel *subtitle() const { return m_subtitle; }
    bool isTicked() const;
    // Sets the box without announcing it.
    void setTicked(bool ticked);
    // What stands at the end (the row takes it); null leaves the end empty.
    void setEndWidget(QWidget *widget);
    QWidget *endWidget() const { return m_end; }

signals:
    // The user flipped the box, on it or on the row.
    void flipped(bool ticked);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    // The colours come from the theme where the row is shown, not where it was made.
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void takeColours();

    QString m_code;
    QCheckBox *m_box;
    QLabel *m_subtitle;
    QHBoxLayout *m_line;
    QWidget *m_end = nullptr;
};

} // namespace quorvel
