/*
 * Turns WebKitGTK's callback-style calls into ones that return an answer, and starts print jobs.
 * For scripts, snapshots and cache clearing, a heap-allocated state goes to the engine as callback
 * data, the toolkit is pumped until the callback marks it done, and the result is moved out to the
 * caller. If time runs out first, ownership passes to the callback, which frees the state when it
 * finally comes. Printing has no such wait for an outcome.
 */
#include "platform/linux/webkit_page_calls.h"

#include <memory>

namespace quarix::platform {
namespace {

// How long a snapshot, a cache clearing or the start of a print may take.
constexpr int32_t kAnswerLimitMs = 10000;

// The state of one waited call. The callback may come after the wait gave
// up, so it is shared with the callback and freed by whichever ends last.
template <typename Result>
struct Pending {
  // Set by the callback; the condition that ends the pumping in `wait`.
  bool done = false;
  // Set by `wait` when it gives up; from then on the callback is the sole owner.
  bool abandoned = false;
  Result result{};
};

// Each callback calls this once, and must not touch the state after a null return, as it is
// already deleted. `done` is set before the caller fills in `result`, which works because the
// callback runs inside the pumping: `wait` looks at the result only after the callback has
// returned.
template <typename Result>
Pending<Result>* finish(gpointer data) {
  auto* pending = static_cast<Pending<Result>*>(data);
  pending->done = true;
  if (pending->abandoned) {
    delete pending;
    return nullptr;
  }
  return pending;
}

// Waits for the callback; on time out the state is left for the callback.
template <typename Result>
bool wait(Pending<Result>* pending, int32_t limitMs, Result& result) {
  if (!pumpUntil(pending->done, limitMs)) {
    pending->abandoned = true;
    return false;
  }
  result = std::move(pending->result);
  delete pending;
  return true;
}

// The engine's finish call comes first, even for an abandoned wait, because the value and error it
// hands over must be released either way. An undefined or null value leaves `hasValue` unset, so a
// script without a result differs from one that gave an empty string.
void onEvaluated(GObject* view, GAsyncResult* outcome, gpointer data) {
  const WebKitApi& w = api();
  GError* error = nullptr;
  JSCValue* value = w.webkit_web_view_evaluate_javascript_finish(reinterpret_cast<WebKitWebView*>(view), outcome, &error);
  auto* pending = finish<ScriptAnswer>(data);
  if (pending != nullptr) {
    ScriptAnswer& answer = pending->result;
    answer.finished = true;
    if (error != nullptr) {
      answer.failed = true;
      answer.text = error->message != nullptr ? error->message : "the script failed";
    } else if (value != nullptr && !w.jsc_value_is_undefined(value) && !w.jsc_value_is_null(value)) {
      char* text = w.jsc_value_to_string(value);
      answer.hasValue = true;
      answer.text = text != nullptr ? text : "";
      w.g_free(text);
    }
  }
  if (error != nullptr) w.g_error_free(error);
  if (value != nullptr) w.g_object_unref(value);
}

// Width and height stay 0 when the snapshot failed, which is how `snapshotPage` tells.
struct Picture {
  std::vector<uint8_t> rgba;
  int32_t width = 0;
  int32_t height = 0;
};

void onSnapshot(GObject* view, GAsyncResult* outcome, gpointer data) {
  const WebKitApi& w = api();
  GError* error = nullptr;
  cairo_surface_t* surface = w.webkit_web_view_get_snapshot_finish(reinterpret_cast<WebKitWebView*>(view), outcome, &error);
  auto* pending = finish<Picture>(data);
  if (pending != nullptr && surface != nullptr && w.cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    w.cairo_surface_flush(surface);
    Picture& picture = pending->result;
    picture.width = w.cairo_image_surface_get_width(surface);
    picture.height = w.cairo_image_surface_get_height(surface);
    argbToRgba(w.cairo_image_surface_get_data(surface), w.cairo_image_surface_get_stride(surface), picture.width,
               picture.height, picture.rgba);
  }
  if (surface != nullptr) w.cairo_surface_destroy(surface);
  if (error != nullptr) w.g_error_free(error);
}

void onCleared(GObject* manager, GAsyncResult* outcome, gpointer data) {
  const WebKitApi& w = api();
  GError* error = nullptr;
  const bool cleared =
      w.webkit_website_data_manager_clear_finish(reinterpret_cast<WebKitWebsiteDataManager*>(manager), outcome, &error);
  if (error != nullptr) w.g_error_free(error);
  if (auto* pending = finish<bool>(data)) pending->result = cleared;
}

}  // namespace

void argbToRgba(const uint8_t* data, int stride, int32_t width, int32_t height, std::vector<uint8_t>& rgba) {
  // Widened before multiplying, so that a large picture does not overflow 32 bits.
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  uint8_t* out = rgba.data();
  for (int32_t row = 0; row < height; ++row) {
    // Rows start `stride` bytes apart, which may exceed `width * 4`; the output has no such gaps.
    const uint8_t* in = data + static_cast<ptrdiff_t>(row) * stride;
    for (int32_t column = 0; column < width; ++column, in += 4, out += 4) {
      // Cairo keeps native-endian ARGB words: B, G, R, A in memory here.
      out[0] = in[2];
      // The word 0x80402010 lies in memory as 10 20 40 80 and comes out as 40 20 10 FF.
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 0xFF;
    }
  }
}

ScriptAnswer evaluateInPage(WebKitWebView* view, const std::string& source, int32_t limitMs) {
  auto* pending = new Pending<ScriptAnswer>;
  // No cancellable is passed, so a script that outlasts the limit is not stopped; its late
  // callback frees `pending`.
  api().webkit_web_view_evaluate_javascript(view, source.c_str(), static_cast<gssize>(source.size()), nullptr,
                                            nullptr, nullptr, onEvaluated, pending);
  ScriptAnswer answer;
  if (!wait(pending, limitMs, answer)) return ScriptAnswer{};
  return answer;
}

bool snapshotPage(WebKitWebView* view, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
  auto* pending = new Pending<Picture>;
  api().webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                     onSnapshot, pending);
  Picture picture;
  // The wait also succeeds when the engine reported an error, hence the size check. The caller's
  // outputs are written only on success.
  if (!wait(pending, kAnswerLimitMs, picture) || picture.width <= 0 || picture.height <= 0) return false;
  rgba = std::move(picture.rgba);
  width = picture.width;
  height = picture.height;
  return true;
}

bool hasDefaultPrinter() {
  bool found = false;
  const GtkPrinterFunc check = [](GtkPrinter* printer, gpointer data) -> gboolean {
    // FALSE goes on to the next printer, TRUE ends the listing.
    if (!api().gtk_printer_is_default(printer)) return FALSE;
    *static_cast<bool*>(data) = true;
    return TRUE;
  };
  // Waits while the print systems list their printers.
  api().gtk_enumerate_printers(check, &found, nullptr, TRUE);
  return found;
}

bool printPage(WebKitWebView* view, GtkWidget* window, bool prompt, const std::string& pdfPath, std::string& why) {
  const WebKitApi& w = api();
  WebKitPrintOperation* operation = w.webkit_print_operation_new(view);
  if (operation == nullptr) {
    why = "the page cannot be printed";
    return false;
  }
  // A path takes precedence over `prompt`: the job then goes to the file without a dialog.
  if (!pdfPath.empty()) {
    gchar* uri = w.g_filename_to_uri(pdfPath.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
      w.g_object_unref(operation);
      why = "'" + pdfPath + "' is no absolute file path";
      return false;
    }
    // The toolkit's own file printer writes the PDF.
    GtkPrintSettings* settings = w.gtk_print_settings_new();
    w.gtk_print_settings_set_printer(settings, "Print to File");
    w.gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    w.gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    w.g_free(uri);
    w.webkit_print_operation_set_print_settings(operation, settings);
    w.g_object_unref(settings);
  }
  if (prompt && pdfPath.empty()) {
    // The dialog holds the toolkit's loop until the user answers.
    w.webkit_print_operation_run_dialog(operation, reinterpret_cast<GtkWindow*>(window));
  } else {
    w.webkit_print_operation_print(operation);
  }
  // The operation keeps itself alive until the job is handed on.
  w.g_object_unref(operation);
  // True means the job was started or the dialog was shown, not that anything was printed.
  return true;
}

bool clearWebCache(WebKitWebContext* context, std::string& why) {
  const WebKitApi& w = api();
  WebKitWebsiteDataManager* manager = w.webkit_web_context_get_website_data_manager(context);
  if (manager == nullptr) {
    why = "the pages have no web data";
    return false;
  }
  auto* pending = new Pending<bool>;
  // Only the caches are named, so cookies and local storage survive. The time span of 0 below
  // means data of any age.
  const auto types = static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE);
  w.webkit_website_data_manager_clear(manager, types, 0, nullptr, onCleared, pending);
  bool cleared = false;
  if (!wait(pending, kAnswerLimitMs, cleared)) {
    // The text repeats `kAnswerLimitMs`; change both together.
    why = "the web data was not cleared within 10 s";
    return false;
  }
  if (!cleared) why = "the web engine could not clear its cache";
  return cleared;
}

}  // namespace quarix::platform
