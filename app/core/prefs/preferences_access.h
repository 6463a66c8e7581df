#pragma once

#include "app/core/prefs/preference_store.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// Typed reads and writes of the preferences by key, and the settings record's text,
// which is kept as a document of its own.
class PreferencesAccess
{
public:
    explicit PreferencesAccess(std::shared_ptr<PreferenceStore> store);

    PreferenceStore &store() const { return *m_store; }

    std::optional<bool> boolValue(const QString &key) const { return m_store->boolValue(key); }
    std::optional<QString> textValue(const QString &key) const { return m_store->textValue(key); }
    std::optional<double> realValue(const QString &key) const { return m_store->realValue(key); }
    std::optional<QString> jsonTextValue(const QString &key) const { return m_store->jsonTextValue(key); }

    // Each throws PreferenceError when the write fails (the old value stays).
    void setBool(const QString &key, bool value);
    void setText(const QString &key, const QString &value);
    void setReal(const QString &key, double value);
    void setJsonText(const QString &key, const QString &json);
    void remove(const QString &key);

    // The stored settings text, as the preferences were loaded or last written.
    const StoredDocument &settingsDocument() const;
    QCoro::Task<void> writeSettingsText(QByteArray text);
    std::optional<QString> keepSettingsAside();

private:
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace quorvel
