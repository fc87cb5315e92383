#include "host/assets/asset_table.hpp"

#include <algorithm>

#include <brotli/decode.h>

#include "host/common/owner.hpp"

namespace tovanel::assets {
namespace {

void destroy_decoder(BrotliDecoderState* decoder) noexcept {
  BrotliDecoderDestroyInstance(decoder);
}

} // namespace

const AssetEntry* EmbeddedAssetTable::find(std::string_view key) const {
  const AssetEntry* it = std::lower_bound(
      begin(), end(), key, [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  return it != end() && it->key == key ? it : nullptr;
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) {
    return std::nullopt;
  }
  return brotli_decompress(entry->data, entry->size, entry->decoded_size);
}

std::optional<std::vector<std::uint8_t>>
brotli_decompress(const std::uint8_t* data, std::size_t size, std::size_t decoded_size) {
  const Owner<BrotliDecoderState*, &destroy_decoder> owned(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!owned) {
    return std::nullopt;
  }
  BrotliDecoderState* decoder = owned.get();
  std::vector<std::uint8_t> out(decoded_size);
  const std::uint8_t* next_in = data;
  std::size_t avail_in = size;
  std::uint8_t* next_out = out.data();
  std::size_t avail_out = out.size();
  // All input and the whole result in one call: anything but a finished
  // stream that used every input byte and filled the result exactly is
  // corrupt. A stream longer than recorded stops with NEEDS_MORE_OUTPUT.
  BrotliDecoderResult result =
      BrotliDecoderDecompressStream(decoder, &avail_in, &next_in, &avail_out, &next_out, nullptr);
  if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT && avail_out == 0) {
    // A full result may leave the stream's closing bits unread: they must
    // finish it without producing another byte.
    std::uint8_t spare;
    std::uint8_t* spare_out = &spare;
    std::size_t spare_avail = 1;
    result = BrotliDecoderDecompressStream(decoder, &avail_in, &next_in, &spare_avail, &spare_out,
                                           nullptr);
    if (spare_avail != 1) {
      result = BROTLI_DECODER_RESULT_ERROR;
    }
  }
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0 || avail_out != 0) {
    return std::nullopt;
  }
  return out;
}

} // namespace tovanel::assets
