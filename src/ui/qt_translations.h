#pragma once
// Qt's own texts (standard dialog buttons such as Close, OK and Cancel, the file dialog) in the
// program's language: Qt's German catalogue is installed while the language is German.

#include <QString>

namespace velmora {

// Installs Qt's catalogue for `language` ("de") or removes it ("en" and anything else). Returns
// whether Qt's texts are now in that language; without the catalogue file they stay English.
bool apply_qt_translations(const QString& language);

}  // namespace velmora
