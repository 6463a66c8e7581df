#pragma once
// A pill showing the current choice and an expand mark; a click opens the menu of the
// choices over it, at most 420 high, with the current one marked.
#include "app/ui/controls/menu_button.h"

namespace quorvel {

class DropdownPill : public MenuButton
{
    Q_OBJECT
public:
    static constexpr int menuMaximumHeight = 420;

    DropdownPill(QString label, QVariant current, QList<MenuEntry> entries, ChoiceHandler onPick,
                 const QString &hint = QString(), double greatestLabelWidth = 200, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    // The label as drawn: cut with an ellipsis at the greatest label width, or at the
    // width left to it when its row gives the pill less than it asks for.
    QString shownLabel() const;

    QSize sizeHint() const override;
    // Room for the ellipsis and the mark: a row that lets the pill shrink cuts its label.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString labelCutAt(double width) const;
    double chromeWidth() const;
    // A cut label shows whole in the hover hint, above the pill's own hint.
    void offerWholeLabel();

    QString m_label;
    QString m_hintText;
    HoverHint *m_wholeLabelHint = nullptr;
    double m_greatestLabelWidth;
};

} // namespace quorvel
