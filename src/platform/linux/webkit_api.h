#pragma once
// The system's web engine (WebKitGTK 4.1) and the toolkit calls its pages
// use, loaded on first use: the engine binary names none of these entry
// points, so a run without pages never loads the library. Its headers give
// the types and signatures only; every call goes through this table.
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <cstdint>

// The printer list of GTK's Unix printing, whose header is not on the
// include path; declared as that header does (only their types are used).
extern "C" {
typedef struct _GtkPrinter GtkPrinter;
typedef gboolean (*GtkPrinterFunc)(GtkPrinter* printer, gpointer data);
void gtk_enumerate_printers(GtkPrinterFunc func, gpointer data, GDestroyNotify destroy, gboolean wait);
gboolean gtk_printer_is_default(GtkPrinter* printer);
}

namespace quarix::platform {

// The entries by name; `api().name(...)` calls the library's `name`.
#define QUARIX_WEBKIT_ENTRIES(X)                                                                                     \
  X(g_object_ref) X(g_object_unref) X(g_signal_connect_data) X(g_signal_handlers_disconnect_matched) X(g_free)       \
  X(g_filename_to_uri) X(g_error_free) X(gtk_offscreen_window_new) X(gtk_offscreen_window_get_surface)               \
  X(gtk_window_resize) X(gtk_widget_set_size_request) X(gtk_container_add) X(gtk_widget_show_all)                    \
  X(gtk_widget_destroy) X(gtk_widget_get_window) X(gtk_widget_grab_focus) X(gtk_widget_get_allocated_width)         \
  X(gtk_widget_get_allocated_height) X(gtk_main_do_event) X(gdk_event_new) X(gdk_event_free) X(gdk_event_set_device) \
  X(gdk_display_get_default) X(gdk_display_get_default_seat) X(gdk_seat_get_pointer) X(gdk_seat_get_keyboard)       \
  X(gdk_unicode_to_keyval) X(cairo_image_surface_create) X(cairo_image_surface_get_data)                            \
  X(cairo_image_surface_get_stride) X(cairo_create) X(cairo_set_source_surface) X(cairo_set_source_rgb)             \
  X(cairo_paint) X(cairo_destroy) X(cairo_surface_flush) X(cairo_surface_destroy) X(cairo_surface_status)           \
  X(webkit_website_data_manager_new) X(webkit_web_context_new_with_website_data_manager)                           \
  X(webkit_web_context_set_sandbox_enabled) X(webkit_web_view_new_with_context) X(webkit_web_view_get_settings)      \
  X(webkit_settings_set_hardware_acceleration_policy) X(webkit_web_view_load_uri) X(webkit_web_view_load_html)      \
  X(webkit_web_view_evaluate_javascript) X(webkit_web_view_stop_loading) X(webkit_hit_test_result_context_is_link)  \
  X(webkit_hit_test_result_get_link_uri) X(gtk_plug_new) X(gtk_window_set_default_size)                             \
  X(webkit_web_view_evaluate_javascript_finish) X(jsc_value_to_string) X(jsc_value_is_undefined)                     \
  X(jsc_value_is_null) X(webkit_web_view_can_go_back) X(webkit_web_view_can_go_forward)                             \
  X(webkit_web_view_go_back) X(webkit_web_view_go_forward) X(webkit_web_view_reload) X(webkit_web_view_get_uri)      \
  X(webkit_web_view_get_title) X(webkit_web_view_get_estimated_load_progress) X(webkit_web_view_get_main_resource)  \
  X(webkit_web_resource_get_response) X(webkit_uri_response_get_status_code) X(webkit_web_view_get_tls_info)        \
  X(webkit_web_view_set_zoom_level) X(webkit_web_view_get_snapshot) X(webkit_web_view_get_snapshot_finish)          \
  X(cairo_image_surface_get_width) X(cairo_image_surface_get_height) X(webkit_print_operation_new)                  \
  X(webkit_print_operation_set_print_settings) X(webkit_print_operation_print)                                       \
  X(webkit_print_operation_run_dialog) X(gtk_print_settings_new) X(gtk_print_settings_set)                           \
  X(gtk_print_settings_set_printer) X(webkit_web_context_get_website_data_manager)                                   \
  X(webkit_website_data_manager_clear) X(webkit_website_data_manager_clear_finish) \
  X(gdk_window_show) X(gdk_display_flush) X(webkit_navigation_action_get_request) X(webkit_uri_request_get_uri) X(g_quark_to_string) \
  X(gtk_enumerate_printers) X(gtk_printer_is_default) X(gdk_event_get_pointer_emulated) X(gdk_event_get_time) \
  X(webkit_web_view_get_user_content_manager) X(webkit_user_content_manager_register_script_message_handler) \
  X(webkit_user_script_new) X(webkit_user_content_manager_add_script) X(webkit_user_script_unref)

struct WebKitApi {
#define QUARIX_DECLARE_ENTRY(name) decltype(&::name) name = nullptr;
  QUARIX_WEBKIT_ENTRIES(QUARIX_DECLARE_ENTRY)
#undef QUARIX_DECLARE_ENTRY
  bool loaded = false;
};

const WebKitApi& api();

// Runs the toolkit until `done` is set or `limitMs` passed; false when the
// time ran out.
bool pumpUntil(const bool& done, int32_t limitMs);

}  // namespace quarix::platform
