// The animated page in a plain WebKitGTK window of 1280 x 720, the same web
// engine the browser class uses, without the engine: the page's own
// animation-frame rate here is what the engine's figure is set against.
//   bench_page_window ADDRESS SECONDS
#include <stdlib.h>
#include <webkit2/webkit2.h>

static gboolean quit(gpointer loop) {
  g_main_loop_quit(loop);
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(NULL, NULL)) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
  GtkWidget* view = webkit_web_view_new();
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  g_timeout_add(1000 * atoi(argv[2]), quit, loop);
  g_main_loop_run(loop);
  return 0;
}
