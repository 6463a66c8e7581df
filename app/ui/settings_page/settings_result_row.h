#pragma once

// A row a settings search found: its label and description with the matches marked, an
// arrow at the end; a tap opens it.

#include "app/ai/settings/settings_records.h"
#include "app/ui/controls/pressable_control.h"

namespace quorvel {

class WrappedLabel;

class SettingsResultRow : public PressableControl
{
    Q_OBJECT

public:
    static constexpr double arrowSide = 16;

    SettingsResultRow(const SettingsEntry &row, const QString &searchText, std::function<void()> tapAction,
                      QWidget *parent = nullptr);

    // Marks the matches of another search text.
    void setSearchText(const QString &searchText);
    WrappedLabel *labelText() const { return m_label; }
    // Null when the row has no description.
    WrappedLabel *descriptionText() const { return m_description; }
    QRectF arrowRect() const;
    // The colour behind a marked match.
    QColor markColour() const;

protected:
    SurfaceShape boxShape() const override { return SurfaceShape::rounded(0); }
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fillTexts();

    QString m_labelSource;
    QString m_descriptionSource;
    QString m_search;
    QColor m_markedWith; // the mark colour of the texts' marks
    WrappedLabel *m_label;
    WrappedLabel *m_description = nullptr;
};

} // namespace quorvel
