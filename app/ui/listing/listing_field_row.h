#pragma once
// One field of a listing as the drafts tab shows it: the store's label in a fixed
// column, the value as selectable text in at most three lines (a longer one cut short,
// whole in its tooltip and in what the copy button copies), its count against the store's limit, a copy
// button, and under the value the check's findings about the field. And the line of one
// finding: a no-entry sign for a violation, a warning sign for a warning, its wording.
// A page holds dozens of rows, so a row is two widgets: it draws its label, counter,
// findings and copy button itself, where the labels and button of a grid would stand; the
// value stays a label one can select in (selectable once the pointer comes to it). The
// copy button answers a click at its place and, while the row has the focus (Tab reaches
// it), Space or Enter; a screen reader meets it as the row's button.
#include "app/core/util/enums.h"
#include "app/keywords/listings/listing_check.h"
#include "app/ui/controls/drawn_button.h"
#include "app/ui/core/label_metrics.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class QAccessibleInterface;
class QLabel;

namespace quorvel {

class NoticeService;

// A finding as a row shows it: the sign and the wording, both in the colour of its severity.
struct ListingFindingText
{
    QString sign;
    QString text;
    QColor colour;
    bool operator==(const ListingFindingText &) const = default;
};

ListingFindingText listingFindingText(const ListingFinding &issue, EStore store, const QWidget *colours);

class ListingFindingLine : public QWidget
{
    Q_OBJECT
public:
    ListingFindingLine(const ListingFinding &issue, EStore store, QWidget *parent = nullptr);

    QLabel *sign() const { return m_sign; }
    QLabel *text() const { return m_text; }

private:
    QLabel *m_sign;
    QLabel *m_text;
};

class ListingFieldRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int labelWidth = 124;
    // Between the columns, and between the value and the findings and between findings.
    static constexpr int columnGap = 10;
    static constexpr int lineGap = 4;
    // Between a finding's sign and its wording.
    static constexpr int signGap = 6;

    // notices: where the copy says "Copied" or that the clipboard refused; may be null.
    ListingFieldRow(const QString &label, const QString &value, std::optional<int> limit,
                    const QList<ListingFinding> &issues, EStore store, NoticeService *notices,
                    QWidget *parent = nullptr);
    ~ListingFieldRow() override;

    const QString &labelText() const { return m_label; }
    // Read from the theme in force, as the row paints them.
    QColor labelColour() const;
    QLabel *value() const { return m_value; }
    const std::optional<QString> &counterText() const { return m_counter; } // none without a limit
    QColor counterColour() const;
    bool hasCopyButton() const { return !m_copied.isEmpty(); } // none for an empty value
    // Where the copy button is drawn, its focus halo's margin included; empty without one.
    QRect copyRect() const;
    // Copies the value as a click on the button would; nothing without one.
    void copy();
    bool showsFocusHalo() const { return m_copyButton.showsHalo(); }
    // The copy button as a screen reader meets it, made when first asked; null without one.
    QAccessibleInterface *copyReader();
    const QList<ListingFindingText> &findings() const { return m_findings; }
    // Where the label, the counter and each finding's line are drawn at the row's width.
    QRect labelRect() const;
    QRect counterRect() const; // empty without a counter
    QRect findingRect(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Where everything stands at a width, as a grid of the label, value, counter and
    // button over a column of findings would put it.
    struct Arrangement
    {
        int width = -1;
        QRect label;
        QRect value;
        int valueHeight = 0; // as the value answered for its width
        QRect counter;
        QRect copy;
        QList<QRect> findings; // the whole line: sign and wording
        int height = 0;
    };
    const Arrangement &arranged(int width) const;
    // The sizes no width changes, measured once.
    void measure() const;
    // The width of the counter's and button's columns with their gaps.
    int besideValue() const;
    // The value's column: what the label, counter and button leave of the width.
    int valueWidth(int width) const;
    int findingHeight(int index, int width) const;
    void place();
    void forget();

    QString m_label;
    QLabel *m_value;
    std::optional<QString> m_counter;
    bool m_overLimit = false;
    QString m_copied; // the value the button copies; empty without a button
    NoticeService *m_notices;
    DrawnButton m_copyButton{this, [this] { return copyRect(); }, [this] { copy(); }};
    std::optional<unsigned> m_copyReader; // its id with Qt's accessibility
    QList<ListingFindingText> m_findings;

    struct Measures
    {
        QSize label;
        QSize counter{0, 0};
        QSize copy{0, 0};
        QList<QSize> signs;
        // Each wording as a wrapped label measures it; on unwrapped lines any width it
        // fits in is known at once.
        QList<PlainLabelSizes> wordings;
    };
    mutable std::optional<Measures> m_measures;
    // Layouts ask the same few widths many times over; wrapping text is dear. A short
    // list: a page holds many rows, and a hash for each would weigh more than the rows.
    mutable QList<Arrangement> m_arrangements;
    mutable std::optional<QSize> m_hint;
    mutable std::optional<QSize> m_minimum;
};

// Puts the text on the clipboard and says "Copied", or that the clipboard refused it.
void copyWithNotice(const QString &text, NoticeService *notices);

} // namespace quorvel
