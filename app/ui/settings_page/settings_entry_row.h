#pragma once

// A settings row: its title and, 3 under it, its description filling the row, then its
// control 14 apart; padded 18 at the sides, 44 at the left for a sub-option. The row draws
// its two texts itself (the control stays a widget of its own) and gives them to
// accessibility as its name and description.

#include "app/ai/settings/settings_records.h"
#include "app/ui/core/wrapped_text.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class SettingsEntryRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int sidePadding = 18;
    static constexpr int indentedPadding = 44;
    static constexpr int verticalPadding = 12;
    static constexpr int controlGap = 14;
    static constexpr int descriptionGap = 3;

    SettingsEntryRow(const QString &title, const QString &description, QWidget *control, bool indented = false,
                     QWidget *parent = nullptr);

    QWidget *control() const { return m_control; }
    QString title() const { return m_title.text(); }
    QString description() const { return m_description.text(); }
    // Where the texts lie in the row: both together, the title's and the description's
    // (empty without one).
    QRect textsRect() const { return m_textsRect; }
    QRect titleRect() const;
    QRect descriptionRect() const;
    QColor titleColour() const;
    QColor descriptionColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class TextsItem;
    friend class TextsItem;

    int titleHeight(int width) const;
    int descriptionHeight(int width) const;
    bool hasDescription() const { return !m_description.text().isEmpty(); }

    WrappedText m_title;
    WrappedText m_description;
    QWidget *m_control;
    QRect m_textsRect;
};

// One entry whose row is a SettingsEntryRow over a control made at each build.
SettingsEntry settingsEntryOf(QString id, QString title, QString description, std::function<QWidget *()> control,
                              bool indented = false);

} // namespace quorvel
