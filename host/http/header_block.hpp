#pragma once
// The response's header lines as libcurl hands them over: one complete line
// at a time, for every response it reads (interim 1xx answers included, and
// trailers after a chunked body). Only the last block's fields are kept.
// Every line counts against the host's bounds, whichever block it is in, and
// a final block whose content coding the request did not offer stops the
// transfer before any of the body is decoded. No socket, no libcurl: the
// transfer feeds it (transfer.cpp).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/http/outgoing_request.hpp"

namespace tovanel::http {

/// The host's own bounds on the response's header lines, every block counted
/// (interim 1xx answers and trailers included). The Agent sends about ten.
inline constexpr std::size_t kMaxResponseHeaderBytes = std::size_t{64} << 10;
inline constexpr std::size_t kMaxResponseHeaderLines = 256;

/// Why the header lines stop the transfer.
enum class HeaderStop { None, TooLarge, TooManyLines, CodingNotOffered };

class HeaderBlock {
public:
  /// Takes one line as received (its CR LF included). A stop other than
  /// None means that the transfer must end now.
  HeaderStop take(std::string_view line);

  /// The last block's fields in order, names in lower case, folded lines
  /// joined to their field with one space, values trimmed.
  std::vector<HeaderField>& fields() { return fields_; }
  /// The coding of a CodingNotOffered stop ("br").
  const std::string& refused_coding() const { return refused_coding_; }

private:
  std::vector<HeaderField> fields_;
  bool in_block_ = false;
  long block_status_ = 0;
  std::size_t bytes_ = 0;
  std::size_t lines_ = 0;
  std::string refused_coding_;
};

/// `s` without the spaces, tabs, CRs and LFs at either end.
std::string_view trim_header_space(std::string_view s);

} // namespace tovanel::http
