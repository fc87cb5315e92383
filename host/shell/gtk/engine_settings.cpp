#include "host/shell/gtk/engine_settings.hpp"

namespace tovanel::shell {

void apply_engine_settings(WebKitSettings* settings) {
  // The page draws text, a few pictures and short opacity fades: the CPU
  // paints that in time. Composited drawing keeps a GL context and its
  // buffers in the web process (about 64 MB with Mesa's software GL, where
  // no GPU is there) and costs half a second of start-up to set up.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

} // namespace tovanel::shell
