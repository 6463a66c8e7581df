// The drafting dialogs in a real window on the X server it runs on, for screenshots: the
// launch dialog of new variants (two markets, the about hint, the rewrite note) or of one
// more variant, or the dialog of several languages, over a row of language chips and an
// idea's icon. Prints "ready" once the dialog is up and runs until "quit" on its input.
// Usage: draft_dialogs_screen_probe launch|more|languages|chips [dark] [ru]
#include "app/sources/markets/listing_locales.h"
#include "app/texts/translation_settings.h"
#include "app/ui/app_images/app_icon.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/drafts/draft_languages_dialog.h"
#include "app/ui/drafts/draft_launch_dialog.h"
#include "app/ui/workspace/drafts_language_chips.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <unistd.h>

using namespace quorvel;

namespace {

// One variant that is also the chosen one, so the draft can serve as a base in the languages
// dialog and bring up the rewrite note in the launch dialog. The time is a parameter so that
// drafts of different days can be shown.
ListingDraft draftOf(const QString &market, const QString &name, QDateTime at)
{
    ListingDraft draft;
    draft.appId = QStringLiteral("app-1");
    draft.marketCode = market;
    draft.createdAt = at;
    DraftVariant variant;
    variant.id = QStringLiteral("v1");
    variant.goal = EDraftGoal::top;
    variant.name = name;
    draft.variants = {variant};
    draft.chosen = variant.id;
    return draft;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    registerAppFonts();
    // Installed before the chips are built, since they group markets by listing language.
    installMarketLanguageLookup();
    // Without an argument the launch dialog is shown. A word that matches no mode also ends in the
    // launch dialog, but over an app instead of an idea.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("launch");
    bool dark = false;
    bool russian = false;
    // The words after the mode may come in any order, and unknown ones are ignored.
    for (int i = 2; i < argc; ++i) {
        dark = dark || QByteArray(argv[i]) == "dark";
        russian = russian || QByteArray(argv[i]) == "ru";
    }
    // Waits until the language is set, so the widgets built below take their texts in Russian from
    // the start.
    if (russian)
        QCoro::waitFor(texts::TranslationSettings::instance().setAppLanguage(texts::AppLocale::ru));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Drafting dialogs probe"));
    ThemeScope::install(&window, buildAppTheme(dark, false));
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    // Reads the background from the theme of the window, so it has to come after
    // ThemeScope::install.
    palette.setColor(QPalette::Window, paletteBackground(&window));
    window.setPalette(palette);
    auto *column = new QVBoxLayout(&window);
    auto *strip = new QHBoxLayout;
    TrackedApp idea;
    idea.id = QStringLiteral("app-1");
    idea.name = QStringLiteral("Pocket Plan");
    // An idea with an empty about is what brings up the about hint in the launch dialog. The other
    // two dialogs are shown for an app of one's own.
    idea.kind = mode == QLatin1String("launch") || mode == QLatin1String("chips") ? EAppKind::idea : EAppKind::mine;
    idea.markets = {QStringLiteral("de"), QStringLiteral("us"), QStringLiteral("at"), QStringLiteral("gb")};
    strip->addWidget(new app_images::TrackedAppIcon(idea, 40));
    auto *chips = new DraftsLanguageChips([](const QString &) {});
    chips->setMarkets(idea.markets);
    // Germany and Austria share a language chip, which shows 41 + 9 = 50. No count is given for
    // gb.
    chips->setCounts({{QStringLiteral("de"), 41}, {QStringLiteral("at"), 9}, {QStringLiteral("us"), 120}});
    chips->setSelected(QStringLiteral("at"));
    strip->addWidget(chips, 1);
    column->addLayout(strip);
    auto *host = new QWidget;
    column->addWidget(host, 1);
    window.resize(1000, 760);
    window.show();

    const QDateTime now = QDateTime::currentDateTime();
    if (mode == QLatin1String("languages")) {
        DraftLanguagesInputs inputs;
        inputs.app = idea;
        inputs.drafts = {draftOf(QStringLiteral("us"), QStringLiteral("Pocket Plan: Budget & Bills"), now),
                         draftOf(QStringLiteral("de"), QStringLiteral("Pocket Plan – Haushaltsbuch"), now.addDays(-1))};
        inputs.pageMarket = QStringLiteral("us");
        inputs.lastInstructions = QStringLiteral("Keep the tone calm");
        inputs.today = now.date();
        // The task returned is not kept, because the probe needs the dialog on screen and not its
        // answer.
        showDraftLanguagesDialog(host, inputs);
    } else if (mode != QLatin1String("chips")) {
        DraftLaunchInputs inputs;
        inputs.openApp = idea;
        inputs.markets = {QStringLiteral("de"), QStringLiteral("at")};
        inputs.selectedMarket = QStringLiteral("de");
        inputs.keywordCounts = {{QStringLiteral("de"), 41}, {QStringLiteral("at"), 9}};
        inputs.draft = draftOf(QStringLiteral("de"), QStringLiteral("Pocket Plan"), now);
        inputs.draft->variants.front().goal = EDraftGoal::reach;
        const bool more = mode == QLatin1String("more");
        // For launch the last argument is true: together with a chosen, unedited variant it shows
        // the rewrite note.
        showDraftLaunchDialog(host, inputs, more ? DraftLaunchKind::more : DraftLaunchKind::variants, !more);
    }
    // Gives the dialog time to open before a screenshot is taken. The flush matters because output
    // to a pipe is buffered, and the waiting program would not see the word.
    QTimer::singleShot(800, &app, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        // The buffer starts zeroed and its first four bytes are compared, so "quit" followed by a
        // line break matches. A read of 0 or less means the input was closed or failed, which ends
        // the probe as well; other input is ignored.
        char buffer[16] = {};
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || QByteArray(buffer, 4) == "quit")
            app.quit();
    });
    QTimer::singleShot(60000, &app, &QApplication::quit); // never outlive a lost run
    return app.exec();
}
