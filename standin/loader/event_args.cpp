// Test-only WebView2 stand-in (never shipped): the streams of request and
// response bodies.
#include "standin/loader/event_args.hpp"

namespace tovanel::standin {

ComRef<IStream> stream_of(const std::string& bytes) {
  return ComRef<IStream>::adopt(::SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                                    static_cast<UINT>(bytes.size())));
}

std::optional<std::string> read_stream(IStream* stream) {
  std::string out;
  if (stream == nullptr) {
    return out;
  }
  char buffer[16384];
  for (;;) {
    ULONG n = 0;
    const HRESULT hr = stream->Read(buffer, sizeof buffer, &n);
    if (FAILED(hr)) {
      return std::nullopt;
    }
    out.append(buffer, n);
    if (hr == S_FALSE || n == 0) {
      return out;
    }
  }
}

} // namespace tovanel::standin
