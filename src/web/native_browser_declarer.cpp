// The Declarer of native_browser; members in the order of NativeBrowserRecord.
#include "compiler/binding/declarer_registry.h"
#include "compiler/binding/declarations.h"
#include "compiler/binding/native_binder.h"
#include "scene/native_window_declarer.h"
#include "web/native_browser_record.h"

namespace quarix {
namespace {

// Declares the type once for a given Declarations: a later call gets the cached descriptor. The
// result is null when the class cannot be declared, and nothing is cached then.
TypeDescriptor* declareNativeBrowser(Declarations& types) {
  static DeclarerCache cache;
  if (TypeDescriptor* made = cache.find(types)) return made;
  // The parent type is declared first, as the argument. derivesFromNativeBrowser in the capture
  // code compares against this same name, so the two must change together.
  TypeDescriptor* owner = types.declareClass("native_browser", declareNativeWindow(types));
  if (owner == nullptr) return nullptr;
  // One on-set native shared by the members whose new value is just stored. Members declared with
  // null in that place have no on-set native.
  void* const kept = NativeBinder::onSet<&nativeBrowserKeepSetting>();
  // The order of these declarations counts, as it mirrors the record and the tip fields below
  // refer to members by position. A new member has to go into both places at the same spot.
  types.declareProperty(owner, "agent", kTypeString, kept, nullptr);
  // Unlike the settings around it, url has an on-set native of its own, because setting it
  // navigates.
  types.declareProperty(owner, "url", kTypeString, NativeBinder::onSet<&setNativeBrowserUrl>(), nullptr);
  types.declareProperty(owner, "state", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "status", kTypeString, nullptr, nullptr);
  types.declareProperty(owner, "OLD_IE_WNDPROC", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "TAB", kTypeUntypedPointer, nullptr, nullptr);
  types.declareProperty(owner, "allow_touch", kTypeBool, nullptr, nullptr);
  types.declareProperty(owner, "allow_mouse", kTypeBool, nullptr, nullptr);
  types.declareProperty(owner, "current_link", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "margin_top", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "margin_bottom", kTypeInt32, nullptr, nullptr);
  types.declareProperty(owner, "use_gestures", kTypeBool, kept, nullptr);
  types.declareProperty(owner, "tip_visible", kTypeBool, kept, nullptr);
  types.declareProperty(owner, "tip_default_mode", kTypeInt32, kept, nullptr);
  // Each holds two real32 components, so each is a vec2 here.
  types.declareProperty(owner, "tip_size", kTypeVec2, nullptr, nullptr);
  types.declareProperty(owner, "tip_position", kTypeVec2, kept, nullptr);
  // These four name the parts of the two vec2 members and have no storage of their own in the
  // record. The pair is member position and component: counted from agent as 0, tip_size is 14 and
  // tip_position is 15, so {15, 1} is the y of tip_position. Adding a property above them shifts
  // these numbers.
  types.declareField(owner, "tip_width", kTypeReal32, {14, 0});
  types.declareField(owner, "tip_height", kTypeReal32, {14, 1});
  types.declareField(owner, "tip_x", kTypeReal32, {15, 0});
  types.declareField(owner, "tip_y", kTypeReal32, {15, 1});

  // The natives for links and history return a plain MapHandle pointer, which does not say what
  // the map holds. These codes supply that through returns() below.
  const TypeCode mapOfString = types.mapTypeOf(kTypeString);
  const TypeCode mapOfMaps = types.mapTypeOf(types.mapTypeOf(kTypeVar));
  NativeBinder bind(types, owner);
  bind.constructor<&initNativeBrowser>();
  bind.destructor<&destroyNativeBrowser>();
  bind.method<&nativeBrowserSetFocus>("sF");
  bind.method<&nativeBrowserClearFocus>("cF");
  bind.method<&nativeBrowserMouseDown>("mouse_down");
  bind.method<&nativeBrowserMouseUp>("mouse_up");
  bind.method<&nativeBrowserMouseMove>("mouse_move");
  bind.method<&nativeBrowserReset>("reset");
  // Two natives share this name and differ in their parameters: a key with flags here, a single
  // character in the next line.
  bind.method<&nativeBrowserKeyPress>("key_press");
  bind.method<&nativeBrowserTypeCharacter>("key_press");
  bind.method<&nativeBrowserHtml>("html");
  bind.method<&nativeBrowserZoom>("zoom");
  bind.method<&nativeBrowserPan>("pan");
  // The pan and scroll getters are two names for the same native, so they give the same number.
  bind.method<&nativeBrowserScrollX>("get_pan_x");
  bind.method<&nativeBrowserScrollX>("get_scroll_x");
  bind.method<&nativeBrowserScrollY>("get_pan_y");
  bind.method<&nativeBrowserScrollY>("get_scroll_y");
  bind.method<&nativeBrowserScrollWidth>("get_scroll_width");
  bind.method<&nativeBrowserScrollHeight>("get_scroll_height");
  bind.method<&nativeBrowserInnerHtmlAt>("active_element_inner_html");
  bind.method<&nativeBrowserPositionAt>("active_element_position");
  bind.method<&nativeBrowserSizeAt>("active_element_size");
  bind.method<&nativeBrowserScrollIntoViewAt>("active_element_scroll_into_view");
  bind.method<&nativeBrowserStop>("stop");
  bind.method<&nativeBrowserForward>("navigate_forward");
  bind.method<&nativeBrowserBack>("navigate_back");
  bind.method<&nativeBrowserCanGoForward>("can_navigate_forward");
  bind.method<&nativeBrowserCanGoBack>("can_navigate_back");
  bind.method<&nativeBrowserRefresh>("refresh");
  bind.method<&nativeBrowserHistory>("history", returns(mapOfMaps));
  bind.method<&nativeBrowserHome>("home");
  bind.method<&nativeBrowserSearch>("search");
  bind.method<&nativeBrowserHasScrollBars>("has_scroll_bars");
  bind.method<&nativeBrowserScroll>("scroll");
  bind.method<&nativeBrowserScrollBy>("scroll_by");
  // The same native as "scroll" above: both move to an absolute position, while scroll_by moves by
  // a distance.
  bind.method<&nativeBrowserScroll>("scroll_to");
  bind.method<&nativeBrowserFind>("find");
  bind.method<&nativeBrowserLinks>("links", returns(mapOfString));
  bind.method<&nativeBrowserLinkFirst>("link_first");
  bind.method<&nativeBrowserLinkLast>("link_last");
  bind.method<&nativeBrowserLinkNext>("link_next");
  bind.method<&nativeBrowserLinkPrevious>("link_previous");
  bind.method<&nativeBrowserPrintStart>("print_start");
  bind.method<&nativeBrowserPrintCancel>("print_cancel");
  // The three dialog names all lead to one native, which is not told which of them was called.
  bind.method<&nativeBrowserPrintDialog>("print_preview");
  bind.method<&nativeBrowserPrintDialog>("page_setup");
  bind.method<&nativeBrowserPrintDialog>("page_properties");
  bind.method<&nativeBrowserPaste>("paste");
  bind.method<&nativeBrowserCopy>("copy");
  bind.method<&nativeBrowserSetActive>("set_active");
  bind.method<&nativeBrowserLinkAt>("link_at_position");
  bind.method<&nativeBrowserClearCache>("clear_cache");
  bind.method<&nativeBrowserClearHistory>("clear_history");
  // Stored only after the last member is bound; from then on cache.find at the top returns this
  // descriptor.
  return cache.keep(types, owner);
}

// Its construction at static initialization registers the function under the type's name. Nothing
// else in this file calls declareNativeBrowser.
const DeclarerRegistrar nativeBrowserRegistrar("native_browser", declareNativeBrowser);

}  // namespace
}  // namespace quarix
