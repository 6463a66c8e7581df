#pragma once
// What the benches that open the real workspace page share: the services it reads through,
// the app's clock moved to the seeded file's last day, and which of the table's lines hold
// a keyword's row.
#include "app/core/services/service_container.h"
#include "app/core/services/service_registration.h"
#include "app/core/util/clock.h"

#include <QDate>

#include <functional>
#include <memory>

class QWidget;

namespace quorvel::bench {

// The services of the keywords page and its workspace, made and started; `addRows` adds the
// rows of a page that reads more than the workspace (the overview's, say).
std::shared_ptr<ServiceContainer> makeWorkspaceContainer(const std::function<void(ServiceSeeds &)> &addRows = {});

// The system's clock moved to the file's last day, so the page reads the searched days as
// today's.
class SeededDayClock : public Clock
{
public:
    explicit SeededDayClock(const QDate &day);
    QDateTime now() const override;

private:
    qint64 m_offset;
};

// Whether the widget is a line of the keyword table that shows a row or a group.
bool isKeywordRowLine(QWidget *widget);

} // namespace quorvel::bench
