#pragma once
// The views of the keywords tab as the page names and draws them: the label and icon of
// each, whether this version has its body, and the note shown in place of a body it lacks.
#include "app/keywords/workspace/workspace_tabs.h"
#include "app/ui/core/app_icons.h"

#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

QString keywordViewLabel(EKeywordView view);
AppIcon keywordViewIcon(EKeywordView view);
// Only the list has its body in this version; the others say what is missing.
bool keywordViewBuilt(EKeywordView view);
QString missingKeywordViewText(EKeywordView view);
// The body of a view this version lacks: its icon and name, what is missing, and a button
// that goes back to the list.
QWidget *missingKeywordViewState(EKeywordView view, std::function<void()> showList, QWidget *parent = nullptr);

} // namespace quorvel
