// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <sys/stat.h>

#include "core/support/i18n.h"
#include "core/support/shown_text.h"
#include "test_support.h"

using namespace velmora;
using velmora::test::ScopedResourceFolder;

namespace {

// Each test gets its own i18n folder and restores English afterwards.
class I18n : public ::testing::Test {
protected:
    // The language and the option outlive a test, in memory and in QSettings. set_language() also
    // stores "en", so the initialize() after it reads English again; the empty path replaces the
    // folder of the test, which is about to go.
    void TearDown() override {
        i18n::set_language("en");
        QSettings().remove(i18n::ONE_LANGUAGE_KEY);
        i18n::initialize(QString());
    }
    // A null array writes no file, which is how a test asks for a missing one; an empty but
    // non-null array would write an empty file. Files from an earlier load() in the same test stay
    // in the folder. The language comes from QSettings, so a test that wants another one sets it
    // after this call or stores it before.
    void load(const QByteArray& en, const QByteArray& de) {
        if (!en.isNull()) folder_.write("i18n/en.json", en);
        if (!de.isNull()) folder_.write("i18n/de.json", de);
        i18n::initialize(folder_.path() + "/i18n");
    }
    ScopedResourceFolder folder_;
};

}  // namespace

TEST_F(I18n, WithoutFilesTextKeysAndLookupKeysFallBackToTheirDefaults) {
    load(QByteArray(), QByteArray());
    i18n::set_language("de");
    // The first argument holds spaces and capitals, so it is no lookup key but the English text
    // itself, and the second argument is the German one.
    EXPECT_EQ(i18n::tr("Language set to English.", "Sprache auf Englisch gesetzt."), "Sprache auf Englisch gesetzt.");
    // For a lookup key the second argument is the default in both languages, so German shows
    // "File" here too.
    EXPECT_EQ(i18n::tr("menu.file", "File"), "File");
    i18n::set_language("en");
    EXPECT_EQ(i18n::tr("Language set to English.", "Sprache auf Englisch gesetzt."), "Language set to English.");
    EXPECT_EQ(i18n::tr("menu.file", "File"), "File");
    // Without a default the key itself is shown, which keeps a forgotten text visible.
    EXPECT_EQ(i18n::tr("menu.unknown"), "menu.unknown");
}

TEST_F(I18n, LookupKeyPrefersCurrentTableThenEnglishTableThenDefault) {
    load(R"j({"menu.file": "File (en)", "menu.help": "Help (en)", "menu.bad": 7})j",
         R"({"menu.file": "Datei"})");
    // Both tables are loaded by now, so a change of language needs no new initialize().
    i18n::set_language("de");
    EXPECT_EQ(i18n::tr("menu.file", "File"), "Datei");
    // de.json has no "menu.help", so the English table answers before the default "Help" gets its
    // turn.
    EXPECT_EQ(i18n::tr("menu.help", "Help"), "Help (en)");
    EXPECT_EQ(i18n::tr("menu.bad", "Bad"), "Bad");  // non-text members are ignored
    EXPECT_EQ(i18n::tr("menu.exit", "Exit"), "Exit");
    i18n::set_language("en");
    EXPECT_EQ(i18n::tr("menu.file", "File"), "File (en)");
}

// A file that cannot be used is said once, on standard error and in the error log, and the texts
// built into the program for its language apply: the window is not half English without notice.
TEST_F(I18n, BrokenFilesAreReportedOnceAndTheBuiltInTextsApply) {
    const QByteArray built_in_german = "Datei";
    const struct {
        const char* name;
        QByteArray content;  // null: a named pipe
        // A part of the English notice, looked for in the second reading below.
        const char* problem;
    } cases[] = {
        {"a list", "[\"menu.file\", \"Datei\"]", "it holds no object of texts"},
        {"cut short", "{\"menu.file\": \"Da", "the text ends in the middle of the data"},
        {"not UTF-8", "\xff\xfe garbage", "not valid JSON"},
        {"a key twice", R"({"menu.file": "Datei", "menu.file": "Akte"})", "holds the member \"menu.file\" twice"},
        {"too large", "{\"menu.file\": \"" + QByteArray(i18n::MAX_TRANSLATION_FILE_BYTES, 'x') + "\"}",
         "larger than 1 MB"},
        {"a named pipe", QByteArray(), "this is a named pipe, not a regular file"},
    };
    for (const auto& c : cases) {
        // A folder for each case keeps the files and the error log of earlier cases out of the
        // counts below.
        ScopedResourceFolder folder;
        const QString de = folder.path() + "/i18n/de.json";
        folder.write("i18n/en.json", R"j({"menu.help": "Help (en)"})j");
        // en.json has to be written first, because mkfifo() creates no parent folder. Opening a
        // pipe for reading normally blocks until a writer comes, so initialize() has to recognise
        // it beforehand or this test would hang.
        if (c.content.isNull()) ASSERT_EQ(mkfifo(QFile::encodeName(de).constData(), 0600), 0);
        else folder.write("i18n/de.json", c.content);
        // Stored directly and before initialize(), because the notice must already come out in the
        // language in use while the files are being read.
        QSettings().setValue(i18n::SETTINGS_KEY, "de");
        testing::internal::CaptureStderr();
        i18n::initialize(folder.path() + "/i18n");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(i18n::tr("menu.file", "File").toUtf8(), built_in_german) << c.name;
        // en.json is intact and holds "Help (en)", yet the built-in German text wins: a broken
        // German file does not hand its keys over to the English table.
        EXPECT_EQ(i18n::tr("menu.help", "Help"), "Hilfe") << c.name;
        // Said once, in German since German is in use, with the file and what is wrong.
        const QString said = QString::fromStdString(err);
        EXPECT_EQ(said.count("Die Übersetzungsdatei " + de), 1) << c.name << ": " << err;
        // The log is read before the second initialize() below, which reports the same file again.
        QFile log(folder.path() + "/error_log.txt");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(QString::fromUtf8(log.readAll()).count("Die Übersetzungsdatei " + de), 1) << c.name;
        // The same file, now said in English, with what is wrong with it.
        i18n::set_language("en");
        testing::internal::CaptureStderr();
        i18n::initialize(folder.path() + "/i18n");
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.problem), std::string::npos) << c.name;
    }
    QSettings().remove(i18n::SETTINGS_KEY);
}

// A file that is missing is the design's optional file: an empty table, nothing said.
TEST_F(I18n, MissingFilesAreEmptyTablesWithoutNotice) {
    // Capturing starts before load(), since notices are written during initialize().
    testing::internal::CaptureStderr();
    load(QByteArray(), QByteArray());
    EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
    i18n::set_language("de");
    // The default "File" and not the built-in "Datei": a missing file leaves an empty table, while
    // a broken one brings in the built-in texts.
    EXPECT_EQ(i18n::tr("menu.file", "File"), "File");
}

TEST_F(I18n, StoredLanguageIsReadAtInitialisation) {
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {{"de", "de"}, {"en", "en"}, {"fr", "en"}, {"", "en"}};
    // Only the two known codes count; "fr" and the empty text both end in English. load() writes
    // no file here and serves to run initialize() again.
    for (const auto& c : cases) {
        QSettings().setValue(i18n::SETTINGS_KEY, c.stored);
        load(QByteArray(), QByteArray());
        EXPECT_EQ(i18n::get_language(), c.expected) << c.stored;
    }
    // No stored value at all is a different case from the empty text above, with the same result.
    QSettings().remove(i18n::SETTINGS_KEY);
    load(QByteArray(), QByteArray());
    EXPECT_EQ(i18n::get_language(), "en");
}

TEST_F(I18n, SetLanguageStoresTheChoiceAndRejectsUnknownCodes) {
    i18n::set_language("de");
    EXPECT_EQ(QSettings().value(i18n::SETTINGS_KEY).toString(), "de");
    // The language was German until here, so an unknown code does not keep the current language:
    // it switches to English and stores "en" in place of the rejected code.
    i18n::set_language("fr");
    EXPECT_EQ(i18n::get_language(), "en");
    EXPECT_EQ(QSettings().value(i18n::SETTINGS_KEY).toString(), "en");
}

TEST_F(I18n, OneLanguageOptionIsStoredAndReadAtInitialisation) {
    const struct {
        const char* stored;  // null: no value
        bool on;
    } cases[] = {{"true", true}, {"false", false}, {"", false}, {"yes", false}, {nullptr, false}};
    // Only the text "true" turns the option on; "yes", an empty text and a missing value leave it
    // off.
    for (const auto& c : cases) {
        if (c.stored) QSettings().setValue(i18n::ONE_LANGUAGE_KEY, c.stored);
        else QSettings().remove(i18n::ONE_LANGUAGE_KEY);
        load(QByteArray(), QByteArray());
        EXPECT_EQ(i18n::one_language(), c.on) << (c.stored ? c.stored : "(none)");
    }
    i18n::set_one_language(true);
    EXPECT_EQ(QSettings().value(i18n::ONE_LANGUAGE_KEY).toString(), "true");
    // Reading the settings again shows that what set_one_language() writes is what initialize()
    // understands.
    load(QByteArray(), QByteArray());
    EXPECT_TRUE(i18n::one_language());
    // The command line keeps the fixed texts whatever the window stored.
    i18n::initialize(folder_.path() + "/i18n", "en");
    EXPECT_FALSE(i18n::one_language());
    i18n::set_one_language(false);
    EXPECT_EQ(QSettings().value(i18n::ONE_LANGUAGE_KEY).toString(), "false");
}

// Off, a fixed text reads the same in both languages; on, it is the language's own text, and a
// German one never falls back to the English file.
TEST_F(I18n, FixedTextsFollowTheLanguageOnlyWithTheOneLanguageOption) {
    // "quick.y" is left out of de.json on purpose, to show what German does when its own table
    // lacks the text.
    load(R"j({"quick.x": "X (en)", "quick.y": "Y (en)"})j", R"j({"quick.x": "X (de)"})j");
    const struct {
        bool on;
        const char* language;
        const char* german_fixed_x;
        const char* english_fixed_x;
        // With the option on and German in use, "quick.y" gives the German text from the call,
        // "Y-de", although en.json has "Y (en)".
        const char* german_fixed_y;
    } cases[] = {
        {false, "en", "X-de", "X-en", "Y-de"},
        {false, "de", "X-de", "X-en", "Y-de"},
        {true, "en", "X (en)", "X (en)", "Y (en)"},
        {true, "de", "X (de)", "X (de)", "Y-de"},
    };
    for (const auto& c : cases) {
        i18n::set_one_language(c.on);
        i18n::set_language(c.language);
        const std::string where = std::string(c.on ? "on, " : "off, ") + c.language;
        // Both functions take the key, the English text and the German text in this order; they
        // differ in which text they show while the option is off.
        EXPECT_EQ(i18n::fixed_german("quick.x", "X-en", "X-de"), c.german_fixed_x) << where;
        EXPECT_EQ(i18n::fixed_english("quick.x", "X-en", "X-de"), c.english_fixed_x) << where;
        EXPECT_EQ(i18n::fixed_german("quick.y", "Y-en", "Y-de"), c.german_fixed_y) << where;
    }
}

TEST_F(I18n, MessagesAndNumbersFollowTheLanguageOnlyWithTheOneLanguageOption) {
    const Message none_in_range{MessageCode::OptNoOptionsInDeltaRange, {{"delta_min", -0.4}, {"delta_max", -0.05}}};
    const struct {
        bool on;
        const char* language;
        // Words and numbers are chosen separately: with the option off, messages are German but
        // keep the decimal point, whatever the language. Only the last row brings the decimal
        // comma, so -0.05 reads -0,05.
        TextLanguage words;
        NumberConvention numbers;
        const char* shown;
    } cases[] = {
        {false, "en", TextLanguage::German, NumberConvention::English, "Keine Optionen im Delta-Bereich [-0.4, -0.05]."},
        {false, "de", TextLanguage::German, NumberConvention::English, "Keine Optionen im Delta-Bereich [-0.4, -0.05]."},
        {true, "en", TextLanguage::English, NumberConvention::English, "No options in the delta range [-0.4, -0.05]."},
        {true, "de", TextLanguage::German, NumberConvention::German, "Keine Optionen im Delta-Bereich [-0,4, -0,05]."},
    };
    for (const auto& c : cases) {
        i18n::set_one_language(c.on);
        i18n::set_language(c.language);
        const std::string where = std::string(c.on ? "on, " : "off, ") + c.language;
        EXPECT_EQ(i18n::message_language(), c.words) << where;
        EXPECT_EQ(i18n::shown_numbers(), c.numbers) << where;
        EXPECT_EQ(i18n::shown_message(none_in_range), c.shown) << where;
    }
}

TEST(I18nKeys, LookupKeysAreDottedLowerCaseWords) {
    // Accepted keys have at least two parts joined by dots, made of lower-case letters, digits and
    // underscores.
    for (const char* k : {"menu.file", "menu.settings.tws", "progress.ib_scan_running", "a.b2"})
        EXPECT_TRUE(i18n::is_lookup_key(k)) << k;
    // Each of these breaks the form in one way or more: a capital or a space, no dot, or an empty
    // part before, between or after dots. tr() treats such a text as the English wording, so a
    // mistyped key would be shown to the user as it is.
    for (const char* k : {"Scan IB", "Language set to English.", "e.g. 127.0.0.1", "options.", "menu..file",
                          ".menu", "menu", "Menu.file", "menu.file "})
        EXPECT_FALSE(i18n::is_lookup_key(k)) << k;
}
