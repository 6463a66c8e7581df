/*
 * Routes an error text to the notice service of the published container, or to the log when there
 * is none.
 */
#include "app/core/lifecycle/error_notice.h"

#include "app/core/services/service_container.h"
#include "app/core/settings/notice_service.h"
#include "platform/diagnostics/log.h"

namespace quorvel {

void showErrorNotice(const QString &text)
{
    const std::shared_ptr<ServiceContainer> services = currentServices().value();
    // A disposed container is not asked for the service, and a null find falls through to the log
    // as well.
    if (NoticeService *notices = services && !services->isDisposed() ? services->find<NoticeService>() : nullptr) {
        notices->showError(text);
        return;
    }
    logEvent("Notice", text.toStdString());
}

} // namespace quorvel
