#include "ui/style_sheet.h"

namespace velmora {

QString builtin_style_sheet() { return QString(); }

}  // namespace velmora
