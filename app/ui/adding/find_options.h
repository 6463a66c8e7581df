#pragma once
// The option pieces of the find-keywords dialog: the toggle that opens its details, the
// group that keeps brand phrases, and the group of store hints and the AI's steer text.
// Each piece shows what its owner hands it and tells changes through the owner's action;
// the owner keeps the values.
#include "app/keywords/finding/find_keywords_queue.h"
#include "app/ui/adding/text_button.h"
#include "app/ui/core/palette.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;

namespace quorvel {

class HoverHint;
class TextField;

// A plain-text label in a role's colour of the theme in force where it stands.
QLabel *toneLabel(const QString &text, const LogicalFont &font, PaletteRole role, QWidget *parent);
// Gives every tone label inside the widget its role's colour again (after a theme change).
void retintLabels(QWidget *root);

// "More settings" with an arrow that points up while open, down while shut.
class MoreSettingsToggle : public TextButton
{
    Q_OBJECT
public:
    MoreSettingsToggle(bool open, std::function<void()> onToggle, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);

private:
    bool m_open;
};

// A small information icon that explains on hover.
class InfoMark : public QWidget
{
    Q_OBJECT
public:
    InfoMark(const QString &text, QWidget *parent = nullptr);

    HoverHint *hint() const { return m_hint; }
    QString text() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HoverHint *m_hint;
};

// "Add to the keywords": the own brand (offered for a store app only) and competitor brands.
// Ticking one calls the action with the pair in which only that one changed.
class BrandOptions : public QWidget
{
    Q_OBJECT
public:
    using ChangeAction = std::function<void(BrandKeep)>;

    BrandOptions(BrandKeep choice, bool offerOwnBrand, ChangeAction onChange, QWidget *parent = nullptr);

    BrandKeep choice() const { return m_choice; }
    // What the boxes show; the action is not called.
    void setChoice(BrandKeep choice);
    // Null when the own brand is not offered.
    QCheckBox *ownBrandBox() const { return m_own; }
    QCheckBox *otherBrandsBox() const { return m_others; }
    InfoMark *info() const { return m_info; }

private:
    BrandKeep m_choice;
    ChangeAction m_onChange;
    QCheckBox *m_own = nullptr;
    QCheckBox *m_others;
    InfoMark *m_info;
};

// "Only confirmed phrases" (only while offered) and the one-line steer field under its label.
class FindOptions : public QWidget
{
    Q_OBJECT
public:
    using ConfirmedOnlyAction = std::function<void(bool)>;

    FindOptions(bool confirmedOnly, bool offerConfirmedOnly, const QString &steerText,
                ConfirmedOnlyAction onConfirmedOnly, QWidget *parent = nullptr);

    bool confirmedOnly() const { return m_confirmedOnly; }
    void setConfirmedOnly(bool confirmedOnly);
    // Null when confirmed-only is not offered.
    QCheckBox *confirmedOnlyBox() const { return m_confirmed; }
    InfoMark *confirmedOnlyInfo() const { return m_info; }
    TextField *steerField() const { return m_steer; }
    QLabel *steerLabel() const { return m_steerLabel; }

private:
    bool m_confirmedOnly;
    ConfirmedOnlyAction m_onConfirmedOnly;
    QCheckBox *m_confirmed = nullptr;
    InfoMark *m_info = nullptr;
    QLabel *m_steerLabel;
    TextField *m_steer;
};

} // namespace quorvel
