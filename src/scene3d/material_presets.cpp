/*
 * Keeps a constant table of named surface looks and writes one of them into a material on request.
 * materialPresets gives a view of the whole table, from which a caller picks an entry to pass to
 * applyMaterialPreset. The table is static, so the view stays valid for the whole run and nothing
 * has to be freed.
 */
#include "scene3d/material_presets.h"

namespace quarix {

namespace {

// Colours have red in the top byte and alpha in the lowest, as packColorChannels builds them;
// every entry ends in FF, an alpha of 255.
constexpr MaterialPreset kPresets[] = {
    {"emerald", 0x052C05FF, 0x139C13FF, 0xA1B9A1FF, 0.6f},
    {"jade", 0x223828FF, 0x89E2A0FF, 0x505050FF, 0.1f},
    {"obsidian", 0x0D0C10FF, 0x2E2B39FF, 0x545358FF, 0.3f},
    {"pearl", 0x3F3434FF, 0xFFD3D3FF, 0x4B4B4BFF, 0.088f},
    {"ruby", 0x2C0202FF, 0x9C0A0AFF, 0xB99F9FFF, 0.6f},
    {"turquoise", 0x192F2CFF, 0x64BDB0FF, 0x4B4E4EFF, 0.1f},
    {"brass", 0x543807FF, 0xC6901CFF, 0xFDEFCDFF, 0.21794872f},
    {"bronze", 0x36200DFF, 0xB66D2EFF, 0x64452AFF, 0.2f},
    {"chrome", 0x3F3F3FFF, 0x666666FF, 0xC5C5C5FF, 0.6f},
    {"copper", 0x301205FF, 0xB34415FF, 0x412315FF, 0.1f},
    {"gold", 0x3F3212FF, 0xBF9A39FF, 0xA08D5DFF, 0.4f},
    {"silver", 0x313131FF, 0x818181FF, 0x818181FF, 0.4f},
    {"black_plastic", 0x000000FF, 0x020202FF, 0x7F7F7FFF, 0.25f},
    {"cyan_plastic", 0x00190FFF, 0x008181FF, 0x7F7F7FFF, 0.25f},
    {"green_plastic", 0x000000FF, 0x195919FF, 0x728C72FF, 0.25f},
    {"red_plastic", 0x000000FF, 0x7F0000FF, 0xB29999FF, 0.25f},
    {"white_plastic", 0x000000FF, 0x8C8C8CFF, 0xB2B2B2FF, 0.25f},
    {"yellow_plastic", 0x000000FF, 0x7F7F00FF, 0x99997FFF, 0.25f},
    {"black_rubber", 0x050505FF, 0x020202FF, 0x666666FF, 0.078125f},
    {"cyan_rubber", 0x000C0CFF, 0x667F7FFF, 0x0AB2B2FF, 0.078125f},
    {"green_rubber", 0x000C00FF, 0x667F66FF, 0x0AB20AFF, 0.078125f},
    {"red_rubber", 0x0C0000FF, 0x7F6666FF, 0xB20A0AFF, 0.078125f},
    {"white_rubber", 0x0C0C0CFF, 0x7F7F7FFF, 0xB2B2B2FF, 0.078125f},
    {"yellow_rubber", 0x0C0C00FF, 0x7F7F66FF, 0xB2B20AFF, 0.078125f},
};
static_assert(std::size(kPresets) == 24);

}  // namespace

std::span<const MaterialPreset> materialPresets() { return kPresets; }

void applyMaterialPreset(Material& material, const MaterialPreset& preset) {
  material.ambient = preset.ambient;
  material.diffuse = preset.diffuse;
  material.specular = preset.specular;
  // The table lists shininess as a fraction of 128: emerald's 0.6 is stored as about 76.8, and the
  // rubbers' 0.078125 as exactly 10.
  material.shininess = preset.shininess * 128.0f;
}

}  // namespace quarix
