#pragma once
// A small asset table built inside a test, compressed with libbrotlienc.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets/asset_table.hpp"

namespace tovanel::assets::testing {

std::vector<std::uint8_t> brotli_compress(std::string_view bytes);

class FixtureTable {
public:
  /// Adds a file; returns *this for chaining.
  FixtureTable& add(std::string key, std::string_view content);
  /// Adds an entry whose stored data is `raw` as it is (not compressed),
  /// recorded as decoding to `decoded_size` bytes.
  FixtureTable& add_raw(std::string key, std::vector<std::uint8_t> raw, std::size_t decoded_size);
  /// Adds `key` sharing the stored data of `existing`.
  FixtureTable& share(std::string key, std::string_view existing);

  /// The table over the entries so far, sorted by key. Valid while this
  /// fixture lives and until the next add.
  const EmbeddedAssetTable& table();

private:
  std::deque<std::string> keys_;
  std::deque<std::vector<std::uint8_t>> data_;
  std::vector<AssetEntry> entries_;
  EmbeddedAssetTable table_{nullptr, 0};
};

} // namespace tovanel::assets::testing
