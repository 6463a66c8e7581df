/*
 * Places the view choice and the search field by hand, without a QLayout, and keeps the choice in
 * step with the workspace. A change of the open app may replace the choice; a change of the view
 * or the shown rows only updates its current tab and its dimming. Typed text goes to the callback
 * given at construction and a clicked view to the controller. place() runs on each resize and each
 * rebuild, as the choice's width decides what the search gets.
 */
#include "app/ui/workspace/keyword_view_bar.h"

#include "app/keywords/workspace/workspace_controller.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/store_widgets/market_search_field.h"
#include "app/ui/workspace/keyword_views.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// The choice's tabs reach this far past its drawn pills, for their focus halo.
constexpr int halo = PressableControl::haloMargin;

// The height a widget asks for, within the bounds it sets itself.
int preferredHeight(const QWidget *widget)
{
    // QWidget's own bounds are 0 and 16777215, so a hint of 36 stays 36, and the -1 of a plain
    // widget without a layout becomes 0.
    return std::clamp(widget->sizeHint().height(), widget->minimumHeight(), widget->maximumHeight());
}
} // namespace

KeywordViewBar::KeywordViewBar(WorkspaceController &controller, const QString &searchText,
                               std::function<void(const QString &)> searched, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("keywordViewBar"));
    auto *search = new MarketSearchField(texts::currentTranslations().keywords().search(), this);
    search->setObjectName(QStringLiteral("keywordSearch"));
    // Set before the connection below, so the starting text is not reported as a change.
    search->setText(searchText);
    connect(search, &QLineEdit::textChanged, this, [searched = std::move(searched)](const QString &text) {
        if (searched)
            searched(text);
    });
    m_search = search;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(&controller.openApp, &SharedValueBase::changed, this, &KeywordViewBar::rebuildChoice);
    connect(&controller.keywordView, &SharedValueBase::changed, this, &KeywordViewBar::updateChoice);
    // The hidden view is one of the filters; a change of them shows in the shown rows.
    connect(&controller.keywords(), &KeywordWorkspace::shownRowsChanged, this, &KeywordViewBar::updateChoice);
    // Comes after m_search is set, because it ends in place(), which reads the field.
    rebuildChoice();
}

void KeywordViewBar::rebuildChoice()
{
    const std::optional<TrackedApp> &app = m_controller.openApp.value();
    const QList<EKeywordView> views = app ? keywordViewsFor(*app) : QList<EKeywordView>{};
    if (m_choice && views == m_views)
        return;
    m_views = views;
    // The graphics effect belongs to the choice and goes with it, so m_dim must be replaced before
    // updateChoice() uses it.
    delete m_choice;
    QList<SegmentOption> options;
    // Views travel as ints inside the QVariants; the click handler, the tab names and
    // updateChoice() rely on that same form.
    for (EKeywordView view : views)
        options.append(SegmentOption{QVariant::fromValue(int(view)), keywordViewLabel(view), keywordViewIcon(view)});
    QPointer<KeywordViewBar> self(this);
    m_choice = new SegmentedChoice(
        options, std::nullopt,
        [self](const QVariant &value) {
            if (self)
                self->m_controller.selectKeywordView(EKeywordView(value.toInt()));
        },
        true, this);
    m_choice->setObjectName(QStringLiteral("keywordViews"));
    for (SegmentTab *tab : m_choice->tabs())
        tab->setObjectName(QStringLiteral("view/") + enumName(EKeywordView(tab->option().value.toInt())));
    m_dim = new QGraphicsOpacityEffect(m_choice);
    m_dim->setOpacity(dimmedOpacity);
    m_choice->setGraphicsEffect(m_dim);
    m_choice->show();
    updateChoice();
    updateGeometry();
    // updateGeometry() only tells the parent's layout; when the bar's size stays the same no
    // resize event follows, so the new choice is placed here.
    place();
}

void KeywordViewBar::updateChoice()
{
    if (!m_choice)
        return;
    m_choice->setCurrent(QVariant::fromValue(int(m_controller.keywordView.value())));
    m_dim->setEnabled(m_controller.keywords().filters().showHidden);
}

bool KeywordViewBar::isDimmed() const
{
    return m_dim && m_dim->isEnabled();
}

QSize KeywordViewBar::sizeHint() const
{
    const int bar = m_choice ? int(std::ceil(m_choice->widths().wide)) : 0;
    return QSize(bar + gap + searchMost, std::max(m_choice ? preferredHeight(m_choice) : 0, preferredHeight(m_search)));
}

QSize KeywordViewBar::minimumSizeHint() const
{
    const int bar = m_choice ? int(std::ceil(m_choice->widths().narrow)) : 0;
    return QSize(bar + gap + searchLeast, sizeHint().height());
}

void KeywordViewBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void KeywordViewBar::place()
{
    const int shared = width();
    int bar = 0;
    if (m_choice) {
        // The widest form that leaves the search its least width.
        const ChoiceStripWidths widths = m_choice->widths();
        const double room = shared - gap - searchLeast;
        // In a bar 500 wide the room is 500 - 10 - 160 = 330, so a wide form of 400 gives way to a
        // middle one of 300 and the search gets 500 - 10 - 300 = 190.
        const double chosen = widths.wide <= room ? widths.wide : widths.middle <= room ? widths.middle : widths.narrow;
        bar = int(std::ceil(chosen));
        const int barHeight = preferredHeight(m_choice);
        m_choice->setGeometry(-halo, (height() - barHeight) / 2, bar + 2 * halo, barHeight);
    }
    // When even the narrow form leaves less than 160 the search keeps 160 and reaches over the
    // choice; minimumSizeHint() asks for enough width to avoid that.
    const int searchWidth = std::clamp(shared - gap - bar, searchLeast, searchMost);
    const int searchHeight = preferredHeight(m_search);
    m_search->setGeometry(shared - searchWidth, (height() - searchHeight) / 2, searchWidth, searchHeight);
}

} // namespace quorvel
