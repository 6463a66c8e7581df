#pragma once

#include "app/core/services/service_registration.h"
#include "app/keywords/table/keyword_table_builder.h"

#include <memory>

namespace quorvel {

// What callers get to build an app's keyword table: the one builder of the
// services, so the tables it remembers serve every caller.
struct KeywordTableBuildUseCase
{
    std::shared_ptr<KeywordTableBuilder> builder;
};

// What the workspace loads an app's keywords with: the table built anew, or the one
// remembered from an earlier opening. Over the same builder as the build use case.
class KeywordTableUseCase
{
public:
    explicit KeywordTableUseCase(std::shared_ptr<KeywordTableBuilder> builder) : m_builder(std::move(builder)) {}

    QCoro::Task<KeywordTable> buildKeywordTable(QString appId, std::optional<QStringList> markets = std::nullopt,
                                                QStringList extraPhrases = QStringList()) const;
    // The app's default table, shared with the builder's memory of it.
    QCoro::Task<std::shared_ptr<const KeywordTable>> buildSharedKeywordTable(QString appId) const;
    std::optional<KeywordTable> cachedKeywordTable(const QString &appId) const;

private:
    std::shared_ptr<KeywordTableBuilder> m_builder;
};

// The keyword rows of an app in one market, for the work that reads them outside the
// workspace (a listing draft's scout step, say).
class KeywordTableRowsService
{
public:
    explicit KeywordTableRowsService(std::shared_ptr<KeywordTableBuilder> builder) : m_builder(std::move(builder)) {}

    // An app that is not tracked fails with the "no longer in the list" text.
    QCoro::Task<std::vector<KeywordRow>> rowsOfMarket(QString appId, QString marketCode) const;

private:
    std::shared_ptr<KeywordTableBuilder> m_builder;
};

// Fills the keyword table's rows in the seeds: the table, its rows of a market, the
// table build and the workspace's bundle, all over one builder.
void addKeywordTableRows(ServiceSeeds &seeds);

} // namespace quorvel
