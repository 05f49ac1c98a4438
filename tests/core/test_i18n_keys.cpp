// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>
#include <tuple>

#include "core/support/i18n.h"

// Every lookup key that the sources pass to tr() (or to the one-language texts) as a literal must
// have a text in both translation files; keys built at run time cannot be found this way.

namespace {

const QString SOURCE_ROOT = QStringLiteral(VELMORA_SOURCE_DIR);

QJsonObject read_table(const QString& name) {
    QFile f(SOURCE_ROOT + "/i18n/" + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Lookup key -> the first file and line that uses it.
std::map<QString, QString> lookup_keys_in_sources() {
    static const QRegularExpression call(R"re(\b(?:tr|fixed_german|fixed_english|language_text)\s*\(\s*(?:QStringLiteral\s*\(\s*)?"((?:[^"\\]|\\.)*)")re");
    std::map<QString, QString> keys;
    QDirIterator it(SOURCE_ROOT + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            const QString key = match.captured(1);
            if (!velmora::i18n::is_lookup_key(key) || keys.count(key)) continue;
            const auto line = text.left(match.capturedStart()).count('\n') + 1;
            keys[key] = f.fileName().mid(SOURCE_ROOT.size() + 1) + ":" + QString::number(line);
        }
    }
    return keys;
}

}  // namespace

TEST(TranslationKeys, EveryLookupKeyInTheSourcesHasAnEnglishAndAGermanText) {
    const auto keys = lookup_keys_in_sources();
    // Guards against walking the wrong folder: these keys are used since the first window.
    ASSERT_TRUE(keys.count("menu.file")) << "no sources found below " << SOURCE_ROOT.toStdString();
    ASSERT_TRUE(keys.count("ev.error_expired"));

    for (const char* file : {"en.json", "de.json"}) {
        const QJsonObject table = read_table(file);
        ASSERT_FALSE(table.isEmpty()) << file;
        for (const auto& [key, where] : keys) {
            const QJsonValue v = table.value(key);
            EXPECT_TRUE(v.isString() && !v.toString().isEmpty())
                << file << " has no text for \"" << key.toStdString() << "\" (used at " << where.toStdString() << ")";
        }
    }
}

TEST(TranslationKeys, BothFilesHoldTheSameLookupKeys) {
    const QJsonObject en = read_table("en.json"), de = read_table("de.json");
    ASSERT_FALSE(en.isEmpty());
    ASSERT_FALSE(de.isEmpty());
    for (const auto& [table, other, other_name] : {std::tuple{&en, &de, "de.json"}, std::tuple{&de, &en, "en.json"}})
        for (const QString& key : table->keys()) {
            if (!velmora::i18n::is_lookup_key(key)) continue;
            EXPECT_TRUE(other->contains(key)) << other_name << " lacks \"" << key.toStdString() << "\"";
        }
}
