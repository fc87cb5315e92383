/*
 * Writes name and value pairs as form text and joins them to a URL's query. Both uses go through
 * one encoder, so a body and a query are escaped alike.
 */
#include "host/http/form_encoding.hpp"

namespace tovanel::http {
namespace {

void encode_component(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // The cast keeps bytes above 0x7F positive, as the shift and table index below need: byte 0xC3
    // gives the indexes 12 and 3 and comes out as %C3.
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' ||
        b == '-' || b == '.' || b == '_') {
      out.push_back(c);
    } else if (b == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
}

} // namespace

std::string form_urlencode(const std::vector<NameValue>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Even an empty pair writes "=", so `out` is empty only before the first pair.
    if (!out.empty()) {
      out.push_back('&');
    }
    encode_component(out, name);
    out.push_back('=');
    encode_component(out, value);
  }
  return out;
}

std::string append_query(std::string_view url, const std::vector<NameValue>& pairs) {
  if (pairs.empty()) {
    return std::string(url);
  }
  const auto hash = url.find('#');
  const std::string_view head = url.substr(0, hash);
  const std::string_view fragment = hash == std::string_view::npos ? "" : url.substr(hash);
  std::string out(head);
  const auto question = head.find('?');
  // `/a` gains "?", `/a?` nothing and `/a?x=1` "&" before the pairs. The search stops at "#", as a
  // "?" in the fragment starts no query.
  if (question == std::string_view::npos) {
    out.push_back('?');
  } else if (question + 1 < head.size()) {
    out.push_back('&');
  }
  out += form_urlencode(pairs);
  out += fragment;
  return out;
}

std::string without_fragment(std::string_view url) {
  return std::string(url.substr(0, url.find('#')));
}

} // namespace tovanel::http
