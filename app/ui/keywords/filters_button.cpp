/*
 * Shows one pill whose click opens or closes the filters and whose label counts the active ones.
 * The click runs toggleFiltersOpen, which sets the shared value; the watch on that value then
 * rebuilds the pill, so the click itself never touches the pill's look. New shown rows lead to a
 * rebuild only when the filters differ from those the pill was last built with.
 */
#include "app/ui/keywords/filters_button.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/table/keyword_workspace.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/keywords/keyword_filter_actions.h"
#include "app/ui/keywords/page_pill.h"

#include <QHBoxLayout>

#include <exception>

namespace quorvel {

void toggleFiltersOpen(ReactiveValue<bool> &filtersOpen, const std::function<void(bool)> &saveFiltersOpen,
                       NoticeService *notices)
{
    const bool open = !filtersOpen.value();
    filtersOpen.set(open);
    // Calling an empty function would throw std::bad_function_call, which the catch below would
    // report as an error notice.
    if (!saveFiltersOpen)
        return;
    try {
        saveFiltersOpen(open);
    } catch (const std::exception &error) {
        if (notices)
            notices->showErrorNotice(QString::fromUtf8(error.what()));
    }
}

FiltersButton::FiltersButton(KeywordWorkspace &workspace, ReactiveValue<bool> &filtersOpen,
                             std::function<void(bool)> saveFiltersOpen, KeywordPageFacts facts, bool compact,
                             QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_filtersOpen(filtersOpen)
    , m_save(std::move(saveFiltersOpen))
    , m_facts(std::move(facts))
    , m_compact(compact)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&workspace, &KeywordWorkspace::shownRowsChanged, this, &FiltersButton::followShownRows);
    m_watch = watchSharedValue(filtersOpen, this, [this](bool) { rebuild(); });
    rebuild();
}

void FiltersButton::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    rebuild();
}

QString FiltersButton::text() const
{
    const int count = activeKeywordFilterCount(m_workspace.filters(), m_facts.isIdea);
    const QString label = texts::currentTranslations().keywords().toolbar().filters();
    return count == 0 ? label : label + QStringLiteral(" · ") + QString::number(count);
}

void FiltersButton::followShownRows()
{
    if (m_builtFilters != m_workspace.filters())
        rebuild();
}

void FiltersButton::rebuild()
{
    m_builtFilters = m_workspace.filters();
    if (m_pill) {
        layout()->removeWidget(m_pill);
        m_pill->hide();
        // The click that flips the value runs inside this pill's own callback, so the pill has to
        // outlive that call; deletion waits for the event loop.
        m_pill->deleteLater();
    }
    const bool open = m_filtersOpen.value();
    const int count = activeKeywordFilterCount(m_workspace.filters(), m_facts.isIdea);
    PagePillLook look;
    look.icon = AppIcon::filter;
    look.iconSide = 16;
    look.expandMark = false;
    look.filled = false;
    // The compact pill has no label to carry the count, so its selected look stands in: closed
    // with 2 filters on, it is selected when compact and plain when wide.
    look.selected = open || (m_compact && (count > 0 || m_workspace.filters().showHidden));
    if (m_compact)
        look.hint = text();
    // m_filtersOpen is a reference, so this points at the shared value itself, and the callback
    // needs nothing from the button.
    ReactiveValue<bool> *value = &m_filtersOpen;
    const std::function<void(bool)> save = m_save;
    NoticeService *notices = m_facts.notices;
    m_pill = new PagePill(
        m_compact ? QString() : text(), look, [value, save, notices] { toggleFiltersOpen(*value, save, notices); },
        this);
    m_pill->setObjectName(QStringLiteral("filtersButton"));
    layout()->addWidget(m_pill);
    updateGeometry();
}

} // namespace quorvel
