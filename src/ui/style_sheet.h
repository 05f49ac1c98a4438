// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace velmora {

// The application style sheet used when no style file lies beside the program.
QString builtin_style_sheet();

// Whether Qt's style sheet parser accepts the text (it only warns otherwise, and then drops
// the whole sheet). Needs a QApplication; GUI thread only.
bool style_sheet_parses(const QString& sheet);

}  // namespace velmora
