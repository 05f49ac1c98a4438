// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Process-wide translation service. Every visible text passes through i18n::tr.
//
// Two kinds of key: a lookup key ("menu.file": two or more lower-case words joined by single
// dots) whose default is the English text and whose German text lives in i18n/de.json; and a
// text key (the English text itself) whose default is the German text.
//
// tr() may be called from any thread; set_language() from the GUI thread only.

#include <QString>

namespace velmora::i18n {

inline constexpr const char* SETTINGS_KEY = "app/language";
// Settings › Language › "All texts and numbers in this language", "true" or "false".
inline constexpr const char* ONE_LANGUAGE_KEY = "app/one_language";
// A translation file holds some 30 KB; a larger one is refused unread.
inline constexpr qint64 MAX_TRANSLATION_FILE_BYTES = 1024 * 1024;

// Loads i18n/en.json and i18n/de.json from `i18n_folder` and reads the stored language, or
// takes `language` without storing it (the command line speaks English, with its fixed texts:
// the one-language option is then off). A missing file gives an
// empty table; a file that cannot be used (not a regular file, too large, not strict JSON, no
// object) is reported once on standard error and in the error log, and the texts built into the
// program for its language apply. The application identity for QSettings must be set before
// this runs. May be called again (tests do) to reload.
void initialize(const QString& i18n_folder, const QString& language = QString());

QString tr(const QString& key, const QString& default_text = QString());
QString get_language();
// Anything but "en" or "de" becomes "en". Stores the choice at once.
void set_language(const QString& code);

bool is_lookup_key(const QString& key);

// The one-language option. Off (the default), the texts the program fixes in one language stay
// as they are in both: the scan's and the optimizer's German texts, a few German labels, the
// charts' texts in the language of the start, and numbers with the decimal point. On, they follow
// the language shown, and so do the numbers ("1.234,50" in German). Stores the choice at once.
bool one_language();
void set_one_language(bool on);

// The key's text in the language shown: that language's translation file, else `english` or
// `german`. Never the other language's text: what the one-language option shows.
QString language_text(const QString& key, const QString& english, const QString& german);
// A text the program shows in German in both languages: `german` unless the option is on, then
// language_text.
QString fixed_german(const QString& key, const QString& english, const QString& german);
// The same for a text shown in English in both languages.
QString fixed_english(const QString& key, const QString& english, const QString& german);

}  // namespace velmora::i18n
