// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's own texts (standard dialog buttons such as Close, OK and Cancel, the file dialog) in the
// program's language: Qt's German catalogue is installed while the language is German.

#include <QString>

namespace velmora {

// Installs Qt's catalogue for `language` ("de") or removes it ("en" and anything else); without
// the catalogue file Qt's texts stay English.
void apply_qt_translations(const QString& language);

}  // namespace velmora
