// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text of the window kept as its lookup key and English default, so it can be re-read on a
// language switch.

#include <QString>

namespace velmora::ui {

struct TrText {
    const char* key;
    const char* text;
    QString tr() const;
};

}  // namespace velmora::ui
