#pragma once

#include "app/texts/app_locale.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel::texts {

class Translations;

// Sits at the root of the app's widget tree and hands its language's table to every
// screen under it. When the language changes it rebuilds its content from the builder
// and sends a LanguageChange event to the widgets that asked for texts.
class TranslationProvider : public QWidget
{
    Q_OBJECT

public:
    using ContentBuilder = std::function<QWidget *(const Translations &texts)>;

    explicit TranslationProvider(QWidget *parent = nullptr);
    ~TranslationProvider() override;

    AppLocale language() const { return m_language; }
    const Translations &translations() const { return *m_translations; }

    // The screens under the provider, made now and anew after each change of language.
    void setContentBuilder(ContentBuilder builder);
    QWidget *content() const { return m_content; }

    // A widget that read texts through the provider and wants to know of a change.
    void addDependant(QWidget *widget);

    // Resolves and loads the language, then takes its table and rebuilds in one step.
    QCoro::Task<> switchLanguage(AppLocale language);

signals:
    void translationsChanged(quorvel::texts::AppLocale language);

private:
    void rebuild();

    AppLocale m_language;
    const Translations *m_translations;
    ContentBuilder m_builder;
    QPointer<QWidget> m_content;
    std::vector<QPointer<QWidget>> m_dependants;
};

// The provider's language and table, as a view under it sees them.
struct TranslationsState
{
    AppLocale language;
    const Translations *root;
};

// Finds the nearest provider above the view, registers the view as its dependant and
// gives its state. A view with no provider above it is a programming error and throws
// std::logic_error.
TranslationsState translationsStateOf(QWidget *view);
const Translations &uiTextsOf(QWidget *view);

} // namespace quorvel::texts
