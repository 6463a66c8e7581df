/*
 * Turns a misfit reported by replyShapeMisfit into a badAnswer failure, whose message stays
 * general while the misfit is kept separately.
 */
#include "app/ai/clients/ai_reply_shape.h"

namespace quorvel {

AiReplyShapeError::AiReplyShapeError(QString misfit)
    : AiError(AiErrorKind::badAnswer, aiText("errors.ai.wrongShape"))
    , m_misfit(std::move(misfit))
{}

void requireReplyShape(const AiJson &reply, const AiJson &schema)
{
    if (auto misfit = replyShapeMisfit(reply, schema))
        throw AiReplyShapeError(*misfit);
}

} // namespace quorvel
