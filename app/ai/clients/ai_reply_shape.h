#pragma once
// Whether an AI's decoded reply is of the shape its request's schema asked for, read
// before anything uses the reply. The subset the app's own schemas use: "type" (one name
// or a list of names), "required", "properties" and "items". Values outside an "enum" are
// left to the runs, which keep what still fits.
#include "app/ai/clients/ai_error.h"
#include "app/ai/clients/ai_request.h"

#include <optional>

namespace quorvel {

// Where the value first leaves the schema ("keywords: missing", "keywords[2].phrase: not
// a string"), or none when it fits. Keywords of the schema beyond the subset are ignored.
std::optional<QString> replyShapeMisfit(const AiJson &value, const AiJson &schema);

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
