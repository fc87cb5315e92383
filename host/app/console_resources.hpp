#pragma once
// The console's files, as both shells ask for them.
#include "host/shell/page_resource.hpp"

namespace tovanel::app {

/// Answers from the interface compiled into the program; the asset handler's
/// diagnostics go to the standard error stream.
shell::ResourceHandler console_resources();

} // namespace tovanel::app
