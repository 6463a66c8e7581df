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

bool keywordViewBuilt(EKeywordView view)
{
    return view == EKeywordView::list;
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

} // namespace quorvel
