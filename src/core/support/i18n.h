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

// Loads i18n/en.json and i18n/de.json from `i18n_folder` and reads the stored language.
// The application identity for QSettings must be set before this runs. May be called again
// (tests do) to reload.
void initialize(const QString& i18n_folder);

QString tr(const QString& key, const QString& default_text = QString());
QString get_language();
// Anything but "en" or "de" becomes "en". Stores the choice at once.
void set_language(const QString& code);
// The same for this process only, nothing stored: the command line speaks English whatever the
// window was last set to.
void use_language(const QString& code);

bool is_lookup_key(const QString& key);

}  // namespace velmora::i18n
