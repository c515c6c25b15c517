/*
 * Keeps the process-wide hooks through which natives reach the layers, the window and the name
 * table. The resolver and window are atomics read without a lock; the names share one mutex.
 * Without a hook, host lookups give null and names use local maps.
 */
#include "objects/script_host.h"

#include <atomic>
#include <map>
#include <mutex>

#include "support/thread_slots.h"

namespace quarix {

namespace {

std::atomic<LayerHostResolver> layerHostResolver{nullptr};
std::atomic<ScriptWindowHost*> windowHost{nullptr};

std::mutex nameTableMutex;
NameTable installedNames;
std::map<std::string, int32_t> localIds;
std::map<int32_t, std::string> localNames;

}  // namespace

void setLayerHostResolver(LayerHostResolver resolver) { layerHostResolver.store(resolver); }

ScriptLayerHost* layerHostOf(void* layer) {
  if (layer == nullptr) return nullptr;
  const LayerHostResolver resolver = layerHostResolver.load();
  return resolver != nullptr ? resolver(layer) : nullptr;
}

void* runningLayer() { return ThreadSlotTable::get(runningLayerSlot); }

ScriptLayerHost* runningLayerHost() { return layerHostOf(runningLayer()); }

void setScriptWindowHost(ScriptWindowHost* host) { windowHost.store(host); }

ScriptWindowHost* scriptWindowHost() { return windowHost.load(); }

void setNameTable(const NameTable& table) {
  std::lock_guard<std::mutex> lock(nameTableMutex);
  installedNames = table;
}

int32_t internName(const std::string& name) {
  std::lock_guard<std::mutex> lock(nameTableMutex);
  // The mutex is held during this call and is not recursive, so the installed function must not
  // call back into these name functions.
  if (installedNames.intern != nullptr) return installedNames.intern(name);
  // The size is read before insertion: the first name gets 1, the second 2, and a repeated name
  // keeps its id.
  auto [entry, inserted] = localIds.try_emplace(name, static_cast<int32_t>(localIds.size() + 1));
  if (inserted) localNames[entry->second] = name;
  return entry->second;
}

std::string internedName(int32_t id) {
  std::lock_guard<std::mutex> lock(nameTableMutex);
  if (installedNames.nameOf != nullptr) return installedNames.nameOf(id);
  auto entry = localNames.find(id);
  return entry == localNames.end() ? std::string() : entry->second;
}

}  // namespace quarix
