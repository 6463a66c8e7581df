#pragma once
// A column of a card's wrapped texts (what the evaluation found, the rationale) drawn by
// one widget: each text in its colour and weight, plain text, wrapped to the width as a
// label wraps it, optionally after a sign (a finding's warning sign). New texts of the
// same entries change in place; a card of many such texts stays a handful of widgets.
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

struct CardTextEntry
{
    QString name; // what the entry is (versusLine, rationale, ...), for finding it again
    QString text;
    QColor colour;
    QFont::Weight weight = QFont::Normal;
    QString sign; // drawn before the text, at its top, in its colour; empty for none
    bool operator==(const CardTextEntry &) const = default;
};

class CardTextColumn : public QWidget
{
    Q_OBJECT
public:
    // Between two entries, as between the card's rows.
    static constexpr int entryGap = 8;
    // Between a sign and its text.
    static constexpr int signGap = 6;

    explicit CardTextColumn(QWidget *parent = nullptr);

    void setEntries(const QList<CardTextEntry> &entries);
    const QList<CardTextEntry> &entries() const { return m_entries; }
    // The entry of that name, or null.
    const CardTextEntry *entry(const QString &name) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont fontOf(const CardTextEntry &entry) const;
    QSize signSize(const CardTextEntry &entry) const;
    int entryHeight(int index, int width) const;
    // Each entry's height at the width, measured once.
    const QList<int> &entryHeights(int width) const;
    void forget();

    QList<CardTextEntry> m_entries;
    // Layouts ask the same few widths many times over; wrapping text is dear. A short
    // list: a page holds many columns, and a hash for each would weigh more than they.
    struct MeasuredWidth
    {
        int width;
        QList<int> heights;
    };
    mutable QList<MeasuredWidth> m_heights;
    mutable std::optional<QSize> m_hint;
    mutable std::optional<QSize> m_minimum;
    // Each entry's text on unwrapped lines: any width it fits in is known at once.
    mutable QList<QSize> m_unwrapped;
};

} // namespace quorvel
