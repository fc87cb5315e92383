// asset-sizes: what the embedded interface weighs inside the program. Entries
// with identical content share their bytes, so each distinct block counts once.
//
// Prints "entries N", "compressed-bytes N" (distinct blocks) and
// "decompressed-bytes N" (those blocks decoded).
#include <cstdio>
#include <set>

#include "host/assets/asset_table.hpp"

int main() {
  using namespace tovanel::assets;
  const EmbeddedAssetTable& table = embedded_interface();
  std::set<const std::uint8_t*> seen;
  std::size_t compressed = 0, decompressed = 0;
  for (const AssetEntry& entry : table) {
    if (!seen.insert(entry.data).second) {
      continue;
    }
    const auto bytes = brotli_decompress(entry.data, entry.size, entry.decoded_size);
    if (!bytes) {
      std::fprintf(stderr, "asset-sizes: %.*s does not decompress\n",
                   static_cast<int>(entry.key.size()), entry.key.data());
      return 1;
    }
    compressed += entry.size;
    decompressed += bytes->size();
  }
  std::printf("entries %zu\ncompressed-bytes %zu\ndecompressed-bytes %zu\n", table.size(),
              compressed, decompressed);
  return 0;
}
