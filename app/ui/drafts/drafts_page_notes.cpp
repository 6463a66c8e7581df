/*
 * Shows the page's notes as a column of lines, each with a mark and a wrapped text. Setting notes
 * rebuilds the column, while a change of theme only colours the existing lines again. For that,
 * each line carries its palette role as a property, and tintLines turns the role into a colour of
 * the palette in force.
 */
#include "app/ui/drafts/drafts_page_notes.h"

#include "app/ui/core/app_icons.h"
#include "app/ui/core/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int iconSide = 14;
const char *const roleProperty = "noteRole";

class NoteMark : public QWidget
{
public:
    explicit NoteMark(QWidget *parent) : QWidget(parent) { setFixedSize(iconSide, iconSide); }
    // Set by tintLines, which runs after the lines are built; until then it is an invalid colour.
    QColor colour;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintIcon(painter, AppIcon::info, QRectF(rect()), colour);
    }
};

} // namespace

DraftsPageNotes::DraftsPageNotes(QWidget *parent) : QWidget(parent), m_lines(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("draftsNotes"));
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(6);
}

void DraftsPageNotes::setNotes(const std::vector<DraftPageNote> &notes)
{
    // The first call always goes through, even with no notes, because an empty list equals the
    // initial m_notes and the widget still has to be hidden.
    if (m_built && notes == m_notes)
        return;
    m_built = true;
    m_notes = notes;
    // takeAt hands over the layout item but not its widget, so the two are freed separately. The
    // widget goes later, from the event loop, and remains a child until then. It has already left
    // the layout, so tintLines no longer reaches it.
    while (QLayoutItem *item = m_lines->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const DraftPageNote &note : notes) {
        auto *line = new QWidget(this);
        line->setObjectName(QStringLiteral("draftsNote:") + note.key);
        // The role is kept rather than a finished colour, so that the line can follow a later
        // change of palette.
        line->setProperty(roleProperty, int(note.colour));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new NoteMark(line), 0, Qt::AlignTop);
        auto *text = new QLabel(note.text, line);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        QFont font = text->font();
        font.setPixelSize(13); // 12.5 on the screens the notes were drawn for
        text->setFont(font);
        row->addWidget(text, 1);
        m_lines->addWidget(line);
    }
    m_lines->setContentsMargins(0, 0, 0, notes.empty() ? 0 : 4);
    setVisible(!notes.empty());
    tintLines();
}

void DraftsPageNotes::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new parent can bring another theme, so it counts like a palette change. The palettes set
    // in tintLines belong to the labels, not to this widget, so they do not lead back here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        tintLines();
}

void DraftsPageNotes::tintLines()
{
    const Palette &palette = paletteOf(this);
    for (int i = 0; i < m_lines->count(); ++i) {
        QWidget *line = m_lines->itemAt(i)->widget();
        if (!line)
            continue;
        const QColor colour = palette.colour(PaletteRole(line->property(roleProperty).toInt()));
        for (QObject *child : line->children()) {
            // NoteMark has no Q_OBJECT macro, so qobject_cast cannot be used to find it. The
            // line's layout is among the children too and matches neither branch.
            if (auto *mark = dynamic_cast<NoteMark *>(child)) {
                mark->colour = colour;
                mark->update();
            } else if (auto *label = qobject_cast<QLabel *>(child)) {
                QPalette colours = label->palette();
                colours.setColor(QPalette::WindowText, colour);
                label->setPalette(colours);
            }
        }
    }
}

} // namespace quorvel
