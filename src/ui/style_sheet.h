#pragma once

#include <QString>

namespace velmora {

// The application style sheet used when no style file lies beside the program.
QString builtin_style_sheet();

}  // namespace velmora
