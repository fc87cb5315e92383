/*
 * Builds asset tables for tests. Contents are compressed or taken raw, stored in the fixture, and
 * described by entries that refer to that storage; table() then sorts the entries and wraps them.
 */
#include "host/assets/tests/brotli_fixture.hpp"

#include <algorithm>
#include <stdexcept>

#include <brotli/encode.h>

namespace tovanel::assets::testing {

std::vector<std::uint8_t> brotli_compress(std::string_view bytes) {
  // The one-shot encoder needs the worst-case size up front; `size` returns the bytes really
  // written, and the buffer is cut to that.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()));
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             &size, out.data())) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

FixtureTable& FixtureTable::add(std::string key, std::string_view content) {
  return add_raw(std::move(key), brotli_compress(content), content.size());
}

FixtureTable& FixtureTable::add_raw(std::string key, std::vector<std::uint8_t> raw,
                                    std::size_t decoded_size) {
  // Appending to a deque leaves its existing elements in place, so what earlier entries refer to
  // stays valid.
  keys_.push_back(std::move(key));
  data_.push_back(std::move(raw));
  entries_.push_back({keys_.back(), data_.back().data(), data_.back().size(), decoded_size});
  return *this;
}

FixtureTable& FixtureTable::share(std::string key, std::string_view existing) {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const AssetEntry& e) { return e.key == existing; });
  if (it == entries_.end()) {
    throw std::logic_error("no such fixture entry");
  }
  // Copied first, because the push_back below may reallocate entries_ and invalidate `it`.
  const AssetEntry source = *it;
  keys_.push_back(std::move(key));
  entries_.push_back({keys_.back(), source.data, source.size, source.decoded_size});
  return *this;
}

const EmbeddedAssetTable& FixtureTable::table() {
  // Lookup is a binary search, so the entries must be in key order whatever order they were added
  // in.
  std::sort(entries_.begin(), entries_.end(),
            [](const AssetEntry& a, const AssetEntry& b) { return a.key < b.key; });
  table_ = EmbeddedAssetTable(entries_.data(), entries_.size());
  return table_;
}

} // namespace tovanel::assets::testing
