// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/tr_text.h"

#include "core/support/i18n.h"

namespace velmora::ui {

QString TrText::tr() const { return i18n::tr(key, text); }

}  // namespace velmora::ui
