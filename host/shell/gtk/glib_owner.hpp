#pragma once
// Owners for the GLib references the shell holds, so that every path out of a
// function, errors included, gives them back.
#include <memory>

#include <glib-object.h>

namespace tovanel::shell {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct BytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct TextFree {
  void operator()(gchar* text) const { g_free(text); }
};

/// One reference to a GObject (or anything g_object_unref takes).
template <class T> using ObjectRef = std::unique_ptr<T, ObjectUnref>;
using BytesRef = std::unique_ptr<GBytes, BytesUnref>;
using ErrorRef = std::unique_ptr<GError, ErrorFree>;
/// A string GLib allocated.
using GText = std::unique_ptr<gchar, TextFree>;

/// The message of a GLib error, or `otherwise` when there is none.
inline const char* error_message(const ErrorRef& error, const char* otherwise) {
  return error != nullptr && error->message != nullptr ? error->message : otherwise;
}

} // namespace tovanel::shell
