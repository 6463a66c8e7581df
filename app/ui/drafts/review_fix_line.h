#pragma once
// One change the AI review proposed for a variant: the field's old and new text, why,
// and by its state an Apply or Undo button, why it was refused or that the field changed
// since; an open change also tells what it would cost. The line checks nothing: its
// owner applies or undoes only what the state allows.
// The whole line is one painted widget (a card holds many of them): the texts wrap as
// labels do, the button is drawn as a small pill and answers a click at its place, and,
// while the line has the focus, Space or Enter.
#include "app/core/util/enums.h"
#include "app/keywords/drafts/draft_evaluation.h"
#include "app/keywords/drafts/draft_records.h"
#include "app/ui/controls/drawn_button.h"
#include "app/ui/drafts/card_line_list.h"

#include <QList>
#include <QVarLengthArray>
#include <QWidget>

#include <optional>

namespace quorvel {

class ReviewFixLine : public QWidget
{
    Q_OBJECT
public:
    ReviewFixLine(const DraftChange &change, const std::optional<FixAssessment> &state, EStore store,
                  QWidget *parent = nullptr);

    const CardLine &changeText() const { return m_change; }
    const std::optional<CardLine> &reason() const { return m_reason; } // none without an explanation
    // Apply for open, Undo for applied; none otherwise.
    const std::optional<QString> &actionText() const { return m_action; }
    // Where the button is drawn, its focus halo's margin included; empty without one.
    QRect actionRect() const;
    // Presses the button as a click would; nothing without one.
    void click();
    const std::optional<CardLine> &status() const { return m_status; } // refused or stale
    const QList<CardLine> &costs() const { return m_costs; }
    // The status or cost line at the point, as it shows there (elided to the width).
    QString shownTextAt(QPoint point) const;
    bool showsFocusHalo() const { return m_button.showsHalo(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // True applies the change, false undoes it.
    void applyRequested(bool apply);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // One drawn text or the button, where it stands at a width.
    struct Piece
    {
        enum Kind { change, reason, button, status, cost } kind;
        int index = 0; // of the cost
        QRect rect = {};
        bool wraps = false;
    };
    struct Arrangement
    {
        int width = -1;
        QVarLengthArray<Piece, 8> pieces;
        int height = 0;
    };
    Arrangement arranged(int width) const;
    // The change's (index 0), reason's (1) or wrapping status's (2) height wrapped at the width.
    int wrappedHeight(int index, int width) const;
    // The sizes no width changes, measured once.
    void measure() const;
    const CardLine &lineOf(const Piece &piece) const;
    QString shownText(const Piece &piece) const;
    void activate();
    void describe();

    CardLine m_change;
    std::optional<CardLine> m_reason;
    std::optional<QString> m_action;
    bool m_applies = false;
    std::optional<CardLine> m_status;
    bool m_statusWraps = false;
    QList<CardLine> m_costs;
    QColor m_buttonText;
    QColor m_buttonBorder;
    QColor m_hover;
    QColor m_halo;
    DrawnButton m_button{this, [this] { return actionRect(); }, [this] { activate(); }};
    // The wrapped texts' heights at the last few widths asked: layouts ask the same few
    // widths many times, and wrapping text is dear.
    struct WrappedHeights
    {
        int width;
        int heights[3];
    };
    mutable QList<WrappedHeights> m_wrapped;
    // The button's, status's and costs' sizes, which no width changes.
    mutable QList<QSize> m_rowSizes;
    // The change's and reason's sizes on unwrapped lines: any width they fit in is known.
    mutable QList<QSize> m_unwrapped;
    mutable std::optional<QSize> m_hint;
    mutable std::optional<QSize> m_minimum;
};

} // namespace quorvel
