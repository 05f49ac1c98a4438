// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/support/i18n.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "core/support/bounded_file.h"
#include "core/support/error_log.h"
#include "core/support/json_reader.h"

namespace velmora::i18n {

namespace {

using Table = QHash<QString, QString>;

// Holds the English and German text tables and picks the text to show for a key. initialize reads
// both files, takes built-in tables for broken ones, publishes the pair and sets the language
// flags; lookups then fetch a shared pointer to the current pair and search it without a lock. A
// published pair is not changed: a reload swaps the pointer, and readers still using the old pair
// keep it alive. The language and the one-language option are separate atomics, written to
// QSettings by their setters.
struct Tables {
    Table en;
    Table de;
};

std::shared_mutex g_tables_mutex;
// Starts as an empty pair, not as null, so that tr works before initialize has run and falls
// through to the default text or the key.
std::shared_ptr<const Tables> g_tables = std::make_shared<Tables>();
std::atomic<bool> g_german{false};
std::atomic<bool> g_one_language{false};

// Built into the program from the same files, for a file beside it that cannot be used.
constexpr const char* BUILT_IN_FOLDER = ":/velmora/i18n";

// Members that are not texts are dropped, so looking up such a key falls back as if it were
// absent.
Table table_of(const QJsonObject& obj) {
    Table table;
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it.value().isString()) table.insert(it.key(), it.value().toString());
    return table;
}

Table built_in_table(const QString& language) {
    QFile file(QString::fromLatin1(BUILT_IN_FOLDER) + "/" + language + ".json");
    if (!file.open(QIODevice::ReadOnly)) return {};
    return table_of(QJsonDocument::fromJson(file.readAll()).object());
}

// A file beside the program: its table, nothing for a missing file, or what is wrong with it.
struct FileTable {
    std::optional<Table> table;
    FileRead read;
    std::optional<JsonFault> fault;
    bool list = false;  // JSON, but not an object of texts

    // True for a failed read other than a missing file, for a JSON fault and for a document that
    // is no object, since each of these leaves the table unset.
    bool broken() const { return !table && read.problem != FileRead::Problem::missing; }
};

FileTable load_file(const QString& path) {
    FileTable t;
    // Regular files only: a named pipe in its place would block the start.
    t.read = read_bounded_file(path, MAX_TRANSLATION_FILE_BYTES);
    if (!t.read.ok()) return t;
    const JsonRead json = read_json(t.read.bytes);
    if (!json.document) t.fault = json.fault;
    else if (!json.document->isObject()) t.list = true;
    else t.table = table_of(json.document->object());
    return t;
}

// Expects a broken table. The read is asked first, because fault and list are set only after a
// good read; what remains after both checks is the list case.
QString problem_of(const FileTable& t) {
    if (!t.read.ok()) return file_problem_text(t.read, MAX_TRANSLATION_FILE_BYTES);
    if (t.fault) return json_fault_text(*t.fault);
    return tr("i18n.error.not_object", "it holds no object of texts");
}

// Once per file, on standard error and in the error log, in the language now in use.
void report_broken(const QString& path, const FileTable& t) {
    const QString message = tr("i18n.error.broken_file",
                               "The translation file %1 cannot be used: %2. The built-in texts of its language apply.")
                                .arg(path, problem_of(t));
    std::fputs((message + "\n").toUtf8().constData(), stderr);
    std::fflush(stderr);
    append_error_log(message + "\n");
}

QString normalised(const QString& code) { return (code == "de") ? QStringLiteral("de") : QStringLiteral("en"); }

std::shared_ptr<const Tables> tables() {
    std::shared_lock lock(g_tables_mutex);
    return g_tables;
}

}  // namespace

// Each dot closes a word that must have characters, and the last word is checked at the end:
// "menu.file" passes with two words, while "menu", "menu..file", "menu." and "Open file" fail and
// are treated as text keys.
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

void initialize(const QString& i18n_folder, const QString& language) {
    const QString en_path = i18n_folder + "/en.json", de_path = i18n_folder + "/de.json";
    const FileTable en = load_file(en_path), de = load_file(de_path);
    auto loaded = std::make_shared<Tables>();
    loaded->en = en.table ? *en.table : en.broken() ? built_in_table("en") : Table{};
    loaded->de = de.table ? *de.table : de.broken() ? built_in_table("de") : Table{};
    {
        // Both files are read before the lock is taken, so it is held just for the swap and
        // lookups do not wait for the disk.
        std::unique_lock lock(g_tables_mutex);
        g_tables = std::move(loaded);
    }
    if (language.isEmpty()) {
        QSettings settings;
        g_german.store(normalised(settings.value(SETTINGS_KEY).toString()) == "de");
        g_one_language.store(settings.value(ONE_LANGUAGE_KEY).toString() == QLatin1String("true"));
    } else {
        g_german.store(normalised(language) == "de");
        g_one_language.store(false);
    }
    // Reporting comes last because the message itself goes through tr and needs the new tables and
    // language.
    if (en.broken()) report_broken(en_path, en);
    if (de.broken()) report_broken(de_path, de);
}

QString get_language() { return g_german.load() ? QStringLiteral("de") : QStringLiteral("en"); }

void set_language(const QString& code) {
    const QString lang = normalised(code);
    g_german.store(lang == "de");
    QSettings settings;
    settings.setValue(SETTINGS_KEY, lang);
    settings.sync();
}

// A lookup key tries the table of the shown language, then the English one, then the default, then
// the key itself. For a text key no table is searched: German shows the default if one was given,
// otherwise the key is the text.
QString tr(const QString& key, const QString& default_text) {
    const bool german = g_german.load();
    if (is_lookup_key(key)) {
        // The local pointer keeps the pair alive while the iterators below point into it, even if
        // initialize swaps the tables meanwhile.
        const auto t = tables();
        const Table& current = german ? t->de : t->en;
        if (auto it = current.constFind(key); it != current.constEnd()) return *it;
        if (auto it = t->en.constFind(key); it != t->en.constEnd()) return *it;
        return default_text.isNull() ? key : default_text;
    }
    if (german && !default_text.isNull()) return default_text;
    return key;
}

bool one_language() { return g_one_language.load(); }

void set_one_language(bool on) {
    g_one_language.store(on);
    QSettings settings;
    // Stored as text because initialize compares the setting with the text "true".
    settings.setValue(ONE_LANGUAGE_KEY, on ? QStringLiteral("true") : QStringLiteral("false"));
    settings.sync();
}

QString language_text(const QString& key, const QString& english, const QString& german) {
    const bool is_german = g_german.load();
    const auto t = tables();
    const Table& table = is_german ? t->de : t->en;
    if (auto it = table.constFind(key); it != table.constEnd()) return *it;
    return is_german ? german : english;
}

QString fixed_german(const QString& key, const QString& english, const QString& german) {
    // With the option off, the fixed text is returned without looking at the key or the tables.
    return g_one_language.load() ? language_text(key, english, german) : german;
}

QString fixed_english(const QString& key, const QString& english, const QString& german) {
    return g_one_language.load() ? language_text(key, english, german) : english;
}

}  // namespace velmora::i18n
