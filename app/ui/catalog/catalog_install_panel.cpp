/*
 * Shows how an install is going: a status line with a spinner, a box of findings, notes and a row
 * of buttons. The fixed widgets are made once, and setShown brings them all in line with one
 * CatalogInstallShown, rebuilding the findings and notes from nothing each time. The panel takes
 * no step of the install itself: its buttons emit signals, and the owner answers with the next
 * state through setShown. shownChanged then tells listeners that the new content is in place.
 */
#include "app/ui/catalog/catalog_install_panel.h"

#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/core/wrapped_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The box the findings sit in: corner radius 12 on the plain fill.
class FindingsBox : public QWidget
{
public:
    explicit FindingsBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, paletteFill(this));
    }
};

// Makes a label whose text is shown literally, by escaping it before it goes in as rich text. The
// parent owns the label, but the caller still has to add it to a layout.
WrappedLabel *plainLine(const QString &text, double pixels, int weight, PaletteRole role, QWidget *parent)
{
    auto *label = new WrappedLabel(pixels, weight, role, 1.35, parent);
    label->setRichText(text.toHtmlEscaped());
    return label;
}

} // namespace

CatalogInstallPanel::CatalogInstallPanel(Labels labels, QWidget *parent) : QWidget(parent), m_labels(std::move(labels))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *lineRow = new QHBoxLayout;
    lineRow->setSpacing(8);
    m_spinner = new BusySpinner(14, this);
    m_line = new WrappedLabel(12, 500, PaletteRole::text, 1.35, this);
    m_line->setObjectName(QStringLiteral("installLine"));
    lineRow->addWidget(m_spinner, 0, Qt::AlignTop);
    lineRow->addWidget(m_line, 1);
    layout->addLayout(lineRow);
    m_box = new FindingsBox(this);
    m_box->setObjectName(QStringLiteral("findingsBox"));
    // The layout belongs to the box, and setShown and clearLines reach it through layout(), so the
    // box must keep one for as long as the panel lives.
    auto *boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(12, 10, 12, 10);
    boxLayout->setSpacing(4);
    layout->addWidget(m_box);
    m_notes = new QWidget(this);
    auto *notesLayout = new QVBoxLayout(m_notes);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->setSpacing(4);
    layout->addWidget(m_notes);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_trust = new PillButton(m_labels.trust, [this] { emit trustAsked(); });
    m_trust->setObjectName(QStringLiteral("installTrust"));
    m_aiSettings = new PillButton(m_labels.aiSettings, [this] { emit aiSettingsAsked(); });
    m_aiSettings->setObjectName(QStringLiteral("installAiSettings"));
    m_retry = new PillButton(m_labels.retry, [this] { emit retryAsked(); });
    m_retry->setObjectName(QStringLiteral("installRetry"));
    m_settings = new PillButton(
        m_labels.settings, [this] { emit settingsAsked(); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    m_settings->setObjectName(QStringLiteral("installSettings"));
    m_decline = new PillButton(m_labels.decline, [this] { emit declineAsked(); });
    m_decline->setObjectName(QStringLiteral("installDecline"));
    // Made without a caption: setShown gives it the words of the current step and hides it when
    // there are none.
    m_confirm = new PillButton(
        QString(), [this] { emit confirmAsked(); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    m_confirm->setObjectName(QStringLiteral("installConfirm"));
    buttons->addWidget(m_trust);
    buttons->addWidget(m_aiSettings);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_settings);
    // The stretch keeps the side actions at the left and moves decline and confirm to the right
    // edge.
    buttons->addStretch(1);
    buttons->addWidget(m_decline);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);
    // Runs the empty state through the same code as any later one, so the visibility of each part
    // is settled before the panel is first shown.
    setShown({});
}

// Empties a holder but keeps its layout for the next lines. The holder must have a layout, as it
// is used without a check.
void CatalogInstallPanel::clearLines(QWidget *holder)
{
    QLayout *layout = holder->layout();
    // takeAt hands over the item, and deleting an item does not delete its widget, so both are
    // deleted here. It always takes index 0 because the rest move up, and ends when the layout
    // gives null.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deleted at once rather than later, so that boxLines and noteLines, which search the
        // children, do not find lines of the previous state.
        delete item->widget();
        delete item;
    }
}

void CatalogInstallPanel::setShown(const CatalogInstallShown &shown)
{
    m_shown = shown;
    setVisible(shown.step != CatalogInstallStep::idle);
    m_spinner->setVisible(shown.step == CatalogInstallStep::working);
    // Only the two end states change the colour: failed takes the low score colour and done the
    // high one, while any other step keeps the text colour.
    PaletteRole lineRole = PaletteRole::text;
    if (shown.step == CatalogInstallStep::failed)
        lineRole = PaletteRole::scoreLow;
    else if (shown.step == CatalogInstallStep::done)
        lineRole = PaletteRole::scoreHigh;
    m_line->setFixedColour(paletteOf(this).colour(lineRole));
    m_line->setRichText(shown.line.toHtmlEscaped());
    m_line->setVisible(!shown.line.isEmpty());

    clearLines(m_box);
    // The headline decides for the whole box: without one the box is hidden, and findings or a
    // foot that came along are not built.
    m_box->setVisible(!shown.headline.isEmpty());
    if (!shown.headline.isEmpty()) {
        auto *headline =
            plainLine(shown.headline, 13, 600, shown.highRisk ? PaletteRole::scoreLow : PaletteRole::scoreHigh, m_box);
        headline->setObjectName(QStringLiteral("findingsHeadline"));
        m_box->layout()->addWidget(headline);
        for (const CatalogFindingShown &finding : shown.findings) {
            // With kind "network", text "opens a connection" and file "main.py" the line reads
            // "network: opens a connection (main.py)"; without a file the brackets are left out.
            QString text = finding.kind + QStringLiteral(": ") + finding.text;
            if (!finding.file.isEmpty())
                text += QStringLiteral(" (") + finding.file + QStringLiteral(")");
            auto *line = plainLine(text, 12, 400, PaletteRole::text, m_box);
            line->setObjectName(QStringLiteral("finding"));
            m_box->layout()->addWidget(line);
        }
        if (!shown.findingsFoot.isEmpty()) {
            auto *foot = plainLine(shown.findingsFoot, 11, 400, PaletteRole::textSecondary, m_box);
            foot->setObjectName(QStringLiteral("findingsFoot"));
            m_box->layout()->addWidget(foot);
        }
    }
    clearLines(m_notes);
    // Problems are added before the ordinary notes, so they stand on top whatever order the caller
    // filled the two lists in.
    for (const QString &note : shown.problemNotes) {
        auto *line = plainLine(note, 12, 500, PaletteRole::scoreLow, m_notes);
        line->setObjectName(QStringLiteral("installProblem"));
        m_notes->layout()->addWidget(line);
    }
    for (const QString &note : shown.notes) {
        auto *line = plainLine(note, 12, 400, PaletteRole::textSecondary, m_notes);
        line->setObjectName(QStringLiteral("installNote"));
        m_notes->layout()->addWidget(line);
    }
    m_notes->setVisible(!shown.notes.isEmpty() || !shown.problemNotes.isEmpty());
    m_confirm->setText(shown.confirm);
    // Confirm is shown when it has a caption, whereas the other buttons have fixed captions and
    // follow the offer flags.
    m_confirm->setVisible(!shown.confirm.isEmpty());
    m_trust->setVisible(shown.offerTrust);
    m_aiSettings->setVisible(shown.offerAiSettings);
    m_retry->setVisible(shown.offerRetry);
    m_settings->setVisible(shown.offerSettings);
    m_decline->setVisible(shown.offerDecline);
    // Emitted last, when texts and visibility already match the new state, and on every call, even
    // when nothing differs.
    emit shownChanged();
}

// Reads the lines back from the labels themselves. Children are found in the order they were made,
// so the headline comes first, then the findings, then the foot; without a headline the list is
// empty.
QStringList CatalogInstallPanel::boxLines() const
{
    QStringList lines;
    for (WrappedLabel *label : m_box->findChildren<WrappedLabel *>())
        lines.append(label->shownText());
    return lines;
}

// Works like boxLines on the notes: problems first, then ordinary notes.
QStringList CatalogInstallPanel::noteLines() const
{
    QStringList lines;
    for (WrappedLabel *label : m_notes->findChildren<WrappedLabel *>())
        lines.append(label->shownText());
    return lines;
}

} // namespace quorvel
