// Motion::buildHierarchy: bones linked to their parents by name.
#include <string>

#include "scene3d/motion.h"
#include "support/log.h"

namespace quarix {

namespace {

// True when `bone` is `candidate` or one of its linked ancestors.
bool isAncestorOrSelf(const Bone* bone, const Bone* candidate) {
  for (const Bone* up = candidate; up != nullptr; up = up->parent) {
    if (up == bone) return true;
  }
  return false;
}

}  // namespace

void Motion::buildHierarchy() {
  orderStale_ = true;
  bonesByName.clear();
  for (Bone* bone : bones) {
    bonesByName.try_emplace(std::u16string(stringView(bone->name)), bone);
    bone->sibling = bone->parent = bone->children = nullptr;
  }

  root = nullptr;
  // Roots after the first go directly behind it in the sibling chain.
  auto makeRoot = [this](Bone* bone) {
    bone->parent = nullptr;
    if (root == nullptr) {
      root = bone;
      return;
    }
    bone->sibling = root->sibling;
    root->sibling = bone;
  };
  for (Bone* bone : bones) {
    if (isEmptyString(bone->parentName)) {
      makeRoot(bone);
      continue;
    }
    auto found = bonesByName.find(stringView(bone->parentName));
    if (found == bonesByName.end()) {
      logPrintf(kLogWarning, "Bone '%s' not found in motion.", toUtf8OrEmpty(bone->parentName).c_str());
      // Posed from the origin rather than never posed at all.
      makeRoot(bone);
      continue;
    }
    Bone* parent = found->second;
    // Parents are linked in bone order, so a bone whose parent chain leads
    // back to it closes a loop that every walk would go round for ever.
    if (isAncestorOrSelf(bone, parent)) {
      logPrintf(kLogWarning, "Bone '%s' would be its own ancestor through '%s': made a root.",
                toUtf8OrEmpty(bone->name).c_str(), toUtf8OrEmpty(bone->parentName).c_str());
      makeRoot(bone);
      continue;
    }
    bone->sibling = parent->children;
    parent->children = bone;
    bone->parent = parent;
  }

  for (const Bone* bone : bones) {
    if (bone != root && bone->sibling == nullptr && bone->parent == nullptr && bone->children == nullptr) {
      logPrintf(kLogWarning, "Bone '%s' not included in motion.", toUtf8OrEmpty(bone->name).c_str());
    }
  }
}

}  // namespace quarix
