// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The records that widgets carry in signals and item data.

#include <QMetaType>

#include <optional>

#include "core/model/models.h"

// A portfolio choice has no order; Qt would otherwise try to instantiate std::variant's operator<.
namespace QTypeTraits {
template <>
struct has_operator_less_than<velmora::PortfolioSelection> : std::false_type {};
template <>
struct has_operator_less_than<std::optional<velmora::PortfolioSelection>> : std::false_type {};
}  // namespace QTypeTraits

Q_DECLARE_METATYPE(velmora::PositionPtr)
Q_DECLARE_METATYPE(velmora::OptimizedPortfolioPtr)
Q_DECLARE_METATYPE(velmora::PortfolioSelection)
Q_DECLARE_METATYPE(std::optional<velmora::PortfolioSelection>)
