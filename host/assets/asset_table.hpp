#pragma once
// The interface files compiled into the program, Brotli-compressed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tovanel::assets {

/// One file: its key ("/" + path inside the interface build, "/" between
/// segments), its Brotli-compressed bytes and the length they decode to,
/// recorded when the table was built. Entries with identical content point at
/// the same bytes.
struct AssetEntry {
  std::string_view key;
  const std::uint8_t* data;
  std::size_t size;
  std::size_t decoded_size;
};

/// A read-only table of entries sorted by key (byte order); lookup is a
/// binary search over the array.
class EmbeddedAssetTable {
public:
  constexpr EmbeddedAssetTable(const AssetEntry* entries, std::size_t count)
      : entries_(entries), count_(count) {}

  /// The entry with exactly this key, or nullptr.
  const AssetEntry* find(std::string_view key) const;

  /// Decompresses afresh on every call; nullopt when the key is absent or its
  /// data fails to decompress to exactly its recorded length.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  std::size_t size() const { return count_; }
  const AssetEntry* begin() const { return entries_; }
  const AssetEntry* end() const { return entries_ + count_; }

private:
  const AssetEntry* entries_;
  std::size_t count_;
};

/// Decompresses one Brotli stream in a single pass straight into a result of
/// `decoded_size` bytes, its only allocation; nullopt for corrupt, truncated
/// or trailing data, and for a stream that decodes to any other length.
std::optional<std::vector<std::uint8_t>>
brotli_decompress(const std::uint8_t* data, std::size_t size, std::size_t decoded_size);

/// The console's own interface; defined by the generated code of the
/// `ui_assets` library.
const EmbeddedAssetTable& embedded_interface();

} // namespace tovanel::assets
