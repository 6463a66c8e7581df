#pragma once
// The dialog that brings keywords into other markets of the open app: every market some
// keyword could go to is listed; without a smart AI connection only the markets that
// share a language with another of the keywords' markets can be ticked. Bring queues one
// bring of the keywords into the ticked markets.
#include "app/ui/keywords/keyword_row_services.h"

#include <QWidget>

namespace quorvel {

class DialogLayer;
class MarketCheckList;

// The app's markets, in its order, for which the sources hold another market.
QStringList listedVariantMarkets(const QStringList &sourceMarkets, const QStringList &appMarkets);
// Those a bring can fill: every listed one with a smart connection, else those sharing a
// language with a source market other than themselves.
QStringList eligibleVariantMarkets(const QStringList &sourceMarkets, const QStringList &appMarkets,
                                   bool smartConnection);
// The keywords' market codes, each once, in their order.
QStringList sourceMarketsOf(const std::vector<TrackedKeyword> &keywords);

// The dialog over the context's window, not yet shown; bring finishes it with the ticked
// markets (a QStringList) in listed order.
DialogLayer *buildLocalVariantsDialog(QWidget *context, const std::vector<TrackedKeyword> &keywords,
                                      const QStringList &appMarkets, bool smartConnection);

QCoro::Task<void> showLocalVariantsDialog(QWidget *context, std::vector<TrackedKeyword> keywords,
                                          KeywordRowServices services);

// Queues the bring into the chosen markets that are eligible; a plain notice when none is.
void queueLocalVariants(const KeywordRowServices &services, const std::vector<TrackedKeyword> &keywords,
                        const QStringList &chosen);

} // namespace quorvel
