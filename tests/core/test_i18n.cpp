// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSettings>

#include "core/support/i18n.h"
#include "test_support.h"

using namespace velmora;
using velmora::test::ScopedResourceFolder;

namespace {

// Each test gets its own i18n folder and restores English afterwards.
class I18n : public ::testing::Test {
protected:
    void TearDown() override {
        i18n::set_language("en");
        i18n::initialize(QString());
    }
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
    EXPECT_EQ(i18n::tr("Language set to English.", "Sprache auf Englisch gesetzt."), "Sprache auf Englisch gesetzt.");
    EXPECT_EQ(i18n::tr("menu.file", "File"), "File");
    i18n::set_language("en");
    EXPECT_EQ(i18n::tr("Language set to English.", "Sprache auf Englisch gesetzt."), "Language set to English.");
    EXPECT_EQ(i18n::tr("menu.file", "File"), "File");
    EXPECT_EQ(i18n::tr("menu.unknown"), "menu.unknown");
}

TEST_F(I18n, LookupKeyPrefersCurrentTableThenEnglishTableThenDefault) {
    load(R"j({"menu.file": "File (en)", "menu.help": "Help (en)", "menu.bad": 7})j",
         R"({"menu.file": "Datei"})");
    i18n::set_language("de");
    EXPECT_EQ(i18n::tr("menu.file", "File"), "Datei");
    EXPECT_EQ(i18n::tr("menu.help", "Help"), "Help (en)");
    EXPECT_EQ(i18n::tr("menu.bad", "Bad"), "Bad");  // non-text members are ignored
    EXPECT_EQ(i18n::tr("menu.exit", "Exit"), "Exit");
    i18n::set_language("en");
    EXPECT_EQ(i18n::tr("menu.file", "File"), "File (en)");
}

TEST_F(I18n, BrokenOrListShapedFilesGiveEmptyTables) {
    for (const QByteArray& content : {QByteArray("[\"menu.file\", \"Datei\"]"), QByteArray("{\"menu.file\": "),
                                      QByteArray("\xff\xfe garbage")}) {
        load(QByteArray(), content);
        i18n::set_language("de");
        EXPECT_EQ(i18n::tr("menu.file", "File"), "File") << content.toStdString();
    }
}

TEST_F(I18n, StoredLanguageIsReadAtInitialisation) {
    const struct {
        const char* stored;
        const char* expected;
    } cases[] = {{"de", "de"}, {"en", "en"}, {"fr", "en"}, {"", "en"}};
    for (const auto& c : cases) {
        QSettings().setValue(i18n::SETTINGS_KEY, c.stored);
        load(QByteArray(), QByteArray());
        EXPECT_EQ(i18n::get_language(), c.expected) << c.stored;
    }
    QSettings().remove(i18n::SETTINGS_KEY);
    load(QByteArray(), QByteArray());
    EXPECT_EQ(i18n::get_language(), "en");
}

TEST_F(I18n, SetLanguageStoresTheChoiceAndRejectsUnknownCodes) {
    i18n::set_language("de");
    EXPECT_EQ(QSettings().value(i18n::SETTINGS_KEY).toString(), "de");
    i18n::set_language("fr");
    EXPECT_EQ(i18n::get_language(), "en");
    EXPECT_EQ(QSettings().value(i18n::SETTINGS_KEY).toString(), "en");
}

TEST(I18nKeys, LookupKeysAreDottedLowerCaseWords) {
    for (const char* k : {"menu.file", "menu.settings.tws", "progress.ib_scan_running", "a.b2"})
        EXPECT_TRUE(i18n::is_lookup_key(k)) << k;
    for (const char* k : {"Scan IB", "Language set to English.", "e.g. 127.0.0.1", "options.", "menu..file",
                          ".menu", "menu", "Menu.file", "menu.file "})
        EXPECT_FALSE(i18n::is_lookup_key(k)) << k;
}
