/*
 * Shows one of two views drawn from the shared rebuild state: a loading column while no build
 * error is set, or an error view made anew for each update that carries an error. The constructor
 * builds the column, subscribes to both shared values, then calls applyTheme and showState once by
 * hand so that the screen starts with colours and text. After that, theme changes end in
 * applyTheme and changes of the text or the error end in showState.
 */
#include "app/ui/root/services_loading_screen.h"

#include "app/core/services/service_rebuild.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/palette.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/marks/busy_spinner.h"
#include "app/ui/marks/empty_states.h"
#include "app/ui/root/root_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const texts::SettingsDevTexts &devTexts()
{
    return texts::TranslationSettings::instance().englishTable().settings().dev();
}

} // namespace

ServicesLoadingScreen::ServicesLoadingScreen(bool desktopPrefersDark, QWidget *parent)
    : QWidget(parent)
    , m_theme(new RootTheme(EThemeMode::system, false, desktopPrefersDark, this))
    , m_loading(new QWidget(this))
    , m_spinner(new BusySpinner(14, m_loading))
    , m_text(new QLabel(m_loading))
{
    setObjectName(QStringLiteral("servicesLoadingScreen"));
    setAutoFillBackground(true);
    ThemeScope::install(this, m_theme->current());
    m_loading->setObjectName(QStringLiteral("servicesLoading"));
    m_text->setObjectName(QStringLiteral("servicesLoadingText"));
    m_text->setFont(LogicalFont(13).font());
    auto *column = new QVBoxLayout(m_loading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    column->addWidget(m_text, 0, Qt::AlignHCenter);

    // The items are a stretch at 0, the column at 1 and a stretch at 2. showState inserts the
    // error view at index 2, between the column and the lower stretch, so a new item here would
    // shift that place.
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(m_loading, 0, Qt::AlignCenter);
    layout->addStretch(1);

    ServicesRebuildState &state = servicesRebuildState();
    watchSharedValue(state.loadingText, this, [this](const auto &) { showState(); });
    watchSharedValue(state.buildError, this, [this](const auto &) { showState(); });
    connect(m_theme, &RootTheme::currentChanged, this, &ServicesLoadingScreen::applyTheme);
    applyTheme();
    showState();
}

void ServicesLoadingScreen::setDesktopPrefersDark(bool dark)
{
    m_theme->setDesktopPrefersDark(dark);
}

void ServicesLoadingScreen::applyTheme()
{
    const AppTheme theme = m_theme->current();
    // The parent check limits the change to the scope installed on this very widget; a scope found
    // on another widget keeps its theme.
    if (auto *scope = const_cast<ThemeScope *>(ThemeScope::nearest(this)); scope && scope->parent() == this)
        scope->setTheme(theme);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.palette.colour(PaletteRole::background));
    setPalette(palette);
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, theme.palette.colour(PaletteRole::textSecondary));
    m_text->setPalette(textPalette);
}

void ServicesLoadingScreen::showState()
{
    const ServicesRebuildState &state = servicesRebuildState();
    const std::optional<QString> &error = state.buildError.value();
    // The label is filled even when an error hides its column, and falls back to the standard text
    // when no loading text is set.
    m_text->setText(state.loadingText.value().value_or(devTexts().rebuilding()));
    m_loading->setVisible(!error);
    if (!error) {
        // The old error view is hidden, not deleted, so errorView() can return a hidden widget;
        // the next error replaces it.
        if (m_error)
            m_error->hide();
        return;
    }
    // The error's text can change from one failed build to the next.
    delete m_error;
    m_error = new EmptyState(AppIcon::info, devTexts().rebuildFailed(), *error, nullptr, this);
    m_error->setObjectName(QStringLiteral("servicesBuildError"));
    // Full width: the view centres its own column and wraps the text to its height.
    static_cast<QVBoxLayout *>(layout())->insertWidget(2, m_error);
    m_error->show();
}

} // namespace quorvel
