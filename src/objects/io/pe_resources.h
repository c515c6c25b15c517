#pragma once
// The resources of a Windows module read straight from its file: the PE
// headers, the section holding the resource directory, and that
// directory's three levels (type, name, language) in the order the file
// stores them. Nothing of the module is run or mapped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarix {

// A resource type or name: an integer id, or a text compared without case.
struct PeResourceKey {
  bool isId = true;
  uint16_t id = 0;
  std::u16string name;

  bool operator==(const PeResourceKey&) const = default;
};

struct PeResourceData {
  uint16_t language = 0;
  uint32_t fileOffset = 0;  // where the bytes are in the file
  uint32_t size = 0;
};

struct PeResourceName {
  PeResourceKey key;
  std::vector<PeResourceData> languages;
};

struct PeResourceType {
  PeResourceKey key;
  std::vector<PeResourceName> names;
};

struct PeResources {
  std::vector<PeResourceType> types;
};

// The tree, or none with the reason when the bytes are not a PE image or its
// resource directory is broken. An image without resources gives an empty tree.
std::optional<PeResources> readPeResources(std::span<const uint8_t> image, std::string* error);

// "#16" is the id 16; any other text is a name. "#" alone or "#x" are names.
PeResourceKey peResourceKeyOf(std::u16string_view text);
// The name, or "#16" for an id.
std::u16string peResourceKeyText(const PeResourceKey& key);
// Names match without case, as the system's loader matches them.
bool peResourceKeyMatches(const PeResourceKey& stored, const PeResourceKey& wanted);

// The bytes of type/name in the language-neutral entry when there is one,
// else the first language; none when the type or name is missing.
std::optional<PeResourceData> findPeResource(const PeResources& resources, const PeResourceKey& type,
                                             const PeResourceKey& name);

}  // namespace quarix
