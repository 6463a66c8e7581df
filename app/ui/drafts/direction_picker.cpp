/*
 * Shows one of a report's directions on a drop-down, or a single line of text when there are none.
 * setDirections() stores the list and the selection, and refresh() turns them into what is
 * visible. A choice travels from the menu through pick() to the handler and leaves m_selected
 * alone, so the owner has to call setDirections() again for the new choice to appear.
 */
#include "app/ui/drafts/direction_picker.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/menu_button.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/plain_text_label.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvel {

namespace {

// Marks the none entry in the menu; it is negative so that it cannot collide with a direction's
// index.
constexpr int noneValue = -1;
constexpr int markSide = 16;

// The drop-down's expand mark after the title.
class ExpandMark : public QWidget
{
public:
    explicit ExpandMark(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(markSide, markSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, AppIcon::dropDown, QRectF(rect()), paletteTextSecondary(this));
    }
};

// The text cut to the label's lines at its width, with an ellipsis.
QString fittedLines(const QLabel *label, const QString &text, int width, int lines)
{
    // The height is measured with word wrap in a rectangle tall enough for any number of lines,
    // then compared with the lines allowed: at a line spacing of 17 and two lines, up to 34 fits.
    const QFontMetrics metrics = label->fontMetrics();
    const auto fits = [&](const QString &candidate) {
        return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, candidate).height() <=
            metrics.lineSpacing() * lines;
    };
    if (fits(text))
        return text;
    QString shown = text;
    // Each round drops a tenth of what is left, at least one character: 45 characters become 41,
    // then 37. Long texts shrink in few measurements, and the minimum of one keeps the loop moving
    // below ten characters. The ellipsis is measured too, so adding it cannot cause another line.
    while (!shown.isEmpty() && !fits(shown + QStringLiteral("\u2026")))
        shown.chop(std::max<qsizetype>(1, shown.size() / 10));
    return shown + QStringLiteral("\u2026");
}

} // namespace

DirectionPicker::DirectionPicker(const std::optional<DirectionsReport> &report, std::optional<int> selected,
                                 SelectHandler onSelect, QWidget *parent)
    : QWidget(parent)
    , m_onSelect(std::move(onSelect))
{
    const auto &direction = texts::currentTranslations().drafts().direction();
    m_caption = plainTextLabel(this, direction.label(), 13, 700, paletteTextSecondary);
    auto *face = new QWidget(this);
    // The face and its children take no mouse events, so a click on the title reaches the widget
    // beneath.
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shown = plainTextLabel(face, QString(), 13, 500, paletteText, true);
    m_shown->setFixedWidth(labelWidth);
    auto *faceRow = new QHBoxLayout(face);
    faceRow->setContentsMargins(8, 4, 6, 4);
    faceRow->setSpacing(4);
    faceRow->addWidget(m_shown);
    faceRow->addWidget(new ExpandMark(face), 0, Qt::AlignVCenter);
    m_dropDown = new MenuButton(
        face,
        [this] {
            // The entries are read when the menu is asked for, so they follow the latest
            // setDirections().
            QList<MenuEntry> menu;
            for (const auto &[title, value] : entries())
                menu.append(MenuEntry{.text = title, .value = value});
            return menu;
        },
        [this](const QVariant &value) { pick(value.toInt()); }, {}, QString(), this);
    m_dropDown->setObjectName(QStringLiteral("draftDirectionPicker"));
    m_noReport = plainTextLabel(this, direction.noReport(), 13, 400, paletteMuted, true);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_caption, 0, Qt::AlignVCenter);
    row->addWidget(m_dropDown, 0, Qt::AlignVCenter);
    row->addWidget(m_noReport, 1);
    row->addStretch(1);
    // Comes last because refresh() uses the labels and the drop-down made above.
    setDirections(report, selected);
}

void DirectionPicker::setDirections(const std::optional<DirectionsReport> &report, std::optional<int> selected)
{
    m_directions = report ? report->directions : std::vector<IdeaDirection>();
    m_selected = selected;
    refresh();
}

std::optional<int> DirectionPicker::shownIndex() const
{
    // With three directions the indexes 0 to 2 pass, while 3 or -1 gives none. m_selected itself
    // stays as given, so a selection left from a longer list is harmless here.
    if (m_selected && *m_selected >= 0 && *m_selected < int(m_directions.size()))
        return m_selected;
    return std::nullopt;
}

QString DirectionPicker::shownTitle() const
{
    if (m_directions.empty())
        return QString();
    const std::optional<int> index = shownIndex();
    return index ? m_directions[size_t(*index)].title : texts::currentTranslations().drafts().direction().none();
}

QList<QPair<QString, int>> DirectionPicker::entries() const
{
    QList<QPair<QString, int>> list{{texts::currentTranslations().drafts().direction().none(), noneValue}};
    // Directions A and B give none with -1, A with 0 and B with 1; the value, not the place in the
    // menu, identifies the direction.
    for (size_t i = 0; i < m_directions.size(); ++i)
        list.append({m_directions[i].title, int(i)});
    return list;
}

void DirectionPicker::pick(int value)
{
    if (!m_onSelect)
        return;
    // Zero is the first direction, so only negative values turn into none.
    m_onSelect(value < 0 ? std::nullopt : std::optional<int>(value));
}

void DirectionPicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!takesNewColours(event))
        return;
    // The labels were given their colours when made and need them set again; ExpandMark looks its
    // colour up at each paint.
    setTextColour(m_caption, paletteTextSecondary(this));
    setTextColour(m_shown, paletteText(this));
    setTextColour(m_noReport, paletteMuted(this));
}

void DirectionPicker::refresh()
{
    const bool any = !m_directions.empty();
    m_caption->setVisible(any);
    m_dropDown->setVisible(any);
    m_noReport->setVisible(!any);
    if (any) {
        // The label holds the cut text, so the tooltip carries the whole title.
        m_shown->setText(fittedLines(m_shown, shownTitle(), labelWidth, labelLines));
        m_shown->setToolTip(shownTitle());
    }
}

} // namespace quorvel
