#include "app/core/tasks/unique_id.h"

#include <QUuid>

namespace quorvel {

QString newUniqueId()
{
    // QUuid draws its bytes from the system's random source and sets the version and
    // variant bits.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace quorvel
