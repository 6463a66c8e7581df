#pragma once
// The AI layer's side of the reply's shape: a misfit is the run's AI failure.
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_request.h"
#include "app/core/util/json_shape.h"

#include <optional>

namespace quorvel {

// The failure of a run whose AI answered with another shape than the one asked for.
class AiReplyShapeError : public AiError
{
public:
    explicit AiReplyShapeError(QString misfit);
    // Where the reply left the schema, for the log.
    const QString &misfit() const { return m_misfit; }

private:
    QString m_misfit;
};

// Throws AiReplyShapeError when the reply does not fit the schema.
void requireReplyShape(const AiJson &reply, const AiJson &schema);

} // namespace quorvel
