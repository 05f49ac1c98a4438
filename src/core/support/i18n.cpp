// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/i18n.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace velmora::i18n {

namespace {

using Table = QHash<QString, QString>;

struct Tables {
    Table en;
    Table de;
};

std::shared_mutex g_tables_mutex;
std::shared_ptr<const Tables> g_tables = std::make_shared<Tables>();
std::atomic<bool> g_german{false};

Table load_table(const QString& path) {
    Table table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return table;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return table;
    const QJsonObject obj = doc.object();
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it.value().isString()) table.insert(it.key(), it.value().toString());
    return table;
}

QString normalised(const QString& code) { return (code == "de") ? QStringLiteral("de") : QStringLiteral("en"); }

std::shared_ptr<const Tables> tables() {
    std::shared_lock lock(g_tables_mutex);
    return g_tables;
}

}  // namespace

bool is_lookup_key(const QString& key) {
    int words = 1;
    bool word_has_chars = false;
    for (QChar c : key) {
        if (c == '.') {
            if (!word_has_chars) return false;
            ++words;
            word_has_chars = false;
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
            word_has_chars = true;
        } else {
            return false;
        }
    }
    return words >= 2 && word_has_chars;
}

void initialize(const QString& i18n_folder) {
    auto loaded = std::make_shared<Tables>();
    loaded->en = load_table(i18n_folder + "/en.json");
    loaded->de = load_table(i18n_folder + "/de.json");
    {
        std::unique_lock lock(g_tables_mutex);
        g_tables = std::move(loaded);
    }
    QSettings settings;
    g_german.store(normalised(settings.value(SETTINGS_KEY).toString()) == "de");
}

QString get_language() { return g_german.load() ? QStringLiteral("de") : QStringLiteral("en"); }

void set_language(const QString& code) {
    const QString lang = normalised(code);
    g_german.store(lang == "de");
    QSettings settings;
    settings.setValue(SETTINGS_KEY, lang);
    settings.sync();
}

void use_language(const QString& code) { g_german.store(normalised(code) == "de"); }

QString tr(const QString& key, const QString& default_text) {
    const bool german = g_german.load();
    if (is_lookup_key(key)) {
        const auto t = tables();
        const Table& current = german ? t->de : t->en;
        if (auto it = current.constFind(key); it != current.constEnd()) return *it;
        if (auto it = t->en.constFind(key); it != t->en.constEnd()) return *it;
        return default_text.isNull() ? key : default_text;
    }
    if (german && !default_text.isNull()) return default_text;
    return key;
}

}  // namespace velmora::i18n
