/*
 * Turns stored chat rows into plain text for the model. conversationText walks the messages from
 * the newest back and asks chatMessageText for each; that one describes the owner's window through
 * screenContextText and the outcome of each proposal through proposalStateText. The small helpers
 * above them translate stored identifiers into words and return an unknown identifier unchanged.
 * Everything here only reads its arguments, so the same rows give the same text.
 */
#include "app/ai/chat/conversation_text.h"

#include "app/ai/actions/argument_checks.h"

#include <QStringList>

#include <algorithm>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// A missing key and a value that is not a string both give an empty string, so callers test
// isEmpty() instead of the JSON type.
QString text(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

QString quotedPhrase(const Json &ref)
{
    return QLatin1Char('"') + text(ref, "keyword") + QStringLiteral("\" (") + text(ref, "market") + QLatin1Char(')');
}

QString sectionText(const QString &section)
{
    static const std::pair<const char *, const char *> labels[] = {
        {"overview", "Overview"},
        {"keywords", "Keywords"},
        {"charts", "Tops (the charts of its categories)"},
        {"rivals", "Competitors"},
        {"listing", "Listing"},
        {"drafts", "Listing drafts"},
        {"directions", "Directions (the AI report of an idea)"},
    };
    for (const auto &[name, label] : labels)
        if (section == QLatin1String(name))
            return QString::fromLatin1(label);
    return section;
}

QString storeText(const QString &store)
{
    if (store == QLatin1String("appStore"))
        return QStringLiteral("App Store");
    if (store == QLatin1String("googlePlay"))
        return QStringLiteral("Google Play");
    if (store == QLatin1String("ruStore"))
        return QStringLiteral("RuStore");
    return store;
}

QString kindText(const QString &kind)
{
    if (kind == QLatin1String("mine"))
        return QStringLiteral("the owner's own app");
    if (kind == QLatin1String("competitor"))
        return QStringLiteral("a competitor");
    if (kind == QLatin1String("idea"))
        return QStringLiteral("an idea, in no store yet");
    return kind;
}

// dump() without an indent writes one line and escapes line breaks inside strings, which keeps
// each read or proposal on its own list line. ordered_json keeps the arguments in their stored
// order.
QString json(const Json &value)
{
    return QString::fromStdString(value.dump());
}

} // namespace

// Builds the parts in a fixed order and joins them with "; ", for example: the app "Notes" (id 12,
// App Store, a competitor); section Keywords; market us. Parts with nothing stored are dropped,
// except the market, whose absence is itself said.
QString screenContextText(const Json &context)
{
    if (!context.is_object() || text(context, "appId").isEmpty())
        return QStringLiteral("no app is open");
    QStringList parts;
    // The parenthesis opened here stays open while store and kind are added, and is closed when
    // the part is pushed.
    QString app =
        QStringLiteral("the app \"") + text(context, "appName") + QStringLiteral("\" (id ") + text(context, "appId");
    if (const QString store = text(context, "store"); !store.isEmpty())
        app += QStringLiteral(", ") + storeText(store);
    if (const QString kind = text(context, "kind"); !kind.isEmpty())
        app += QStringLiteral(", ") + kindText(kind);
    parts << app + QLatin1Char(')');
    if (const QString section = text(context, "section"); !section.isEmpty())
        parts << QStringLiteral("section ") + sectionText(section);
    const QString market = text(context, "market");
    parts << (market.isEmpty() ? QStringLiteral("all its markets") : QStringLiteral("market ") + market);
    if (const auto keyword = context.find("keyword"); keyword != context.end() && keyword->is_object())
        parts << QStringLiteral("keyword ") + quotedPhrase(*keyword) + QStringLiteral(" open in its card");
    // The count and the list are stored separately, and the list may be shorter. With a count of
    // 30 and 10 phrases listed, the text says 30, names the 10 and ends in "…". Entries that are
    // not objects are skipped and so also lead to the ellipsis.
    const int pickedCount = context.value("pickedCount", 0);
    if (pickedCount > 0) {
        QStringList picked;
        if (const auto list = context.find("picked"); list != context.end() && list->is_array())
            for (const Json &ref : *list)
                if (ref.is_object())
                    picked << quotedPhrase(ref);
        parts << QString::number(pickedCount) + QStringLiteral(" keywords picked: ") +
                picked.join(QStringLiteral(", ")) + (picked.size() < pickedCount ? QStringLiteral("…") : QString());
    }
    if (const auto chart = context.find("chart"); chart != context.end() && chart->is_object())
        parts << QStringLiteral("chart ") + text(*chart, "kind") + QStringLiteral(" of category ") +
                text(*chart, "category") + QStringLiteral(" (") + text(*chart, "market") + QStringLiteral(") chosen");
    return parts.join(QStringLiteral("; "));
}

// The result is optional even for an applied proposal, and a missing error leaves the text after
// the colon empty.
QString proposalStateText(const ChatProposal &proposal)
{
    switch (proposal.state) {
    case EChatProposalState::proposed:
        return QStringLiteral("not applied yet");
    case EChatProposalState::applied:
        if (!proposal.result)
            return QStringLiteral("applied");
        return QStringLiteral("applied; it answered ") + cutLongText(*proposal.result, 1500);
    case EChatProposalState::failed:
        return QStringLiteral("applied, and it failed: ") + proposal.error.value_or(QString());
    case EChatProposalState::rejected:
        return QStringLiteral("rejected by the owner");
    case EChatProposalState::invalid:
        return QStringLiteral("could not be used: ") + proposal.error.value_or(QString());
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return {};
}

// An owner's message carries its window and content. An assistant's message carries a heading, its
// content, the reads made for it and its proposals, each block present only if it has entries. The
// model is addressed as "You" throughout.
QString chatMessageText(const ChatMessage &message, const std::vector<ChatProposal> &proposals)
{
    switch (message.role) {
    case EChatRole::failure:
        return {};
    case EChatRole::user:
        return QStringLiteral("Owner (window: ") + screenContextText(message.context) + QStringLiteral("):\n") +
            message.content;
    case EChatRole::assistant:
        break;
    }
    // A message without a stored mode counts as having had both tools and expert rules, so its
    // heading is the plain "You:". With both switched off it reads "You, without the data of
    // Quorvel and its rules of search:".
    const ChatMode mode = message.mode.value_or(ChatMode{true, true});
    QStringList missing;
    if (!mode.tools)
        missing << QStringLiteral("the data of Quorvel");
    if (!mode.expert)
        missing << QStringLiteral("its rules of search");
    QStringList lines{missing.isEmpty()
                          ? QStringLiteral("You:")
                          : QStringLiteral("You, without ") + missing.join(QStringLiteral(" and ")) + QLatin1Char(':'),
                      message.content};
    if (!message.reads.empty()) {
        lines << QStringLiteral("You read for it:");
        for (const ToolCall &read : message.reads)
            lines << QStringLiteral("- ") + read.action + QLatin1Char(' ') + json(read.arguments) +
                    (read.error ? QStringLiteral(" — failed: ") + *read.error : QString());
    }
    // The caller passes the proposals of the whole conversation, so those of this message are
    // picked out by id and put in order of position; the stable sort keeps equal positions in the
    // order given.
    std::vector<ChatProposal> own;
    for (const ChatProposal &proposal : proposals)
        if (proposal.messageId == message.id)
            own.push_back(proposal);
    std::stable_sort(own.begin(), own.end(),
                     [](const ChatProposal &a, const ChatProposal &b) { return a.position < b.position; });
    if (!own.empty()) {
        lines << QStringLiteral("You proposed:");
        for (const ChatProposal &proposal : own)
            lines << QStringLiteral("- ") + proposal.actionName + QLatin1Char(' ') + json(proposal.arguments) +
                    QStringLiteral(" — ") + proposalStateText(proposal);
    }
    return lines.join(QLatin1Char('\n'));
}

// Messages are taken whole, never in part. With lengths 5000, 6000 and 3000 from oldest to newest,
// the last two make 9000 and fit; the first would make 14000, so it is left out and the note is
// added.
QString conversationText(const std::vector<ChatMessage> &messages, const std::vector<ChatProposal> &proposals)
{
    QStringList taken;
    qsizetype total = 0;
    bool cut = false;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const QString written = chatMessageText(*it, proposals);
        if (written.isEmpty())
            continue;
        // The newest message that has text is taken even if it alone exceeds the limit. The loop
        // stops at the first one that does not fit, so no gap can appear in the middle of the
        // conversation. The separators and the note are not counted.
        if (!taken.isEmpty() && total + written.size() > conversationLimit) {
            cut = true;
            break;
        }
        total += written.size();
        taken.prepend(written);
    }
    if (cut)
        taken.prepend(QStringLiteral("[Earlier messages are left out.]"));
    return taken.join(QStringLiteral("\n\n"));
}

} // namespace quorvel
