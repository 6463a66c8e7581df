/*
 * Wraps the store so that a refused or failed change arrives as an exception instead of a false
 * result that could be overlooked. It shares ownership of the store and binds the document calls
 * to the settings key.
 */
#include "app/core/prefs/preferences_access.h"

namespace quorvel {

namespace {

const QString settingsKey = QString::fromLatin1(PreferenceStore::settingsKey);

// Reads the error text straight after the call, because the next successful write clears it.
void check(bool written, const PreferenceStore &store)
{
    if (!written)
        throw PreferenceError(store.errorString().toStdString());
}

} // namespace

PreferencesAccess::PreferencesAccess(std::shared_ptr<PreferenceStore> store) : m_store(std::move(store))
{
    // Checked once here, so the other methods use m_store without a test.
    if (!m_store)
        throw PreferenceError("The preferences are not loaded");
}

void PreferencesAccess::setBool(const QString &key, bool value)
{
    check(m_store->setBool(key, value), *m_store);
}

void PreferencesAccess::setText(const QString &key, const QString &value)
{
    check(m_store->setText(key, value), *m_store);
}

void PreferencesAccess::setReal(const QString &key, double value)
{
    // A value that is not finite throws too, before anything is written.
    check(m_store->setReal(key, value), *m_store);
}

void PreferencesAccess::setJsonText(const QString &key, const QString &json)
{
    check(m_store->setJsonText(key, json), *m_store);
}

void PreferencesAccess::remove(const QString &key)
{
    check(m_store->remove(key), *m_store);
}

const StoredDocument &PreferencesAccess::settingsDocument() const
{
    return m_store->document(settingsKey);
}

QCoro::Task<void> PreferencesAccess::writeSettingsText(QByteArray text)
{
    // The local pointer keeps the store alive during the wait, even if this object is destroyed.
    std::shared_ptr<PreferenceStore> store = m_store;
    QString key = settingsKey;
    co_await store->writeDocument(std::move(key), std::move(text));
}

std::optional<QString> PreferencesAccess::keepSettingsAside()
{
    return m_store->keepDocumentAside(settingsKey);
}

} // namespace quorvel
