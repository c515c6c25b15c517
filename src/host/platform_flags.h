#pragma once
// The 34 platform flag bytes that scripts see as boolean globals, in their
// fixed byte order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarix {

enum class PlatformFlag : uint8_t {
  Mac, Tiger, Leopard, Win32, Win64, Windows7, Aero, Vista, WindowsServer2003, WindowsXp,
  Glimmerdesk, Unix, Ubuntu, Ppc, M68k, X86, Mips, Sparc, BigEndian, LittleEndian,
  OpenGl, DirectX9, DirectX10,
  TouchAvagoHid, TouchIrtouchDll, TouchNextwindowDll, TouchNextwindowHid, TouchWindows7,
  TouchNtrigWindows7, TouchQuantaWindows7, TouchNextwindowWindows7, TouchTuio, TouchPrimesense,
  TouchNone,
};

inline constexpr size_t kPlatformFlagCount = 34;

// The script names of the flags, in byte order.
inline constexpr std::array<std::string_view, kPlatformFlagCount> kPlatformFlagNames = {
    "_mac", "_tiger", "_leopard", "_win32", "_win64", "_windows_7", "_aero", "_vista",
    "_windows_server_2003", "_windows_xp", "_glimmerdesk", "_unix", "_ubuntu", "_ppc", "_68k", "_x86",
    "_mips", "_sparc", "_big_endian", "_little_endian", "_opengl", "_directx9", "_directx10",
    "_touch_avago_hid", "_touch_irtouch_dll", "_touch_nextwindow_dll", "_touch_nextwindow_hid",
    "_touch_windows_7", "_touch_ntrig_windows_7", "_touch_quanta_windows_7", "_touch_nextwindow_windows_7",
    "_touch_tuio", "_touch_primesense", "_touch_none",
};

// The flag bytes, laid out so that compiled programs can map a bool global
// onto each byte.
class PlatformFlags {
public:
  // The values a Linux process starts with: "_unix", "_glimmerdesk",
  // "_little_endian" and "_touch_none" set, everything else clear.
  PlatformFlags();

  bool get(PlatformFlag flag) const { return bytes_[index(flag)] != 0; }
  void set(PlatformFlag flag, bool value) { bytes_[index(flag)] = value ? 1 : 0; }
  uint8_t* byteAddress(size_t position) { return &bytes_[position]; }
  const uint8_t* data() const { return bytes_.data(); }

  // The flag of a script name such as "_touch_tuio"; false when unknown.
  static bool fromName(std::string_view name, PlatformFlag& flag);

private:
  static size_t index(PlatformFlag flag) { return static_cast<size_t>(flag); }
  std::array<uint8_t, kPlatformFlagCount> bytes_{};
};

}  // namespace quarix
