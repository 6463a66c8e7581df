#pragma once
// An idea's choice of the direction a draft is written for: "Direction" beside a drop-down
// of the report's directions, led by "None: from all the keywords"; without directions a
// muted line says the listing is written from all the keywords. It shows what it is
// given and changes nothing itself: a choice goes to the handler, none for "None".
#include "app/keywords/directions/directions_report.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

class MenuButton;

class DirectionPicker : public QWidget
{
    Q_OBJECT
public:
    using SelectHandler = std::function<void(std::optional<int> index)>;
    static constexpr int labelWidth = 320;
    static constexpr int labelLines = 2;

    DirectionPicker(const std::optional<DirectionsReport> &report, std::optional<int> selected, SelectHandler onSelect,
                    QWidget *parent = nullptr);

    void setDirections(const std::optional<DirectionsReport> &report, std::optional<int> selected);
    // The index shown as selected: none when the given one is out of the list.
    std::optional<int> shownIndex() const;
    // The drop-down's title as given (before it is cut to two lines); empty without directions.
    QString shownTitle() const;
    // The menu's entries as the drop-down offers them: the none entry (-1), then the indexes.
    QList<QPair<QString, int>> entries() const;
    // What picking a menu value does: a negative one passes none.
    void pick(int value);

    MenuButton *dropDown() const { return m_dropDown; }
    QLabel *noReportLine() const { return m_noReport; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    std::vector<IdeaDirection> m_directions;
    std::optional<int> m_selected;
    SelectHandler m_onSelect;
    QLabel *m_caption;
    QLabel *m_shown;
    MenuButton *m_dropDown;
    QLabel *m_noReport;
};

} // namespace quorvel
