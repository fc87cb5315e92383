#pragma once
// The engine settings the console's web view runs with, beyond the browser
// rules every window keeps: what WebKitGTK does by default for any web page
// that the console's few small screens do not need.
#include <webkit2/webkit2.h>

namespace tovanel::shell {

/// Sets them on the view's settings, before its first load.
void apply_engine_settings(WebKitSettings* settings);

} // namespace tovanel::shell
