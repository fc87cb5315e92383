#pragma once
// Owners for the GLib references the shell holds (see host/common/owner.hpp),
// so that every path out of a function, errors included, gives them back.
#include <glib-object.h>

#include "host/common/owner.hpp"

namespace tovanel::shell {

/// One reference to a GObject (or anything g_object_unref takes).
template <class T> using ObjectRef = Owner<T*, &g_object_unref>;
using BytesRef = Owner<GBytes*, &g_bytes_unref>;
using ErrorRef = Owner<GError*, &g_error_free>;
/// A string GLib allocated.
using GText = Owner<gchar*, &g_free>;

/// The message of a GLib error, or `otherwise` when there is none.
inline const char* error_message(const ErrorRef& error, const char* otherwise) {
  return error && error->message != nullptr ? error->message : otherwise;
}

} // namespace tovanel::shell
