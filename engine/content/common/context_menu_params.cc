/*
 * Defines memberwise copying out of line; declaring it suppresses implicit moves, so std::move on
 * a value copies too.
 */
#include "engine/content/common/context_menu_params.h"

namespace content {

ContextMenuParams::ContextMenuParams() = default;
ContextMenuParams::ContextMenuParams(const ContextMenuParams&) = default;
ContextMenuParams& ContextMenuParams::operator=(const ContextMenuParams&) = default;
ContextMenuParams::~ContextMenuParams() = default;

}  // namespace content
