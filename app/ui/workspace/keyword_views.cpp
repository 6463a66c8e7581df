/*
 * Gives each view its label, icon and note, and holds the bodies in a stack that shows one at a
 * time. A passing body is dropped when another takes its place, while a kept body is found again
 * by its view. Both kinds are pages of the same QStackedWidget, so leaving a passing body for a
 * kept one takes showKept() and then showPassing(nullptr).
 */
#include "app/ui/workspace/keyword_views.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/marks/empty_states.h"

namespace quorvel {

QString keywordViewLabel(EKeywordView view)
{
    const auto &views = texts::currentTranslations().keywords().views();
    switch (view) {
    case EKeywordView::list:
        return views.list();
    case EKeywordView::topApps:
        return views.topApps();
    case EKeywordView::history:
        return views.history();
    case EKeywordView::map:
        return views.map();
    case EKeywordView::markets:
        return views.markets();
    case EKeywordView::competitors:
        return views.competitors();
    }
    // Reached by a value outside the enumerators, as a cast from an int can give. With no default
    // case the compiler can warn about a view added without a label.
    return {};
}

AppIcon keywordViewIcon(EKeywordView view)
{
    switch (view) {
    case EKeywordView::list:
        return AppIcon::bulletList;
    case EKeywordView::topApps:
        return AppIcon::appGrid;
    case EKeywordView::history:
        return AppIcon::calendar;
    case EKeywordView::map:
        return AppIcon::scatterPlot;
    case EKeywordView::markets:
        return AppIcon::globe;
    case EKeywordView::competitors:
        return AppIcon::users;
    }
    return AppIcon::bulletList;
}

bool keywordViewBuilt(EKeywordView)
{
    return true;
}

QString missingKeywordViewText(EKeywordView view)
{
    const auto &missing = texts::currentTranslations().keywords().views().missing();
    switch (view) {
    case EKeywordView::topApps:
        return missing.topApps();
    case EKeywordView::history:
        return missing.history();
    case EKeywordView::map:
        return missing.map();
    case EKeywordView::markets:
        return missing.markets();
    case EKeywordView::competitors:
        return missing.competitors();
    // The list has no note, so it ends in the empty text below.
    case EKeywordView::list:
        break;
    }
    return {};
}

QWidget *missingKeywordViewState(EKeywordView view, std::function<void()> showList, QWidget *parent)
{
    auto *back = new PillButton(texts::currentTranslations().keywords().views().showList(), std::move(showList));
    back->setObjectName(QStringLiteral("showList"));
    auto *state =
        new EmptyState(keywordViewIcon(view), keywordViewLabel(view), missingKeywordViewText(view), back, parent);
    state->setObjectName(QStringLiteral("missingView"));
    return state;
}

KeywordViewStack::KeywordViewStack(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("keywordViews"));
}

void KeywordViewStack::showPassing(QWidget *body)
{
    if (m_passing && m_passing != body) {
        removeWidget(m_passing);
        m_passing->hide();
        // Deleted later, because the call may come from a click inside the body being replaced.
        // Passing the current body again skips this block and keeps it.
        m_passing->deleteLater();
    }
    m_passing = body;
    // Null only empties the passing place; the caller has already chosen what is shown.
    if (!body)
        return;
    if (indexOf(body) < 0)
        addWidget(body);
    setCurrentWidget(body);
}

QWidget *KeywordViewStack::showKept(EKeywordView view, const std::function<QWidget *()> &build)
{
    // operator[] adds a null entry for a view not seen before. A null pointer here also means the
    // body was destroyed elsewhere, so it is built again; if build() gives null the entry stays
    // null and the next call tries once more.
    QPointer<QWidget> &body = m_kept[view];
    if (!body) {
        body = build();
        if (!body)
            return nullptr;
        addWidget(body);
    }
    setCurrentWidget(body);
    return body;
}

QWidget *KeywordViewStack::kept(EKeywordView view) const
{
    // Looks the view up without adding an entry, which operator[] would do; an entry whose widget
    // is gone gives null as well.
    const auto found = m_kept.find(view);
    return found == m_kept.end() ? nullptr : found->second.data();
}

} // namespace quorvel
