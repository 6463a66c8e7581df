/*
 * Holds the current language and text table for the widgets below it and replaces its content when
 * either changes. A switch first awaits the table, then updates both fields, rebuilds, notifies
 * the dependants and emits the signal, so listeners already see the new state. Views register as
 * dependants simply by asking for texts.
 */
#include "app/ui/shared/translation_provider.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <stdexcept>

namespace quorvel::texts {

TranslationProvider::TranslationProvider(QWidget *parent)
    : QWidget(parent)
    , m_language(currentAppLanguage())
    , m_translations(&currentTranslations())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The registration is keyed by this object and the callback captures it, so the destructor has
    // to remove it.
    TranslationSettings::instance().addLanguageFollower(
        this, [this](AppLocale language) { return switchLanguage(language); });
}

TranslationProvider::~TranslationProvider()
{
    TranslationSettings::instance().removeLanguageFollower(this);
}

void TranslationProvider::setContentBuilder(ContentBuilder builder)
{
    m_builder = std::move(builder);
    rebuild();
}

void TranslationProvider::addDependant(QWidget *widget)
{
    for (const QPointer<QWidget> &w : m_dependants) {
        if (w == widget)
            return;
    }
    // Entries of deleted widgets are dropped here, which keeps the list from growing with dead
    // pointers.
    std::erase_if(m_dependants, [](const QPointer<QWidget> &w) { return w.isNull(); });
    m_dependants.emplace_back(widget);
}

QCoro::Task<> TranslationProvider::switchLanguage(AppLocale language)
{
    // The provider can be destroyed during the wait, so no member may be touched before this
    // pointer is checked.
    QPointer<TranslationProvider> self(this);
    TranslationSettings &settings = TranslationSettings::instance();
    const AppLocale resolved = language;
    co_await settings.loadTable(resolved);
    if (!self)
        co_return;
    const Translations *table = settings.table(resolved);
    if (!table)
        table = &settings.englishTable();
    // Both are compared: two languages that fall back to the English table share a pointer yet
    // still count as a change.
    const bool changed = table != m_translations || resolved != m_language;
    m_language = resolved;
    m_translations = table;
    if (!changed)
        co_return;
    rebuild();
    // Iterates over a copy, because a handler that asks for texts can add to the member list and
    // invalidate its iterators.
    const std::vector<QPointer<QWidget>> dependants = m_dependants;
    for (const QPointer<QWidget> &w : dependants) {
        if (w) {
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(w, &event);
        }
    }
    emit translationsChanged(m_language);
}

void TranslationProvider::rebuild()
{
    if (!m_builder)
        return;
    if (m_content) {
        layout()->removeWidget(m_content);
        delete m_content.data();
    }
    // Cleared before the builder runs, so that registrations made during the build are kept.
    m_dependants.clear();
    m_content = m_builder(*m_translations);
    if (m_content) {
        m_content->setParent(this);
        layout()->addWidget(m_content);
        // setParent hides the widget, so it has to be shown explicitly.
        m_content->show();
    }
}

namespace {

// The same name as the overlay layers' property (app/ui/core/overlay.h).
constexpr const char *textsProviderProperty = "quorvelTextsProvider";

} // namespace

TranslationsState translationsStateOf(QWidget *view)
{
    for (QWidget *w = view; w; w = w->parentWidget()) {
        // A layer over the window names the provider above the place it was opened from.
        if (auto *named = qobject_cast<TranslationProvider *>(w->property(textsProviderProperty).value<QObject *>()))
            w = named;
        if (auto *provider = qobject_cast<TranslationProvider *>(w)) {
            // A provider asking on its own behalf is not made its own dependant.
            if (view != provider)
                provider->addDependant(view);
            return {provider->language(), &provider->translations()};
        }
    }
    throw std::logic_error("No translation provider above this view: place a "
                           "TranslationProvider at the top of the app's window");
}

const Translations &uiTextsOf(QWidget *view)
{
    return *translationsStateOf(view).root;
}

} // namespace quorvel::texts
