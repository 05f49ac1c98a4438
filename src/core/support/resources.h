// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The resource folder: base of every relative resource path (translations, styles). A program
// run from its build folder (or any copy with "i18n" beside it) finds them beside the
// executable; an installed one in <prefix>/share/velmora, reached from <prefix>/bin.

#include <QString>

namespace velmora {

struct ResourceLocation {
    QString folder;
    // True for the install layout: the folder belongs to the system, not to the user.
    bool installed = false;
};

// Where the resources of an executable lying in `executable_folder` are: beside it when it
// holds "i18n", else the install layout's data folder when that exists, else beside it.
ResourceLocation locate_resources(const QString& executable_folder);

QString resource_folder();
QString resource_path(const QString& relative);
bool resources_installed();
// Tests point the program at a folder of their own (never an installed one).
void set_resource_folder(const QString& folder);

}  // namespace velmora
