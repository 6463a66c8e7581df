#pragma once

#include "app/keywords/drafts/draft_run_context.h"
#include "app/keywords/drafts/review_prompt.h"
#include "app/keywords/drafts/variants_prompt.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace quorvel {

// What writing and picking gave: the variants that keep the store's rules and those
// that break one, each in the asked goals' order, and the model's pick and critique.
struct WrittenVariants
{
    QString critique;
    std::vector<DraftVariant> dropped;
    std::optional<EDraftGoal> pick;
    std::vector<DraftVariant> kept;
};

// The writing request's inputs from the writer's run context and instructions.
VariantsPromptInput variantsPromptInput(const DraftWriter &writer, std::vector<EDraftGoal> goals,
                                        std::vector<DraftVariant> before, bool critique,
                                        std::vector<VariantRewrite> rewrites);
// The review request's inputs: each variant labelled by its place, with what the
// evaluation of its draft found against it.
ReviewPromptInput reviewPromptInput(const DraftWriter &writer, const std::vector<DraftVariant> &variants,
                                    const ListingDraft &draft, const DraftEvaluation &evaluation);

// Asks the model for one variant per goal and up to twice more for the variants to
// write again and the goals it left out; a rewrite takes its variant's place only when
// it beats it. A failed request fails the whole operation.
QCoro::Task<WrittenVariants> writeAndPickVariants(const DraftWriter &writer, std::vector<EDraftGoal> goals,
                                                  bool critique = false,
                                                  std::vector<DraftVariant> earlier = std::vector<DraftVariant>());

// Has the model review the variants, each judged beside its draft-mates; fixes the
// program can prove harmless are applied. A failed review marks every variant failed;
// only a stop (or a failure that is no AI failure) is raised.
QCoro::Task<std::vector<DraftVariant>> reviewVariants(const DraftWriter &writer, std::vector<DraftVariant> variants,
                                                      ListingDraft draft);

} // namespace quorvel
