// bare-window: the floor the console's start-up and memory figures are held
// against. It is the least any GTK + WebKitGTK program pays to show a page:
// one 800 × 600 window whose web view loads one static page from a custom URI
// scheme. The page draws "Starting..." where the console's start screen draws
// it, in the same colours, so that one outside probe times both the same way.
#include <cstdio>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr char kPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>Bare window</title></head>
<body style="margin:0;background:rgb(47,47,47);color:rgb(246,246,246);
font:12px/16px Inter,Avenir,Helvetica,Arial,sans-serif">
<p style="position:absolute;top:484px;left:0;right:0;margin:0;text-align:center">Starting...</p>
</body></html>)html";

void serve(WebKitURISchemeRequest* request, gpointer) {
  constexpr gssize size = sizeof kPage - 1;
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, size, nullptr);
  webkit_uri_scheme_request_finish(request, stream, size, "text/html");
  g_object_unref(stream);
}

} // namespace

int main() {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("bare-window: cannot open a display\n", stderr);
    return 1;
  }
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "floor", &serve, nullptr, nullptr);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://page/");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare window");
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
