/*
 * Builds one settings record by hand, the same on each call, so that tests can write it, read it
 * back, patch it or spoil single values in its JSON. Callers address its contents by position and
 * id, such as the first connection, module "m1" or the appStore lead pair, so reordering or
 * renaming entries here changes what those tests check.
 */
#pragma once

// A settings record with every field away from its default, for round trips and for
// the table of single violations.

#include "app/core/settings/app_settings.h"

namespace quorvel::test {

inline AppSettings fullSettings()
{
    AppSettings s;
    s.themeMode = EThemeMode::light;
    s.look = ELook::glass;
    s.autoScan = false;
    s.autoScanHour = 21;
    s.scanAfterQuit = false;
    s.notifyRanks = false;
    s.notifyTop3 = false;
    // Absent here because the default is a number, 10; a reader that put the default in place of
    // null would be noticed.
    s.notifyShift = std::nullopt;
    s.notifyShiftWithin = 7;
    s.dayStartUtcHour = 3;
    s.cardDays = 5;
    s.renameMargin = 4;
    s.language = QStringLiteral("ru");
    s.meaningLanguage = QStringLiteral("de");
    s.starterMarkets = {QStringLiteral("gp-us"), QStringLiteral("rs-ru")};
    s.verdictBars = VerdictBars{1, 2, 3, 4, 5, 6};
    s.copySeparator = ECopySeparator::tab;
    s.marketLanguages = {{QStringLiteral("us"), QStringLiteral("es-MX")},
                         {QStringLiteral("gp-kz"), QStringLiteral("kk")}};
    s.aiMode = EAiMode::ai;
    // The two entries differ on purpose: the first has a key time with milliseconds and a false
    // last flag, which the JSON leaves out, while the second has no key time, a true flag and a
    // non-ASCII label.
    s.aiConnections = {
        AiConnection{QStringLiteral("c1"), EAiService::anthropic, QStringLiteral("Work"),
                     QStringLiteral("https://api.example.test"), 200000,
                     QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)), false},
        AiConnection{QStringLiteral("c2"), EAiService::ollama, QStringLiteral("Local \u00fc"),
                     QStringLiteral("http://127.0.0.1:11434"), 8192, std::nullopt, true},
    };
    s.aiSmart = AiRoleChoice{QStringLiteral("c1"), QStringLiteral("big-model"), EAiEffort::auto_};
    s.aiTranslation = AiRoleChoice{QStringLiteral("c2"), QStringLiteral("small"), EAiEffort::xhigh};
    s.aiFallback = std::nullopt;
    // Given in UTC, so its written form is the same in whatever time zone the tests run.
    GithubModuleSource origin{42,
                              QStringLiteral("someone/stores"),
                              QStringLiteral("https://github.example/someone/stores"),
                              QStringLiteral("abc123"),
                              QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC),
                              ECodeRisk::high,
                              std::nullopt};
    // One module with an origin and one without, so both the object and the null form get written.
    s.modules = {InstalledModule{QStringLiteral("m1"), QStringLiteral("/mods/m1"), {QStringLiteral("token")}, origin},
                 InstalledModule{QStringLiteral("m2"), QStringLiteral("/mods/m2"), {}, std::nullopt}};
    s.sourceRoles = {
        {EStore::appStore, {{DataKind::cards, SourceRoute{QStringLiteral("m1"), QStringLiteral("2026-01-01")}}}},
        {EStore::ruStore, {{DataKind::chart, SourceRoute{QStringLiteral("m2"), QStringLiteral("2026-02-01")}}}}};
    s.remindUnconnectedStores = false;
    // One value of each kind a module setting can hold: text, number and truth value.
    s.moduleSettings = {{QStringLiteral("region:text"), QStringLiteral("eu")},
                        {QStringLiteral("limit:number"), 2.5},
                        {QStringLiteral("fast:bool"), true}};
    // The true argument adds the "|ours" ending, so this difficulty lead is written as
    // "source:m1|ours".
    s.leads.byStore[EStore::appStore] =
        NumberLeadPair{NumberLead::formula(QStringLiteral("f1")), NumberLead::source(QStringLiteral("m1"), true)};
    s.leads.byStore[EStore::googlePlay] = NumberLeadPair{NumberLead::source(QStringLiteral("ab")), NumberLead::ours()};
    s.formulas = {Formula{QStringLiteral("f1"), QStringLiteral("Mine"), true, QStringLiteral("v*2"),
                          QStringLiteral("d"), QStringLiteral("code")}};
    s.numberFiles = {NumberSourceEntry{QStringLiteral("n1"), QStringLiteral("Export"), NumberSourceKind::file}};
    // Mixes present and absent columns, and whole and fractional scale bounds, in one layout.
    s.numberLayouts = {NumberFileLayout{QStringLiteral("n1"), QStringLiteral("Keyword"), std::nullopt,
                                        QStringLiteral("Volume"), std::nullopt, NumberScale{10, 100, true},
                                        NumberScale{0.5, 1.25, false}, QStringLiteral("keyword|volume")}};
    s.trustedRepos = {TrustedRepo{77, QStringLiteral("someone/stores")}};
    s.numbersShown = {{QStringLiteral("m1"), {{NumberKind::volume, true}, {NumberKind::difficulty, false}}}};
    return s;
}

} // namespace quorvel::test
