#include "host/assets/asset_table.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include <brotli/decode.h>

namespace tovanel::assets {

const AssetEntry* EmbeddedAssetTable::find(std::string_view key) const {
  const AssetEntry* it = std::lower_bound(
      begin(), end(), key, [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  return it != end() && it->key == key ? it : nullptr;
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr)
    return std::nullopt;
  return brotli_decompress(entry->data, entry->size);
}

std::optional<std::vector<std::uint8_t>> brotli_decompress(const std::uint8_t* data,
                                                           std::size_t size) {
  constexpr std::size_t kWindow = 4096;
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder)
    return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(size);
  std::array<std::uint8_t, kWindow> buffer;
  std::size_t offset = 0;
  for (;;) {
    // Input is handed over at most one window at a time.
    const std::uint8_t* next_in = data + offset;
    std::size_t chunk = std::min(kWindow, size - offset);
    std::size_t avail_in = chunk;
    std::uint8_t* next_out = buffer.data();
    std::size_t avail_out = buffer.size();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    offset += chunk - avail_in;
    out.insert(out.end(), buffer.data(), next_out);
    switch (result) {
    case BROTLI_DECODER_RESULT_SUCCESS:
      if (offset != size)
        return std::nullopt; // bytes after the end of the stream
      return out;
    case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
      if (offset == size)
        return std::nullopt; // truncated
      break;
    case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
      break;
    default:
      return std::nullopt;
    }
  }
}

} // namespace tovanel::assets
