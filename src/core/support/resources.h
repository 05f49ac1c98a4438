#pragma once
// The resource folder: base of every relative resource path (translations, styles) and the
// folder that receives the error log. It is the folder of the running executable.

#include <QString>

namespace velmora {

QString resource_folder();
QString resource_path(const QString& relative);
// Tests point the program at a folder of their own.
void set_resource_folder(const QString& folder);

}  // namespace velmora
